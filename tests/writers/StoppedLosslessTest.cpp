// A lossless file stopped part-way is a valid file that holds exactly the
// audio read before the stop: for every lossless writer, stopping at the
// first read, in the middle and at the last read.
#include <gtest/gtest.h>


#include "CodecTestSupport.h"
#include "support/FfmpegPcm.h"
#include "WriterKinds.h"

using namespace codec_test;

namespace {

// The audio of a finished file: a WAV file's data chunk as its header
// announces it, any other format through FFmpeg with its checks on.
std::vector<char> DecodedAudio(const std::string& format, const fs::path& file) {
    if (format != "wav") {
        const TFfmpegResult decoded = DecodeWithFfmpeg(file.string());
        EXPECT_TRUE(decoded.ok) << decoded.errors;
        return decoded.pcm;
    }
    const std::vector<uint8_t> bytes = ReadAll(file);
    EXPECT_GE(bytes.size(), 44u);
    if (bytes.size() < 44) return {};
    const uint32_t announced = bytes[40] | bytes[41] << 8 | bytes[42] << 16 | static_cast<uint32_t>(bytes[43]) << 24;
    EXPECT_EQ(announced, bytes.size() - 44) << "the header promises other audio than the file holds";
    return std::vector<char>(bytes.begin() + 44, bytes.end());
}

class StoppedLossless : public TCodecTest, public ::testing::WithParamInterface<TWriterKind> {};

TEST_P(StoppedLossless, HoldsExactlyTheAudioReadBeforeTheStop) {
    const std::string format = GetParam().extension;
    const std::vector<char> pcm = TonePcm(3 * 4608 + 1000);
    std::unique_ptr<TACSFileOut> writer = GetParam().make();

    // A first, whole run counts the reads the writer makes.
    THookedInput counting(pcm);
    counting.maxChunk = 8192;
    writer->SetInput(&counting);
    writer->FileName = Path("whole." + format).string();
    ASSERT_TRUE(RunToEnd(*writer).done);
    const int reads = counting.readCount;
    ASSERT_GE(reads, 3);

    for (const int stopAt : {1, reads / 2, reads}) {
        SCOPED_TRACE("stopped at read " + std::to_string(stopAt) + " of " + std::to_string(reads));
        THookedInput input(pcm);
        input.maxChunk = 8192;
        TACSFileOut* target = writer.get();
        input.onRead = [&](int read) {
            if (read == stopAt) target->Stop();
        };
        writer->SetInput(&input);
        const fs::path file = Path("stopped-" + std::to_string(stopAt) + "." + format);
        writer->FileName = file.string();
        const TRunOutcome outcome = RunToEnd(*writer);
        ASSERT_TRUE(outcome.done) << outcome.error.value_or("");
        const std::vector<char> expected(pcm.begin(), pcm.begin() + input.Position());
        EXPECT_GT(expected.size(), 0u);
        EXPECT_TRUE(DecodedAudio(format, file) == expected)
            << "decoded audio differs from the " << expected.size() << " bytes read before the stop";
    }
    writer->SetInput(nullptr);
}

INSTANTIATE_TEST_SUITE_P(EveryLosslessWriter, StoppedLossless, ::testing::ValuesIn(LosslessWriters()),
                         WriterKindName);

}  // namespace
