// The APE decoder: bit-exact on files our encoder makes at every level (and
// equal to FFmpeg's decoding of them), seeking to any block, and hostile
// files refused with an error code.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>

#include "ApeFileWriter.h"
#include "ApeFormat.h"
#include "ApeTestSignals.h"
#include "FrameEncoder.h"
#include "MACDllApi.h"
#include "support/FfmpegPcm.h"
#include "support/TestFolder.h"

namespace {

using apetest::Samples;
using apetest::Stereo;
using apetest::ReadFile;
using apetest::TriangleNoise;

struct TDecompressorDeleter {
    void operator()(void* handle) const { c_APEDecompress_Destroy(handle); }
};
using TDecompressor = std::unique_ptr<void, TDecompressorDeleter>;

// Writes `pcm` as an APE file with `blocksPerFrame` blocks per frame.
void WriteApe(const std::string& path, const std::vector<uint8_t>& pcm, int channels, int level,
              uint32_t blocksPerFrame, std::vector<uint8_t> headerData = {},
              const std::vector<uint8_t>& terminating = {}) {
    ape::TApeFileWriter writer(path, {uint16_t(level), uint16_t(channels), 44100, blocksPerFrame},
                               std::move(headerData));
    ape::TFrameEncoder encoder(channels, level);
    const std::size_t blockBytes = std::size_t(channels) * 2;
    const std::size_t blocks = pcm.size() / blockBytes;
    for (std::size_t first = 0; first < blocks; first += blocksPerFrame) {
        const uint32_t count = uint32_t(std::min<std::size_t>(blocksPerFrame, blocks - first));
        std::vector<uint8_t> frame;
        encoder.Encode(pcm.data() + first * blockBytes, count, frame);
        writer.AddFrame(frame, count);
    }
    writer.Finish(terminating.data(), terminating.size());
}

struct TDecoded {
    int error = 0;         // the first failing call's code
    std::vector<uint8_t> pcm;
};

// Decodes the whole file through the C interface in pieces of `chunk` blocks.
TDecoded Decode(const std::string& path, int chunk = 1000) {
    TDecoded result;
    TDecompressor decompressor(c_APEDecompress_Create(path.c_str(), &result.error));
    if (!decompressor) return result;
    const int blockBytes = int(c_APEDecompress_GetInfo(decompressor.get(), APE_INFO_BLOCK_ALIGN));
    std::vector<char> buffer(std::size_t(chunk) * blockBytes);
    for (int got = 1; got > 0;) {
        result.error = c_APEDecompress_GetData(decompressor.get(), buffer.data(), chunk, &got);
        if (result.error != 0) break;
        result.pcm.insert(result.pcm.end(), buffer.data(), buffer.data() + std::size_t(got) * blockBytes);
    }
    return result;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::vector<int32_t> Noise(std::size_t count, int amplitude, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int32_t> value(-amplitude, amplitude);
    std::vector<int32_t> values(count);
    for (int32_t& v : values) v = value(random);
    return values;
}

std::vector<int32_t> Square(std::size_t count, int period) {
    std::vector<int32_t> values(count);
    for (std::size_t i = 0; i < count; ++i) values[i] = (i / period) % 2 ? 32767 : -32768;
    return values;
}

struct TSignal {
    const char* name;
    int channels;
    std::vector<uint8_t> pcm;
};

std::vector<TSignal> Signals() {
    constexpr std::size_t n = 6000;
    const std::vector<int32_t> noise = Noise(n, 32768, 1), silence(n, 0);
    return {
        {"triangle-noise-stereo", 2, TriangleNoise(n, 2)},
        {"triangle-noise-mono", 1, TriangleNoise(n, 1)},
        {"full-scale-noise", 2, Stereo(noise, Noise(n, 32768, 2))},
        {"square-waves", 2, Stereo(Square(n, 7), Square(n, 13))},
        {"pseudo-stereo", 2, Stereo(noise, noise)},
        {"silent-channel-1", 2, Stereo(noise, silence)},
        {"silence", 2, Stereo(silence, silence)},
        {"mono-silence", 1, Samples(silence)},
    };
}

class ApeDecoderTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return (folder_.Path() / name).string(); }
    TTestFolder folder_{"ape-decoder"};
};

