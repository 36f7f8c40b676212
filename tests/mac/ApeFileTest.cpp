// Whole APE files: the published tiny files byte for byte, the long
// reference vectors by size and MD5, FFmpeg decoding our files bit-exactly,
// and the C interface's error codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "ApeFileWriter.h"
#include "ApeFormat.h"
#include "ApeTestSignals.h"
#include "FrameEncoder.h"
#include "MACDllApi.h"
#include "support/FfmpegPcm.h"

namespace {

namespace fs = std::filesystem;
using apetest::Samples;
using apetest::kMono;
using apetest::ReadFile;
using apetest::Stereo;

struct THandleDeleter {
    void operator()(void* handle) const { c_APECompress_Destroy(handle); }
};
using TCompressor = std::unique_ptr<void, THandleDeleter>;

TCompressor CreateCompressor() {
    int error = -1;
    TCompressor compressor(c_APECompress_Create(&error));
    EXPECT_EQ(error, 0);
    return compressor;
}

int StartCompressor(void* handle, const std::string& path, int channels, int level,
                    int maxAudioBytes = -1) {
    WAVEFORMATEX format;
    FillWaveFormatEx(&format, 44100, 16, channels);
    return c_APECompress_Start(handle, path.c_str(), &format, maxAudioBytes, level, nullptr, -1);
}

// Compresses `pcm` through the lock/unlock protocol in chunks of `chunk` bytes.
void Compress(const std::string& path, std::vector<uint8_t> pcm, int channels, int level,
              std::size_t chunk = 65536) {
    TCompressor compressor = CreateCompressor();
    ASSERT_EQ(StartCompressor(compressor.get(), path, channels, level), 0);
    for (std::size_t offset = 0; offset < pcm.size();) {
        int available = 0;
        unsigned char* buffer = c_APECompress_LockBuffer(compressor.get(), &available);
        const std::size_t count = std::min({std::size_t(available), chunk, pcm.size() - offset});
        ASSERT_GT(count, 0u);
        std::memcpy(buffer, pcm.data() + offset, count);
        ASSERT_EQ(c_APECompress_UnlockBuffer(compressor.get(), int(count), 1), 0);
        offset += count;
    }
    ASSERT_EQ(c_APECompress_Finish(compressor.get(), nullptr, 0, 0), 0);
}

std::vector<uint8_t> FromHex(const std::string& text) {
    std::vector<uint8_t> bytes;
    std::string digits;
    for (char c : text)
        if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

// A hex dump with "0000:" offsets, as the format notes print files.
std::vector<uint8_t> FromDump(const std::string& dump) {
    std::string text;
    std::size_t lineStart = 0;
    while (lineStart < dump.size()) {
        std::size_t lineEnd = dump.find('\n', lineStart);
        if (lineEnd == std::string::npos) lineEnd = dump.size();
        const std::string line = dump.substr(lineStart, lineEnd - lineStart);
        const std::size_t colon = line.find(':');
        text += colon == std::string::npos ? line : line.substr(colon + 1);
        lineStart = lineEnd + 1;
    }
    return FromHex(text);
}

class ApeFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::path(::testing::TempDir()) /
                  ("ape-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

    fs::path folder_;
};

const std::vector<int32_t> kLeft = {0, 100, 200, 300, 400, 500, 400, 300, 200, 100, 0, -100};
const std::vector<int32_t> kRight = {5, 90, 210, 280, 420, 470, 390, 330, 180, 90, 20, -130};

TEST_F(ApeFileTest, TinyFilesMatchThePublishedBytes) {
    struct TCase {
        const char* name;
        std::vector<uint8_t> pcm;
        int channels, level;
        const char* dump;
    };
    const TCase cases[] = {
        {"mono-1000", Samples(kMono), 1, 1000, R"(
0000: 4d 41 43 20 96 0f 00 00 34 00 00 00 18 00 00 00
0010: 04 00 00 00 00 00 00 00 20 00 00 00 00 00 00 00
0020: 00 00 00 00 71 3b 74 7d 17 e4 69 16 67 ea 6f ce
0030: 00 7e ba 8c e8 03 20 00 00 20 01 00 10 00 00 00
0040: 01 00 00 00 10 00 01 00 44 ac 00 00 50 00 00 00
0050: 55 92 a9 0c 81 05 00 00 72 ec a2 59 ec 00 38 07
0060: 31 6b f2 f4 ff cd 92 2a 00 00 cc 52 00 00 00 00)"},
        {"mono-2000", Samples(kMono), 1, 2000, R"(
0000: 4d 41 43 20 96 0f 00 00 34 00 00 00 18 00 00 00
0010: 04 00 00 00 00 00 00 00 20 00 00 00 00 00 00 00
0020: 00 00 00 00 a5 ec 27 94 e4 52 2f 75 b1 e7 6d 94
0030: a5 08 6a 85 d0 07 20 00 00 20 01 00 10 00 00 00
0040: 01 00 00 00 10 00 01 00 44 ac 00 00 50 00 00 00
0050: 55 92 a9 0c 81 05 00 00 c0 9e a2 59 4d f0 bd 73
0060: a4 ac a8 8a 35 1a 0c b3 00 00 e8 3e 00 00 00 00)"},
        {"stereo-2000", Stereo(kLeft, kRight), 2, 2000, R"(
0000: 4d 41 43 20 96 0f 00 00 34 00 00 00 18 00 00 00
0010: 04 00 00 00 00 00 00 00 2c 00 00 00 00 00 00 00
0020: 00 00 00 00 39 0e 9c 12 35 32 23 ce 40 c2 60 d8
0030: 0e 7d 8e ad d0 07 20 00 00 20 01 00 0c 00 00 00
0040: 01 00 00 00 10 00 02 00 44 ac 00 00 50 00 00 00
0050: 97 27 2a 74 36 58 01 00 30 33 15 40 da a2 77 7a
0060: b2 77 42 79 d2 80 88 e4 18 14 53 b5 a6 0a f8 12
0070: 92 f0 f8 9a 00 00 00 e7 00 00 00 00)"},
        {"silent-stereo-3000", std::vector<uint8_t>(48, 0), 2, 3000, R"(
0000: 4d 41 43 20 96 0f 00 00 34 00 00 00 18 00 00 00
0010: 04 00 00 00 00 00 00 00 10 00 00 00 00 00 00 00
0020: 00 00 00 00 ea 72 f8 eb 7f a8 d3 08 48 d9 52 d5
0030: 9c 53 5c a6 b8 0b 20 00 00 20 01 00 0c 00 00 00
0040: 01 00 00 00 10 00 02 00 44 ac 00 00 50 00 00 00
0050: ca 59 44 f9 07 00 00 00 00 00 01 00 00 00 00 00)"},
        {"pseudo-stereo-3000", Stereo(kLeft, kLeft), 2, 3000, R"(
0000: 4d 41 43 20 96 0f 00 00 34 00 00 00 18 00 00 00
0010: 04 00 00 00 00 00 00 00 20 00 00 00 00 00 00 00
0020: 00 00 00 00 92 9a 53 ec 53 84 ae 02 0f 69 f2 8a
0030: 9c 9a 1a 2a b8 0b 20 00 00 20 01 00 0c 00 00 00
0040: 01 00 00 00 10 00 02 00 44 ac 00 00 50 00 00 00
0050: fe 54 95 a5 04 00 00 00 95 04 00 00 a4 4f 3f 6b
0060: 35 e8 9a a8 86 19 df e2 00 00 00 ae 00 00 00 00)"},
    };
    for (const TCase& c : cases) {
        const std::string path = PathOf(std::string(c.name) + ".ape");
        Compress(path, c.pcm, c.channels, c.level);
        EXPECT_EQ(ReadFile(path), FromDump(c.dump)) << c.name;
    }
}

TEST_F(ApeFileTest, SmallFramesGiveUnalignedSeekEntries) {
    // Frames of 5 blocks: 3 frames of 5, 5 and 2 blocks starting at logical
    // offsets 0, 22 and 44, so two of them start inside a stored word.
    const std::string path = PathOf("frames-of-5.ape");
    const std::vector<uint8_t> pcm = Stereo(kLeft, kRight);
    {
        ape::TApeFileWriter writer(path, {1000, 2, 44100, 5}, {});
        ape::TFrameEncoder encoder(2, 1000);
        std::vector<uint8_t> frame;
        for (uint32_t block = 0; block < 12; block += 5) {
            const uint32_t blocks = std::min<uint32_t>(5, 12 - block);
            frame.clear();
            encoder.Encode(pcm.data() + block * 4, blocks, frame);
            writer.AddFrame(frame, blocks);
        }
        writer.Finish(nullptr, 0);
    }
    EXPECT_EQ(ReadFile(path), FromDump(R"(
0000: 4d 41 43 20 96 0f 00 00 34 00 00 00 18 00 00 00
0010: 0c 00 00 00 00 00 00 00 3c 00 00 00 00 00 00 00
0020: 00 00 00 00 84 5b fc 22 e9 44 b6 e3 9e 29 58 1d
0030: bd d8 44 a7 e8 03 20 00 05 00 00 00 02 00 00 00
0040: 03 00 00 00 10 00 02 00 44 ac 00 00 58 00 00 00
0050: 6e 00 00 00 84 00 00 00 7a 66 c5 12 36 58 01 00
0060: 30 33 15 40 44 b0 37 7c 00 58 09 9e 17 5d 00 00
0070: 09 00 86 18 5a ca 5a 0a 99 4e c7 f2 30 03 6e 3e
0080: 00 00 00 a0 70 a7 6a 14 b7 d3 05 00 00 a5 9e ef
0090: 00 00 00 00)"));
    const TFfmpegResult decoded = DecodeWithFfmpeg(path);
    EXPECT_TRUE(decoded.ok) << decoded.errors;
    EXPECT_EQ(std::vector<uint8_t>(decoded.pcm.begin(), decoded.pcm.end()), pcm);
}

TEST_F(ApeFileTest, LongVectorsMatchTheReferenceEncoder) {
    struct TCase {
        int channels, level;
        uintmax_t size;
        const char* md5;
    };
    const TCase cases[] = {
        {2, 1000, 882764, "4c0ed64058809a91cc903922fe23713e"},
        {2, 2000, 870692, "687ecae508bec5b36b8e4bde3b4a8a55"},
        {2, 3000, 871192, "e4d5a526dd97e9a7a4ca34b343b9e334"},
        {2, 4000, 857908, "cf7c95c5d9d568bb0f298471ad92d7c1"},
        {2, 5000, 856200, "4af67074bf528192d58f4ea19283762e"},
        {1, 1000, 147588, "f7d2b7da1ee6aafecdf4310b894f15bc"},
        {1, 2000, 145280, "79b26f6ddcb63347a90e53aede79c7c5"},
        {1, 3000, 145312, "2406d3c89a101fc7613f08fb620b680f"},
        {1, 4000, 143544, "50864b9a84323be7b29c99261481c55d"},
        {1, 5000, 143276, "ad987e4a3f90dcb5d89823033db658a4"},
    };
    const std::vector<uint8_t> stereo = apetest::TriangleNoise(300000, 2);
    const std::vector<uint8_t> mono = apetest::TriangleNoise(100000, 1);
    ASSERT_EQ(apetest::Md5Hex(stereo.data(), stereo.size()), "fa10acbdb6bab56c50eea2a2abee8f74");
    ASSERT_EQ(apetest::Md5Hex(mono.data(), mono.size()), "0ec6bb4fd59fad92b541b6ef0a290a2a");
    for (const TCase& c : cases) {
        const std::string path = PathOf("long.ape");
        Compress(path, c.channels == 2 ? stereo : mono, c.channels, c.level);
        const std::vector<uint8_t> file = ReadFile(path);
        EXPECT_EQ(file.size(), c.size) << c.channels << " channels, level " << c.level;
        EXPECT_EQ(apetest::Md5Hex(file.data(), file.size()), c.md5)
            << c.channels << " channels, level " << c.level;
    }
}

// Extreme and boundary signals, decoded by FFmpeg with CRC checking.
TEST_F(ApeFileTest, FfmpegDecodesEveryLevelBitExactly) {
    enum class TLength { Blocks, OneFrame, FramePlusOne };
    struct TCase {
        const char* name;
        int channels;
        TLength length;
        uint32_t blocks;
        std::function<std::pair<int32_t, int32_t>(uint32_t)> sample;  // channel 0, channel 1
    };
    auto music = [](uint32_t i) {
        const int32_t t = int32_t(i % 441);
        return std::pair{(t < 220 ? t : 441 - t) * 130 - 14000 + int32_t((i * 2654435761u) >> 22) - 512,
                         int32_t((i * 40503u) % 20000) - 10000};
    };
    const TCase cases[] = {
        {"music, one block", 2, TLength::Blocks, 1, music},
        {"music, one frame", 2, TLength::OneFrame, 0, music},
        {"music, a frame and a block", 2, TLength::FramePlusOne, 0, music},
        {"mono music, a frame and a block", 1, TLength::FramePlusOne, 0, music},
        {"silence", 2, TLength::Blocks, 3000, [](uint32_t) { return std::pair{0, 0}; }},
        {"mono silence", 1, TLength::Blocks, 3000, [](uint32_t) { return std::pair{0, 0}; }},
        {"full-scale square", 2, TLength::Blocks, 20000,
         [](uint32_t i) {
             const int32_t v = (i / 50) % 2 ? 32767 : -32768;
             return std::pair{v, (i / 73) % 2 ? -32768 : 32767};
         }},
        {"identical channels", 2, TLength::Blocks, 20000,
         [&](uint32_t i) { return std::pair{music(i).first, music(i).first}; }},
        {"silent channel 0", 2, TLength::Blocks, 20000,
         [&](uint32_t i) { return std::pair{0, music(i).first}; }},
        {"silent channel 1", 2, TLength::Blocks, 20000,
         [&](uint32_t i) { return std::pair{music(i).first, 0}; }},
    };
    struct TEncoded {
        std::string label;
        std::vector<uint8_t> pcm;
    };
    std::vector<TEncoded> encoded;
    std::vector<std::string> paths;
    for (int level : {1000, 2000, 3000, 4000, 5000}) {
        for (const TCase& c : cases) {
            uint32_t blocks = c.blocks;
            if (c.length != TLength::Blocks) {
                if (level == 5000) continue;  // a 27-second frame; the other levels cover the boundary
                blocks = ape::BlocksPerFrame(level) + (c.length == TLength::FramePlusOne ? 1 : 0);
            }
            std::vector<uint8_t> pcm;
            for (uint32_t i = 0; i < blocks; ++i) {
                const auto [a, b] = c.sample(i);
                apetest::PutSample(pcm, std::clamp(a, -32768, 32767));
                if (c.channels == 2) apetest::PutSample(pcm, std::clamp(b, -32768, 32767));
            }
            paths.push_back(PathOf("case" + std::to_string(paths.size()) + ".ape"));
            Compress(paths.back(), pcm, c.channels, level);
            encoded.push_back({std::string(c.name) + ", level " + std::to_string(level), std::move(pcm)});
        }
    }
    const TFfmpegBatch decoded = DecodeAllWithFfmpeg(paths);
    EXPECT_TRUE(decoded.ok) << decoded.errors;
    ASSERT_EQ(decoded.pcm.size(), encoded.size());
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        const std::vector<uint8_t>& pcm = encoded[i].pcm;
        EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), decoded.pcm[i].begin(), decoded.pcm[i].end(),
                               [](uint8_t a, char b) { return a == uint8_t(b); }))
            << encoded[i].label;
    }
}

