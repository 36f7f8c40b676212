// The file inputs: every format read back as the audio written into it, by
// our writers and by the reference encoders; ranges (seeking to a sample);
// damaged files failing their read instead of passing as complete.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>

#include "readers/FLACIn.h"
#include "readers/MACIn.h"
#include "readers/MP3In.h"
#include "readers/VorbisIn.h"
#include "readers/WaveIn.h"
#include "support/FfmpegPcm.h"
#include "support/MemoryInput.h"
#include "pipeline/RunToEnd.h"
#include "support/TestFolder.h"
#include "writers/ACS_FLAC.h"
#include "writers/ACS_LAME.h"
#include "writers/ACS_MAC.h"
#include "writers/ACS_Vorbis.h"
#include "writers/ACS_Wave.h"
#include "support/FileBytes.h"

namespace {

constexpr int32_t kFrames = 70001;  // not a multiple of any codec's block

// Music-like stereo: a chirp, a second tone and a little noise, so that a
// correlation has one clear peak.
std::vector<char> Music(int32_t frames = kFrames) {
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 300);
    std::vector<char> pcm;
    for (int32_t i = 0; i < frames; ++i) {
        const double t = i / 44100.0;
        const double a = 9000 * std::sin(2 * M_PI * (200 + 900 * t) * t) + noise(random);
        const double b = 7000 * std::sin(2 * M_PI * 330 * t + 1) + noise(random);
        for (double v : {a, b}) {
            const auto s = static_cast<uint16_t>(static_cast<int16_t>(std::lround(v)));
            pcm.push_back(static_cast<char>(s & 0xFF));
            pcm.push_back(static_cast<char>(s >> 8));
        }
    }
    return pcm;
}

int16_t SampleAt(const std::vector<char>& pcm, std::size_t frame, int channel) {
    const std::size_t i = (frame * 2 + channel) * 2;
    return static_cast<int16_t>(uint16_t(uint8_t(pcm[i])) | uint16_t(uint8_t(pcm[i + 1])) << 8);
}

// The lag (decoded behind source) at which channel 0 of both matches best.
int BestLag(const std::vector<char>& source, const std::vector<char>& decoded) {
    int best = 0;
    double bestScore = -1e300;
    for (int lag = -1200; lag <= 1200; ++lag) {
        double score = 0;
        for (std::size_t i = 20000; i < 40000; ++i) score += double(SampleAt(source, i, 0)) * SampleAt(decoded, i + lag, 0);
        if (score > bestScore) bestScore = score, best = lag;
    }
    return best;
}

struct TReadResult {
    std::vector<char> pcm;
    std::string error;
    int32_t rate = 0, channels = 0, bits = 0, size = 0;
};

TReadResult ReadAll(TACSFileIn& input, int32_t start = 0, int32_t end = -1) {
    TReadResult result;
    input.StartSample = start;
    input.EndSample = end;
    try {
        result.rate = input.SampleRate();
        result.channels = input.Channels();
        result.bits = input.BitsPerSample();
        input.Init();
        result.size = input.Size();
        char buffer[10000];
        for (int32_t got; (got = input.ReadData(buffer, sizeof buffer)) > 0;) result.pcm.insert(result.pcm.end(), buffer, buffer + got);
        input.Flush();
    } catch (const std::exception& e) {
        result.error = e.what();
        input.Reset();
    }
    return result;
}

template <class Reader>
TReadResult ReadFile(const std::string& path, int32_t start = 0, int32_t end = -1) {
    Reader reader;
    reader.FileName = path;
    return ReadAll(reader, start, end);
}

void Write(TACSFileOut& writer, const std::string& path, const std::vector<char>& pcm) {
    TMemoryInput input(pcm);
    writer.FileName = path;
    writer.SetInput(&input);
    const TRunOutcome outcome = RunToEnd(writer);
    ASSERT_TRUE(outcome.done) << outcome.error.value_or("");
    writer.SetInput(nullptr);
}

void Shell(const std::string& command) { ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command; }

std::vector<uint8_t> Bytes(const std::string& path) {
    return ReadFileBytes<std::vector<uint8_t>>(path);
}

