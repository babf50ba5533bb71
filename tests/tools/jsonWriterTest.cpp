// The JSON writer's strings: UTF-8 as it stands, and every byte that is not
// part of a well-formed UTF-8 sequence as the escape of U+DC80 + the byte,
// so a document is always valid UTF-8 and a name's bytes come back whole.
#include <gtest/gtest.h>

#include <string>

#include "tools/gifframes/jsonWriter.h"

namespace {

std::string written(const std::string& value)
{
    jsonWriter json;
    json.string(value);
    return json.text;
}

} // namespace

TEST(jsonWriter, keepsUtf8AndEscapesEveryOtherByteReversibly)
{
    struct stringCase {
        std::string value;
        std::string json;
    };
    const stringCase cases[] = {
        {"plain.gif", "\"plain.gif\""},
        {"caf\xc3\xa9", "\"caf\xc3\xa9\""},                           // two bytes
        {"\xe6\x97\xa5\xe6\x9c\xac", "\"\xe6\x97\xa5\xe6\x9c\xac\""}, // three
        {"\xf0\x9f\x8e\x9e", "\"\xf0\x9f\x8e\x9e\""},                 // four
        {"caf\xe9.gif", "\"caf\\udce9.gif\""},                        // Latin-1, not UTF-8
        {"\xc0\x80", "\"\\udcc0\\udc80\""},                           // an overlong NUL
        {"\xed\xa0\x80", "\"\\udced\\udca0\\udc80\""},                // a surrogate
        {"\xf4\x90\x80\x80", "\"\\udcf4\\udc90\\udc80\\udc80\""},     // past U+10FFFF
        {"\xe6\x97", "\"\\udce6\\udc97\""},                           // cut short
        {"\x89PNG\r\n", "\"\\udc89PNG\\r\\n\""},
        {"a\"b\\c\td\x01\x7f", "\"a\\\"b\\\\c\\td\\u0001\\u007f\""},
    };
    for (const stringCase& c : cases)
        EXPECT_EQ(written(c.value), c.json) << c.json;
}