TEST_F(ApeFileTest, FfmpegNoticesACorruptedFrameCrc) {
    const std::string path = PathOf("corrupt.ape");
    Compress(path, Stereo(kLeft, kRight), 2, 2000);
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(0x50);  // the first frame's CRC word
    file.put(char(0x96));
    file.close();
    EXPECT_FALSE(DecodeWithFfmpeg(path).ok);
}

TEST_F(ApeFileTest, InterfaceReportsErrorCodes) {
    const std::vector<uint8_t> pcm = Stereo(kLeft, kRight);
    {
        TCompressor compressor = CreateCompressor();
        EXPECT_EQ(StartCompressor(compressor.get(), PathOf("missing/x.ape"), 2, 2000), 1003);
    }
    {
        TCompressor compressor = CreateCompressor();
        WAVEFORMATEX format;
        FillWaveFormatEx(&format, 44100, 24, 2);
        EXPECT_EQ(c_APECompress_Start(compressor.get(), PathOf("a.ape").c_str(), &format, -1, 2000,
                                      nullptr, -1),
                  1005);
        FillWaveFormatEx(&format, 44100, 16, 3);
        EXPECT_EQ(c_APECompress_Start(compressor.get(), PathOf("a.ape").c_str(), &format, -1, 2000,
                                      nullptr, -1),
                  1007);
        EXPECT_EQ(StartCompressor(compressor.get(), PathOf("a.ape"), 2, 2500), 5000);
    }
    {
        // More audio than announced is refused; the file keeps what came before.
        TCompressor compressor = CreateCompressor();
        ASSERT_EQ(StartCompressor(compressor.get(), PathOf("b.ape"), 2, 2000, 40), 0);
        EXPECT_EQ(c_APECompress_AddData(compressor.get(), const_cast<uint8_t*>(pcm.data()), 40), 0);
        EXPECT_EQ(c_APECompress_AddData(compressor.get(), const_cast<uint8_t*>(pcm.data() + 40), 8), 6000);
        EXPECT_EQ(c_APECompress_Finish(compressor.get(), nullptr, 0, 0), 0);
        const TFfmpegResult decoded = DecodeWithFfmpeg(PathOf("b.ape"));
        EXPECT_TRUE(decoded.ok) << decoded.errors;
        EXPECT_TRUE(std::equal(pcm.begin(), pcm.begin() + 40, decoded.pcm.begin(), decoded.pcm.end(),
                               [](uint8_t a, char b) { return a == uint8_t(b); }));
    }
    {
        // Unlocking more than the locked buffer offers.
        TCompressor compressor = CreateCompressor();
        ASSERT_EQ(StartCompressor(compressor.get(), PathOf("c.ape"), 2, 2000), 0);
        int available = 0;
        c_APECompress_LockBuffer(compressor.get(), &available);
        EXPECT_EQ(available, int(ape::BlocksPerFrame(2000) * 4));
        EXPECT_EQ(c_APECompress_UnlockBuffer(compressor.get(), available + 1, 1), 1012);
        EXPECT_EQ(c_APECompress_GetBufferBytesAvailable(compressor.get()), available);
    }
    EXPECT_EQ(GetVersionNumber(), 3990);
}

TEST_F(ApeFileTest, WriteErrorsAreReported) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // /dev/full fails every write with "no space left"; its folder cannot hold
    // a scratch file either, so the start already fails.
    TCompressor compressor = CreateCompressor();
    const int started = StartCompressor(compressor.get(), "/dev/full", 2, 2000);
    if (started != 0) {
        EXPECT_EQ(started, 1003);
        return;
    }
    const std::vector<uint8_t> pcm = apetest::TriangleNoise(80000, 2);
    c_APECompress_AddData(compressor.get(), const_cast<uint8_t*>(pcm.data()), int(pcm.size()));
    EXPECT_EQ(c_APECompress_Finish(compressor.get(), nullptr, 0, 0), 1001);
}

}  // namespace