void Store(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

class ReadersTest : public ::testing::Test {
protected:
    void SetUp() override {
        source_ = Music();
        TWaveOut wav;
        Write(wav, Path("source.wav"), source_);
    }
    std::string Path(const std::string& name) const { return (folder_.Path() / name).string(); }

    TTestFolder folder_{"readers"};
    std::vector<char> source_;
};

using TReader = std::function<TReadResult(const std::string&, int32_t, int32_t)>;

struct TLosslessCase {
    const char* name;
    std::function<void(const std::string& path)> make;
    TReader read;
};

TEST_F(ReadersTest, LosslessFilesReadBackAsWrittenWholeAndInRanges) {
    const std::vector<TLosslessCase> cases = {
        {"ours.wav", [&](const std::string& p) { TWaveOut w; Write(w, p, source_); }, ReadFile<TWaveIn>},
        {"ours.flac", [&](const std::string& p) { TFLACOut w; Write(w, p, source_); }, ReadFile<TFLACIn>},
        {"reference.flac", [&](const std::string& p) { Shell("flac -s -8 -o '" + p + "' '" + Path("source.wav") + "'"); },
         ReadFile<TFLACIn>},
        {"ours.ape", [&](const std::string& p) { TMACOut w; Write(w, p, source_); }, ReadFile<TMACIn>},
    };
    for (const TLosslessCase& c : cases) {
        const std::string path = Path(c.name);
        c.make(path);
        const TReadResult whole = c.read(path, 0, -1);
        ASSERT_EQ(whole.error, "") << c.name;
        EXPECT_EQ(whole.rate, 44100) << c.name;
        EXPECT_EQ(whole.channels, 2) << c.name;
        EXPECT_EQ(whole.bits, 16) << c.name;
        EXPECT_EQ(whole.size, int32_t(source_.size())) << c.name;
        EXPECT_TRUE(whole.pcm == source_) << c.name;
        // Ranges start and end anywhere: inside a block, on its edges, at the end.
        for (auto [start, end] : {std::pair{4607, 4609}, {12345, 60000}, {69999, -1}, {1, 2}}) {
            const TReadResult range = c.read(path, start, end);
            ASSERT_EQ(range.error, "") << c.name << " " << start;
            const std::size_t last = end == -1 ? source_.size() : std::size_t(end) * 4;
            EXPECT_TRUE(range.pcm == std::vector<char>(source_.begin() + start * 4, source_.begin() + last))
                << c.name << " from " << start;
        }
    }
}

// IMA ADPCM, from our writer and from FFmpeg's encoder. Our decoder sums the
// step's fractions as the IMA standard does; FFmpeg's multiplies them out,
// which rounds a little differently, so the two agree to a few steps.
TEST_F(ReadersTest, ImaAdpcmWavReadsCloseToFfmpegAndToTheSource) {
    const std::string ours = Path("ours-adpcm.wav"), reference = Path("ffmpeg-adpcm.wav");
    TWaveOut writer;
    writer.SetWavType(wtDVIADPCM);
    Write(writer, ours, source_);
    Shell("ffmpeg -nostdin -v error -i '" + Path("source.wav") + "' -c:a adpcm_ima_wav -y '" + reference + "'");
    for (const std::string& path : {ours, reference}) {
        const TReadResult read = ReadFile<TWaveIn>(path);
        ASSERT_EQ(read.error, "") << path;
        const TFfmpegResult ffmpeg = DecodeWithFfmpeg(path);
        ASSERT_TRUE(ffmpeg.ok) << ffmpeg.errors;
        // FFmpeg decodes the last block whole; our writer's fact chunk ends the audio at the source's length.
        ASSERT_GE(read.pcm.size(), source_.size()) << path;
        ASSERT_GE(ffmpeg.pcm.size(), read.pcm.size()) << path;
        int fromFfmpeg = 0, fromSource = 0;
        for (std::size_t i = 0; i < source_.size() / 4; ++i)
            for (int ch = 0; ch < 2; ++ch) {
                fromFfmpeg = std::max(fromFfmpeg, std::abs(SampleAt(read.pcm, i, ch) - SampleAt(ffmpeg.pcm, i, ch)));
                fromSource = std::max(fromSource, std::abs(SampleAt(read.pcm, i, ch) - SampleAt(source_, i, ch)));
            }
        EXPECT_LE(fromFfmpeg, 64) << path;
        EXPECT_LE(fromSource, 1500) << path;
        // A range inside a block gives that block's later samples.
        const TReadResult range = ReadFile<TWaveIn>(path, 1000, 3000);
        ASSERT_EQ(range.error, "");
        EXPECT_TRUE(range.pcm == std::vector<char>(read.pcm.begin() + 4000, read.pcm.begin() + 12000)) << path;
    }
    EXPECT_EQ(ReadFile<TWaveIn>(ours).pcm.size(), source_.size());
}

// A seek into a lossy stream may decode the first samples from less history.
constexpr int kSeekTolerance = 0;

// Lossy files come back at the source's exact length and in step with it.
TEST_F(ReadersTest, LossyFilesKeepLengthAndAlignment) {
    struct TLossyCase {
        const char* name;
        std::function<void(const std::string&)> make;
        TReader read;
    };
    const std::string wav = Path("source.wav");
    const std::vector<TLossyCase> cases = {
        {"reference.mp3", [&](const std::string& p) { Shell("lame --quiet -b 192 '" + wav + "' '" + p + "'"); }, ReadFile<TMP3In>},
        {"reference.ogg", [&](const std::string& p) { Shell("oggenc -Q -q 5 -o '" + p + "' '" + wav + "'"); }, ReadFile<TVorbisIn>},
        {"ours.ogg", [&](const std::string& p) { TVorbisOut w; Write(w, p, source_); }, ReadFile<TVorbisIn>},
    };
    for (const TLossyCase& c : cases) {
        const std::string path = Path(c.name);
        c.make(path);
        const TReadResult read = c.read(path, 0, -1);
        ASSERT_EQ(read.error, "") << c.name;
        EXPECT_EQ(read.rate, 44100);
        EXPECT_EQ(read.channels, 2);
        EXPECT_EQ(read.pcm.size(), source_.size()) << c.name;
        EXPECT_EQ(BestLag(source_, read.pcm), 0) << c.name;
        // A range is the same stretch of the decoded whole.
        const TReadResult range = c.read(path, 30000, 31000);
        ASSERT_EQ(range.error, "") << c.name;
        ASSERT_EQ(range.pcm.size(), 4000u) << c.name;
        int worst = 0;
        for (std::size_t i = 0; i < 1000; ++i)
            for (int ch = 0; ch < 2; ++ch)
                worst = std::max(worst, std::abs(SampleAt(range.pcm, i, ch) - SampleAt(read.pcm, 30000 + i, ch)));
        EXPECT_LE(worst, kSeekTolerance) << c.name;
    }
}

// Damage is reported by the read that meets it, never delivered as complete.
TEST_F(ReadersTest, DamagedFilesFailTheirRead) {
    TFLACOut flacWriter;
    Write(flacWriter, Path("good.flac"), source_);
    TMACOut apeWriter;
    Write(apeWriter, Path("good.ape"), source_);

    std::vector<uint8_t> flac = Bytes(Path("good.flac"));
    flac[8 + 18 + 5] ^= 0xFF;  // a byte of STREAMINFO's MD5 signature
    Store(Path("wrong-md5.flac"), flac);
    std::vector<uint8_t> ape = Bytes(Path("good.ape"));
    ape[ape.size() / 2] ^= 0x20;
    Store(Path("damaged.ape"), ape);
    std::vector<uint8_t> wav = Bytes(Path("source.wav"));
    wav.resize(wav.size() - 1000);
    Store(Path("truncated.wav"), wav);
    Store(Path("text.mp3"), std::vector<uint8_t>(5000, 'x'));

    const std::vector<std::pair<std::string, TReadResult>> cases = {
        {"does not match the file's MD5 signature", ReadFile<TFLACIn>(Path("wrong-md5.flac"))},
        {"MACDll error:", ReadFile<TMACIn>(Path("damaged.ape"))},
        {"ends before its announced length", ReadFile<TWaveIn>(Path("truncated.wav"))},
        {"not a WAV file", ReadFile<TWaveIn>(Path("good.flac"))},
        {"FLAC", ReadFile<TFLACIn>(Path("source.wav"))},
        {"not an Ogg Vorbis file", ReadFile<TVorbisIn>(Path("source.wav"))},
        {"MACDll error: unsupported file type", ReadFile<TMACIn>(Path("source.wav"))},
        {"", ReadFile<TMP3In>(Path("text.mp3"))},
        {"No such file or directory", ReadFile<TWaveIn>(Path("missing.wav"))},
    };
    for (const auto& [expected, result] : cases) {
        EXPECT_NE(result.error, "") << expected;
        EXPECT_NE(result.error.find(expected), std::string::npos) << result.error;
    }
    // A range that ends before the damage reads fine: the MD5 covers only a whole read.
    EXPECT_EQ(ReadFile<TFLACIn>(Path("wrong-md5.flac"), 0, 1000).error, "");
}

}  // namespace