// Every level and signal, with frames that end on and off word boundaries
// (1499 blocks) and a short last frame; FFmpeg must decode the same audio.
TEST_F(ApeDecoderTest, DecodesEveryLevelBitExactlyAndAsFfmpegDoes) {
    std::vector<std::string> paths;
    std::vector<std::vector<uint8_t>> sources;
    for (int level = 1000; level <= 5000; level += 1000) {
        for (const TSignal& signal : Signals()) {
            const std::string path = Path(std::string(signal.name) + "-" + std::to_string(level) + ".ape");
            WriteApe(path, signal.pcm, signal.channels, level, 1499);
            const TDecoded decoded = Decode(path, 777);
            EXPECT_EQ(decoded.error, 0) << path;
            EXPECT_TRUE(decoded.pcm == signal.pcm) << path;
            paths.push_back(path);
            sources.push_back(signal.pcm);
        }
    }
    const TFfmpegBatch ffmpeg = DecodeAllWithFfmpeg(paths);
    ASSERT_TRUE(ffmpeg.ok) << ffmpeg.errors;
    for (std::size_t i = 0; i < paths.size(); ++i)
        EXPECT_TRUE(std::equal(sources[i].begin(), sources[i].end(), ffmpeg.pcm[i].begin(), ffmpeg.pcm[i].end(),
                               [](uint8_t a, char b) { return a == uint8_t(b); }))
            << paths[i];
}

// Files of the library's own C interface at the standard frame sizes, with a
// stored WAV header and terminating data of odd length, into an unaligned buffer.
TEST_F(ApeDecoderTest, ReadsStoredHeaderAndTerminatingDataFilesIntoAnyBuffer) {
    const std::vector<uint8_t> pcm = TriangleNoise(80000, 2);
    const std::string path = Path("stored.ape");
    WriteApe(path, pcm, 2, 2000, ape::BlocksPerFrame(2000), std::vector<uint8_t>(45, 7), {1, 2, 3});
    int error = -1;
    TDecompressor decompressor(c_APEDecompress_Create(path.c_str(), &error));
    ASSERT_EQ(error, 0);
    EXPECT_EQ(c_APEDecompress_GetInfo(decompressor.get(), APE_INFO_TOTAL_BLOCKS), 80000);
    EXPECT_EQ(c_APEDecompress_GetInfo(decompressor.get(), APE_INFO_TOTAL_FRAMES), 2);
    EXPECT_EQ(c_APEDecompress_GetInfo(decompressor.get(), APE_INFO_SAMPLE_RATE), 44100);
    std::vector<char> buffer(pcm.size() + 1);
    int got = 0;
    ASSERT_EQ(c_APEDecompress_GetData(decompressor.get(), buffer.data() + 1, 90000, &got), 0);
    EXPECT_EQ(got, 80000);
    EXPECT_EQ(0, std::memcmp(buffer.data() + 1, pcm.data(), pcm.size()));
    EXPECT_EQ(c_APEDecompress_GetData(decompressor.get(), buffer.data(), 10, &got), 0);
    EXPECT_EQ(got, 0);
}

TEST_F(ApeDecoderTest, SeeksToAnyBlock) {
    const std::vector<uint8_t> pcm = TriangleNoise(5000, 2);
    const std::string path = Path("seek.ape");
    WriteApe(path, pcm, 2, 3000, 1001);
    int error = -1;
    TDecompressor decompressor(c_APEDecompress_Create(path.c_str(), &error));
    ASSERT_EQ(error, 0);
    std::vector<char> buffer(100 * 4);
    for (int64_t block : {4990, 0, 1000, 1001, 1002, 2999, 4000, 1}) {
        ASSERT_EQ(c_APEDecompress_Seek(decompressor.get(), block), 0) << block;
        int got = 0;
        ASSERT_EQ(c_APEDecompress_GetData(decompressor.get(), buffer.data(), 100, &got), 0) << block;
        ASSERT_EQ(got, std::min<int>(100, 5000 - int(block)));
        EXPECT_EQ(0, std::memcmp(buffer.data(), pcm.data() + block * 4, std::size_t(got) * 4)) << block;
    }
    EXPECT_EQ(c_APEDecompress_Seek(decompressor.get(), 5000), 0);
    EXPECT_EQ(c_APEDecompress_Seek(decompressor.get(), 5001), ERROR_BAD_PARAMETER);
}

void PutLe32(std::vector<uint8_t>& file, std::size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) file[offset + i] = uint8_t(value >> (8 * i));
}

