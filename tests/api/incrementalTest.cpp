// Incremental input: every stream fed to the decoder in pieces of 1, 7 and
// 4096 bytes gives exactly the whole-buffer frames; until the stream has
// ended, every cut asks for more data (never a failure, never the end); and
// the end is said once, after the last frame. Through the C interface too.
#include <gtest/gtest.h>

#include <tuple>

#include "pellandor/pellandor.h"
#include "tests/api/apiFixtures.h"
#include "tests/api/streamCases.h"

namespace {

class incremental : public testing::TestWithParam<std::tuple<streamCase, std::size_t>> { };

std::string caseName(const testing::TestParamInfo<incremental::ParamType>& info)
{
    return testName(std::get<0>(info.param).name) + "_" + std::to_string(std::get<1>(info.param));
}

} // namespace

TEST_P(incremental, piecesGiveTheWholeBuffersFrames)
{
    const auto& [stream, piece] = GetParam();
    const std::vector<pellandor::frame> want = wholeFrames(stream.bytes);
    pellandor::streamDecoder decoder;
    std::vector<pellandor::frame> got;
    int ends = 0;
    pellandor::frame f{};
    for (std::size_t at = 0; at < stream.bytes.size(); at += piece) {
        ASSERT_EQ(decoder.append(stream.bytes.data() + at, std::min(piece, stream.bytes.size() - at)),
                  pellandor::result::ok);
        pellandor::result r;
        while ((r = decoder.next(f)) == pellandor::result::ok)
            got.push_back(f);
        if (r == pellandor::result::end) {
            ++ends;
            break; // the trailer came: the stream has ended
        }
        ASSERT_EQ(r, pellandor::result::needMoreData) << "after " << at + piece << " bytes: " << decoder.problem();
    }
    if (ends == 0) {
        decoder.finish(); // a stream without a trailer ends where its bytes do
        pellandor::result r;
        while ((r = decoder.next(f)) == pellandor::result::ok)
            got.push_back(f);
        EXPECT_EQ(r, pellandor::result::end) << decoder.problem();
        ends += r == pellandor::result::end;
    }
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(firstFrameDifference(got, want), "");
    EXPECT_EQ(decoder.frameCount(), std::int32_t(want.size()));
}

INSTANTIATE_TEST_SUITE_P(everyStream, incremental,
                         testing::Combine(testing::ValuesIn(streamCases()), testing::Values(1, 7, 4096)),
                         caseName);

// A frame comes as soon as its image is complete: with the image that ends
// it and the next block's first byte in, the decoder gives it.
TEST(incrementalInput, aFrameComesBeforeTheStreamEnds)
{
    const std::vector<std::uint8_t> bytes = longAnimation();
    pellandor::streamDecoder decoder;
    pellandor::frame f{};
    std::size_t at = 0;
    while (at < bytes.size() && decoder.next(f) != pellandor::result::ok)
        decoder.append(&bytes[at++], 1);
    EXPECT_LT(at, bytes.size() / 10) << "the first frame came only after " << at << " bytes";
}

// The decoder's failures are the reader's codes: a stream that is no GIF, or
// one cut before its first image, once its end is known.
TEST(incrementalInput, failuresAreTheReadersCodes)
{
    struct failure {
        std::vector<std::uint8_t> bytes;
        pellandor::result want;
    };
    const std::vector<std::uint8_t> gif = longAnimation();
    const std::vector<failure> table = {
        {{'P', 'N', 'G', ' ', 'f', 'i', 'l', 'e', '!'}, pellandor::result::notAGif},
        {std::vector<std::uint8_t>(gif.begin(), gif.begin() + 40), pellandor::result::truncated},
    };
    for (const failure& c : table) {
        pellandor::streamDecoder decoder;
        decoder.append(c.bytes.data(), c.bytes.size());
        pellandor::frame f{};
        pellandor::result r = decoder.next(f);
        if (r == pellandor::result::needMoreData) {
            decoder.finish();
            r = decoder.next(f);
        }
        EXPECT_EQ(r, c.want) << decoder.problem();
    }
}

// The C decoder in 7-byte pieces, each frame painted from its changed
// rectangle into the caller's buffer, gives the whole-buffer frames.
TEST(incrementalInput, cDecoderPaintsTheWholeBuffersFrames)
{
    for (const streamCase& stream : streamCases()) {
        SCOPED_TRACE(stream.name);
        const std::vector<pellandor::frame> want = wholeFrames(stream.bytes);
        pellandor_decoder* decoder = pellandor_decoder_new(nullptr);
        ASSERT_NE(decoder, nullptr);
        std::vector<std::uint8_t> buffer;
        std::size_t given = 0, at = 0;
        for (;;) {
            pellandor_frame frame;
            pellandor_info info{};
            pellandor_decoder_info(decoder, &info);
            if (buffer.empty() && info.width > 0)
                buffer.resize(std::size_t(info.width) * std::size_t(info.height) * 4);
            const pellandor_result r =
                buffer.empty()
                    ? PELLANDOR_NEED_MORE_DATA
                    : pellandor_decoder_next_into(decoder, buffer.data(), std::size_t(info.width) * 4, &frame);
            if (r == PELLANDOR_OK) {
                ASSERT_LT(given, want.size());
                EXPECT_EQ(buffer, want[given].rgba) << "frame " << given;
                EXPECT_EQ(frame.delay_ms, want[given].delayMs);
                ++given;
            } else if (r == PELLANDOR_NEED_MORE_DATA && at < stream.bytes.size()) {
                const std::size_t piece = std::min<std::size_t>(7, stream.bytes.size() - at);
                ASSERT_EQ(pellandor_decoder_append(decoder, stream.bytes.data() + at, piece), PELLANDOR_OK);
                at += piece;
            } else if (r == PELLANDOR_NEED_MORE_DATA) {
                pellandor_decoder_finish(decoder);
            } else {
                EXPECT_EQ(r, PELLANDOR_END) << pellandor_decoder_problem(decoder);
                EXPECT_EQ(pellandor_decoder_status(decoder), PELLANDOR_OK);
                break;
            }
        }
        EXPECT_EQ(given, want.size());
        pellandor_decoder_close(decoder);
    }
}
