#include <gtest/gtest.h>

#include "CodecTestSupport.h"
#include "support/FfmpegPcm.h"
#include "writers/ACS_LAME.h"

using namespace codec_test;

namespace {

// One MPEG-1 Layer III frame holds 1152 samples per channel.
constexpr int32_t kFrameSamples = 1152;

class MP3Out : public TCodecTest {
protected:
    TRunOutcome Rip(TACSInput& input) {
        writer_.SetInput(&input);
        writer_.FileName = Path("out.mp3").string();
        const TRunOutcome outcome = RunToEnd(writer_);
        writer_.SetInput(nullptr);
        return outcome;
    }

    TMP3Out writer_;
};

TEST_F(MP3Out, ConstantBitRateStereoAtTheChosenRate) {
    struct Case {
        TMP3BitRate rate;
        int32_t kbps, channels;
    };
    for (const Case c : {Case{TMP3BitRate::br128, 128, 2}, Case{TMP3BitRate::br320, 320, 2},
                         Case{TMP3BitRate::br128, 128, 1}}) {
        SCOPED_TRACE(MP3BitRateName(c.rate));
        constexpr int32_t frames = 22050;
        TMemoryInput input(TonePcm(frames, c.channels), c.channels);
        writer_.SetBitRate(c.rate);
        ASSERT_TRUE(Rip(input).done);

        const auto stream = Probe(Path("out.mp3"), "stream=codec_name,channels,sample_rate,bit_rate");
        EXPECT_EQ(stream.at("codec_name"), "mp3");
        EXPECT_EQ(stream.at("channels"), "2");
        EXPECT_EQ(stream.at("sample_rate"), "44100");
        EXPECT_EQ(stream.at("bit_rate"), std::to_string(c.kbps * 1000));

        const TFfmpegResult decoded = DecodeWithFfmpeg(Path("out.mp3").string());
        ASSERT_TRUE(decoded.ok) << decoded.errors;
        const auto decodedFrames = static_cast<int32_t>(decoded.pcm.size() / 4);
        // The encoder's delay and the padding of the last frame come on top:
        // without the information frame rewritten, a decoder cannot trim them.
        EXPECT_GE(decodedFrames, frames);
        EXPECT_LE(decodedFrames, frames + 3 * kFrameSamples);
        if (c.channels == 1) {
            // The one input channel feeds both: left and right are the same.
            bool same = true;
            for (std::size_t i = 0; i + 3 < decoded.pcm.size(); i += 4)
                same = same && decoded.pcm[i] == decoded.pcm[i + 2] && decoded.pcm[i + 1] == decoded.pcm[i + 3];
            EXPECT_TRUE(same);
        }
    }
}

TEST_F(MP3Out, TagFieldsReachTheFileAndEmptyOnesStayEmpty) {
    writer_.Id3TagTitle = "Morning Song";
    writer_.Id3TagTrack = "7";
    writer_.Id3TagAlbum = "";
    TMemoryInput input(TonePcm(20000));
    ASSERT_TRUE(Rip(input).done);
    const auto tags = Probe(Path("out.mp3"), "format_tags");
    EXPECT_EQ(tags.at("TAG:title"), "Morning Song");
    EXPECT_EQ(tags.at("TAG:track"), "7");
    EXPECT_EQ(tags.count("TAG:album"), 0u);
    EXPECT_EQ(tags.count("TAG:artist"), 0u);
}

TEST_F(MP3Out, EmptyInputGivesOnlyTheFlushOutput) {
    writer_.Id3TagTitle = "Silence";
    TMemoryInput input;
    ASSERT_TRUE(Rip(input).done);
    const auto file = ReadAll(Path("out.mp3"));
    // The ID3 version 1 tag is the last 128 bytes of what the flush returned.
    ASSERT_GE(file.size(), 128u);
    EXPECT_EQ(std::string(file.end() - 128, file.end() - 125), "TAG");
    EXPECT_EQ(std::string(file.end() - 125, file.end() - 118), "Silence");
    EXPECT_EQ(input.flushCount, 1);
}

TEST_F(MP3Out, BitRateNamesMatchTheMembers) {
    EXPECT_EQ(MP3BitRateFromName("br8"), TMP3BitRate::br8);
    EXPECT_EQ(MP3BitRateFromName("br320"), TMP3BitRate::br320);
    EXPECT_EQ(MP3BitRateFromName("br129"), std::nullopt);
    for (int ordinal = 0; ordinal <= static_cast<int>(TMP3BitRate::br320); ++ordinal) {
        const auto rate = static_cast<TMP3BitRate>(ordinal);
        EXPECT_EQ(std::string(MP3BitRateName(rate)), "br" + std::to_string(MP3BitRateKbps(rate)));
    }
}

}  // namespace
