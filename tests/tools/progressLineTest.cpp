// The progress line of long gifframes commands: its text rewritten in place
// and blanked at the end on a terminal, nothing at all elsewhere.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tools/gifframes/progressLine.h"

namespace {

std::string contents(std::FILE* file)
{
    std::fflush(file);
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;)
        text += char(c);
    return text;
}

} // namespace

TEST(progressLine, rewritesItselfInPlaceAndClearsAtTheEnd)
{
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        progressLine progress(file, "rendering frame", 3);
        progress.update(1); // the first step is shown at once
        progress.update(2); // too soon after it: skipped
        progress.update(3); // the last step is always shown
    }                       // cleared when it goes
    EXPECT_EQ(contents(file), "\rrendering frame 1 of 3\rrendering frame 3 of 3\r                      \r");
    std::fclose(file);
}

TEST(progressLine, writesNothingWithoutATerminal)
{
    // Tests run with standard error on a file or a pipe: the default line is silent.
    progressLine progress("rendering frame", 2);
    EXPECT_EQ(progress.stream, nullptr);
    progress.update(1);
    progress.clear();
}