// Damaged and hostile files end in an error code, never in a crash, a hang
// or a huge allocation, and never in audio reported as good.
TEST_F(ApeDecoderTest, RefusesDamagedAndHostileFiles) {
    const std::string good = Path("good.ape");
    WriteApe(good, TriangleNoise(3000, 2), 2, 2000, 1000);
    const std::vector<uint8_t> file = ReadFile(good);
    constexpr std::size_t kHeader = 52, kFrames = 52 + 24 + 12;

    struct TCase {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        int error;
    };
    const std::vector<TCase> cases = {
        {"flipped-audio-byte", [](auto& f) { f[kFrames + 40] ^= 0x10; }, 0},
        {"flipped-crc", [](auto& f) { f[kFrames] ^= 0x01; }, ERROR_INVALID_CHECKSUM},
        {"wrong-md5", [](auto& f) { f[36] ^= 0xFF; }, ERROR_INVALID_CHECKSUM},
        {"truncated", [](auto& f) { f.resize(f.size() - 10); }, ERROR_INVALID_INPUT_FILE},
        {"only-the-descriptor", [](auto& f) { f.resize(60); }, ERROR_INVALID_INPUT_FILE},
        {"older-version", [](auto& f) { f[4] = 0x95; }, ERROR_UNSUPPORTED_FILE_TYPE},
        {"not-ape", [](auto& f) { f[0] = 'X'; }, ERROR_UNSUPPORTED_FILE_TYPE},
        {"level-4500", [](auto& f) { f[kHeader] = 0x94; f[kHeader + 1] = 0x11; }, ERROR_UNSUPPORTED_FILE_TYPE},
        {"24-bit", [](auto& f) { f[kHeader + 16] = 24; }, ERROR_INPUT_FILE_UNSUPPORTED_BIT_DEPTH},
        {"six-channels", [](auto& f) { f[kHeader + 18] = 6; }, ERROR_INPUT_FILE_UNSUPPORTED_CHANNEL_COUNT},
        {"huge-frames", [](auto& f) { PutLe32(f, kHeader + 4, 0xFFFFFFFF); }, ERROR_INVALID_INPUT_FILE},
        {"final-frame-above-frame-size", [](auto& f) { PutLe32(f, kHeader + 8, 1001); }, ERROR_INVALID_INPUT_FILE},
        {"huge-frame-count", [](auto& f) { PutLe32(f, kHeader + 12, 0x40000000); }, ERROR_INVALID_INPUT_FILE},
        {"zero-frames", [](auto& f) { PutLe32(f, kHeader + 12, 0); }, ERROR_INVALID_INPUT_FILE},
        {"seek-table-too-short", [](auto& f) { PutLe32(f, 16, 8); }, ERROR_INVALID_INPUT_FILE},
        {"frame-data-beyond-file", [](auto& f) { PutLe32(f, 28, 1); }, ERROR_INVALID_INPUT_FILE},
        {"seek-entry-backwards", [](auto& f) { PutLe32(f, kHeader + 24 + 8, 90); }, ERROR_INVALID_INPUT_FILE},
        {"seek-entry-beyond-data", [](auto& f) { PutLe32(f, kHeader + 24 + 4, 0x7FFFFFFF); }, ERROR_INVALID_INPUT_FILE},
        // Frames of a million blocks in a few bytes: the decoder stops once
        // its coder has run past the frame's bytes.
        {"million-block-frames", [](auto& f) { PutLe32(f, kHeader + 4, 1000000); PutLe32(f, kHeader + 8, 1000000); },
         ERROR_DECOMPRESSING_FRAME},
    };
    for (const TCase& c : cases) {
        std::vector<uint8_t> damaged = file;
        c.damage(damaged);
        const std::string path = Path(std::string(c.name) + ".ape");
        WriteFile(path, damaged);
        const TDecoded decoded = Decode(path);
        if (c.error == 0)
            EXPECT_TRUE(decoded.error == ERROR_INVALID_CHECKSUM || decoded.error == ERROR_DECOMPRESSING_FRAME)
                << c.name << ": " << decoded.error;
        else
            EXPECT_EQ(decoded.error, c.error) << c.name;
    }
    EXPECT_EQ(Decode(Path("missing.ape")).error, ERROR_INVALID_INPUT_FILE);
    EXPECT_EQ(Decode(good).error, 0);
}

}  // namespace
