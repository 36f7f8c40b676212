#include <gtest/gtest.h>

#include "CodecTestSupport.h"
#include "support/ExpectMessage.h"
#include "writers/ACS_FLAC.h"

using namespace codec_test;

namespace {

// The STREAMINFO block, which libFLAC completes through the seek callback.
struct TStreamInfo {
    uint32_t minBlock = 0, maxBlock = 0, sampleRate = 0, channels = 0, bits = 0;
    uint64_t totalSamples = 0;
};

TStreamInfo ReadStreamInfo(const std::vector<uint8_t>& f) {
    TStreamInfo info;
    if (f.size() < 42 || std::string(f.begin(), f.begin() + 4) != "fLaC" || (f[4] & 0x7F) != 0) return info;
    // After "fLaC" and the 4-byte block header: block sizes (16 bits each),
    // frame sizes (24 bits each), then rate (20), channels-1 (3),
    // bits-1 (5) and total samples (36), big-endian bit fields.
    info.minBlock = f[8] << 8 | f[9];
    info.maxBlock = f[10] << 8 | f[11];
    info.sampleRate = f[18] << 12 | f[19] << 4 | f[20] >> 4;
    info.channels = ((f[20] >> 1) & 7) + 1;
    info.bits = ((f[20] & 1) << 4 | f[21] >> 4) + 1;
    info.totalSamples = static_cast<uint64_t>(f[21] & 0xF) << 32 | static_cast<uint64_t>(f[22]) << 24 |
                        f[23] << 16 | f[24] << 8 | f[25];
    return info;
}

// Decodes with the reference decoder, which also checks the MD5 signature;
// nothing when it refuses the file.
std::optional<std::vector<char>> DecodeRaw(const fs::path& file) {
    const fs::path raw = fs::path(file).replace_extension(".raw");
    if (!Capture("flac -d -s -f --force-raw-format --endian=little --sign=signed -o '" + raw.string() + "' '" +
                 file.string() + "' 2>&1"))
        return std::nullopt;
    const auto bytes = ReadAll(raw);
    return std::vector<char>(bytes.begin(), bytes.end());
}

class FLACOut : public TCodecTest {
protected:
    TRunOutcome Rip(TACSInput& input) {
        writer_.SetInput(&input);
        writer_.FileName = Path("out.flac").string();
        const TRunOutcome outcome = RunToEnd(writer_);
        writer_.SetInput(nullptr);
        return outcome;
    }
    std::vector<uint8_t> Output() const { return ReadAll(Path("out.flac")); }

    TFLACOut writer_;
};

TEST_F(FLACOut, LosslessAroundBlockBoundariesWithTheDefaults) {
    struct Case {
        int32_t frames, channels;
        bool sizeKnown;
    };
    // Block size 4608: one short of a block, exactly one, one over, several
    // with a partial last; an input of unknown size relies on the seek
    // callback alone to record the total.
    for (const Case c : {Case{4607, 2, true}, Case{4608, 2, true}, Case{4609, 2, true}, Case{3 * 4608 + 100, 2, false},
                         Case{5000, 1, true}}) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames, " << c.channels << " channels");
        const std::vector<char> pcm = TonePcm(c.frames, c.channels);
        TMemoryInput input(pcm, c.channels);
        input.unknownSize = !c.sizeKnown;
        input.maxChunk = 1000;  // blocks are filled from several reads
        const TRunOutcome outcome = Rip(input);
        ASSERT_TRUE(outcome.done) << outcome.error.value_or("");

        const TStreamInfo info = ReadStreamInfo(Output());
        EXPECT_EQ(info.maxBlock, 4608u);
        EXPECT_EQ(info.sampleRate, 44100u);
        EXPECT_EQ(info.channels, static_cast<uint32_t>(c.channels));
        EXPECT_EQ(info.bits, 16u);
        EXPECT_EQ(info.totalSamples, static_cast<uint64_t>(c.frames));
        EXPECT_EQ(DecodeRaw(Path("out.flac")), pcm);
        EXPECT_EQ(input.flushCount, 1);
    }
}

TEST_F(FLACOut, EmptyInputGivesACompleteStreamWithoutFrames) {
    TMemoryInput input;
    ASSERT_TRUE(Rip(input).done);
    EXPECT_EQ(ReadStreamInfo(Output()).totalSamples, 0u);
    EXPECT_EQ(DecodeRaw(Path("out.flac")), std::vector<char>{});
}

// 8-bit PCM is unsigned (as in WAV files) and 24-bit is signed; both must
// come back sample for sample.
TEST_F(FLACOut, OtherSampleWidthsRoundTrip) {
    for (const int32_t bits : {8, 24}) {
        SCOPED_TRACE(bits);
        const int32_t width = bits / 8;
        std::vector<char> pcm = NoisePcm(static_cast<std::size_t>(2 * width * 6000));
        TMemoryInput input(pcm, 2, bits);
        ASSERT_TRUE(Rip(input).done);
        EXPECT_EQ(ReadStreamInfo(Output()).bits, static_cast<uint32_t>(bits));
        if (bits == 8)
            for (char& sample : pcm) sample = static_cast<char>(static_cast<uint8_t>(sample) - 128);
        EXPECT_EQ(DecodeRaw(Path("out.flac")), pcm);
    }
}

TEST_F(FLACOut, CoefficientPrecisionIsClampedToTheSampleWidthAndStaysClamped) {
    writer_.MaxLPCOrder = 8;  // so that quantised coefficients are used
    writer_.QLPCoeffPrecision = 20;
    const std::vector<char> pcm = TonePcm(10000);
    TMemoryInput input(pcm);
    ASSERT_TRUE(Rip(input).done);
    EXPECT_EQ(writer_.QLPCoeffPrecision, 15);
    EXPECT_EQ(DecodeRaw(Path("out.flac")), pcm);
}

TEST_F(FLACOut, MidSideSettersKeepTheModesConsistent) {
    writer_.EnableMidSideStereo = false;
    writer_.SetEnableLooseMidSideStereo(true);
    EXPECT_TRUE(writer_.EnableMidSideStereo);
    writer_.SetBestModelSearch(true);
    EXPECT_TRUE(writer_.EnableMidSideStereo);
    EXPECT_FALSE(writer_.EnableLooseMidSideStereo());
    EXPECT_TRUE(writer_.BestModelSearch());
}

TEST_F(FLACOut, StopLeavesACompleteStreamOfWhatWasEncoded) {
    const std::vector<char> pcm = TonePcm(10 * 4608);
    THookedInput input(pcm);
    input.onRead = [&](int read) {
        if (read == 3) writer_.Stop();
    };
    ASSERT_TRUE(Rip(input).done);
    const auto decoded = DecodeRaw(Path("out.flac"));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->size(), 3u * 4608 * 4);
    EXPECT_TRUE(std::equal(decoded->begin(), decoded->end(), pcm.begin()));
    EXPECT_EQ(ReadStreamInfo(Output()).totalSamples, 3u * 4608);
}

TEST_F(FLACOut, RefusedSettingsFailPrepareAndReleaseTheInput) {
    writer_.BlockSize = 8;  // below the smallest block FLAC allows
    TMemoryInput input(TonePcm(100));
    const TRunOutcome outcome = Rip(input);
    EXPECT_EQ(outcome.error, "Failed to initialize FLAC encoder.");
    EXPECT_EQ(input.initCount, 1);
    EXPECT_FALSE(input.Busy());
}

}  // namespace
