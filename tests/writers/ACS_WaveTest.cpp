#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>

#include "support/MemoryInput.h"
#include "support/SmallTmpfs.h"
#include "writers/ACS_Wave.h"
#include "support/FileBytes.h"

namespace fs = std::filesystem;

namespace {

using TBytes = std::vector<uint8_t>;

// Interleaved 16-bit stereo with a different, non-trivial value in every sample.
std::vector<char> StereoPcm(int32_t frames) {
    std::vector<char> data(static_cast<std::size_t>(frames) * 4);
    for (int32_t i = 0; i < frames; ++i) {
        const auto left = static_cast<int16_t>(12000 * std::sin(i * 0.031));
        const auto right = static_cast<int16_t>(9000 * std::sin(i * 0.017 + 1.0));
        data[4 * i] = static_cast<char>(left & 0xFF);
        data[4 * i + 1] = static_cast<char>(left >> 8);
        data[4 * i + 2] = static_cast<char>(right & 0xFF);
        data[4 * i + 3] = static_cast<char>(right >> 8);
    }
    return data;
}

TBytes ReadAll(const fs::path& path) {
    return ReadFileBytes<TBytes>(path);
}

void WriteAll(const fs::path& path, const TBytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

uint32_t U16(const TBytes& b, std::size_t at) { return b.at(at) | b.at(at + 1) << 8; }
uint32_t U32(const TBytes& b, std::size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }
std::string Tag(const TBytes& b, std::size_t at) { return std::string(b.begin() + at, b.begin() + at + 4); }

// The outcome of one run: OnDone or OnThreadException with its message.
struct TRunResult {
    bool done = false;
    std::optional<std::string> error;
};

// Waits for the end of a writer's runs. Bound once, before the first run, and
// declared before the writer, so that it outlives the writer's worker: the
// handlers are never reassigned while the worker may be calling them.
class TRunWatcher {
public:
    void Bind(TACSOutput& writer) {
        writer.OnDone = [this](TACSOutput*) { End(std::nullopt); };
        writer.OnThreadException = [this](TACSOutput*, const std::exception& e) { End(e.what()); };
    }
    TRunResult Run(TACSOutput& writer) {
        {
            std::lock_guard lock(mutex_);
            finished_ = false;
            result_ = {};
        }
        writer.Run();
        std::unique_lock lock(mutex_);
        ended_.wait(lock, [this] { return finished_; });
        return result_;
    }

private:
    void End(std::optional<std::string> error) {
        std::lock_guard lock(mutex_);
        result_.done = !error;
        result_.error = std::move(error);
        finished_ = true;
        ended_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable ended_;
    bool finished_ = false;
    TRunResult result_;
};

// An input that announces more than it delivers, or calls a hook on each read.
class TScriptedInput : public TMemoryInput {
public:
    using TMemoryInput::TMemoryInput;
    void Init() override {
        TMemoryInput::Init();
        if (announcedSize >= 0) SetSize(announcedSize);
    }
    int32_t ReadData(void* buffer, int32_t capacity) override {
        if (onRead) onRead(readCount + 1);
        return TMemoryInput::ReadData(buffer, capacity);
    }
    int32_t announcedSize = -1;
    std::function<void(int)> onRead;
};

// Lets a test look at the header that Prepare writes before Finish runs.
class TSteppedWaveOut : public TWaveOut {
public:
    using TWaveOut::Finish;
    using TWaveOut::Prepare;
};

class WaveOut : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("lorvane-wav-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = dir_ / "out.wav";
        watcher_.Bind(writer_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    TRunResult Rip(TACSInput& input, TWavType type = wtPCM, TFileOutputMode mode = foRewrite) {
        writer_.SetInput(&input);
        writer_.FileName = path_.string();
        writer_.SetWavType(type);
        writer_.SetFileMode(mode);
        const TRunResult result = watcher_.Run(writer_);
        writer_.SetInput(nullptr);
        return result;
    }

    fs::path dir_, path_;
    TRunWatcher watcher_;
    TWaveOut writer_;
};

TEST_F(WaveOut, PcmHeaderFieldByField) {
    const auto pcm = StereoPcm(10001);
    TMemoryInput input(pcm);
    input.maxChunk = 3000;  // several reads of odd length
    ASSERT_TRUE(Rip(input).done);

    const TBytes file = ReadAll(path_);
    ASSERT_EQ(file.size(), pcm.size() + 44);
    EXPECT_EQ(Tag(file, 0), "RIFF");
    EXPECT_EQ(U32(file, 4), pcm.size() + 36);
    EXPECT_EQ(Tag(file, 8), "WAVE");
    EXPECT_EQ(Tag(file, 12), "fmt ");
    EXPECT_EQ(U32(file, 16), 16u);
    EXPECT_EQ(U16(file, 20), 1u);
    EXPECT_EQ(U16(file, 22), 2u);
    EXPECT_EQ(U32(file, 24), 44100u);
    EXPECT_EQ(U32(file, 28), 176400u);
    EXPECT_EQ(U16(file, 32), 4u);
    EXPECT_EQ(U16(file, 34), 16u);
    EXPECT_EQ(Tag(file, 36), "data");
    EXPECT_EQ(U32(file, 40), pcm.size());
    EXPECT_EQ(std::memcmp(pcm.data(), file.data() + 44, pcm.size()), 0);
    EXPECT_EQ(input.flushCount, 1);
}

TEST_F(WaveOut, AdpcmHeaderFieldByField) {
    const int32_t frames = 1200;  // three blocks of 505, the last one partial
    TMemoryInput input(StereoPcm(frames));
    ASSERT_TRUE(Rip(input, wtDVIADPCM).done);

    const TBytes file = ReadAll(path_);
    ASSERT_EQ(file.size(), 60u + 3 * 512);
    EXPECT_EQ(Tag(file, 0), "RIFF");
    EXPECT_EQ(U32(file, 4), 3u * 512 + 52);
    EXPECT_EQ(Tag(file, 8), "WAVE");
    EXPECT_EQ(Tag(file, 12), "fmt ");
    EXPECT_EQ(U32(file, 16), 20u);
    EXPECT_EQ(U16(file, 20), 0x11u);
    EXPECT_EQ(U16(file, 22), 2u);
    EXPECT_EQ(U32(file, 24), 44100u);
    EXPECT_EQ(U32(file, 28), 87u * 512);  // (44100 div 505) * 512, not 44100 * 512 / 505
    EXPECT_EQ(U16(file, 32), 512u);
    EXPECT_EQ(U16(file, 34), 4u);
    EXPECT_EQ(U16(file, 36), 2u);
    EXPECT_EQ(U16(file, 38), 505u);
    EXPECT_EQ(Tag(file, 40), "fact");
    EXPECT_EQ(U32(file, 44), 4u);
    EXPECT_EQ(U32(file, 48), static_cast<uint32_t>(frames));
    EXPECT_EQ(Tag(file, 52), "data");
    EXPECT_EQ(U32(file, 56), 3u * 512);
}

TEST_F(WaveOut, EmptyInputGivesHeaderOnly) {
    TMemoryInput input;
    ASSERT_TRUE(Rip(input).done);
    const TBytes file = ReadAll(path_);
    ASSERT_EQ(file.size(), 44u);
    EXPECT_EQ(U32(file, 4), 36u);
    EXPECT_EQ(U32(file, 40), 0u);
}

TEST_F(WaveOut, UnknownSizeIsWrittenProvisionallyAndFixedByFinish) {
    struct TCase {
        TWavType type;
        std::size_t dataSizeAt;
        uint32_t provisionalData, provisionalRiff;
    };
    const auto pcm = StereoPcm(1200);
    for (const TCase c : {TCase{wtPCM, 40, 0xFFFFFFFFu, 35}, TCase{wtDVIADPCM, 56, 0, 52}}) {
        TMemoryInput input(pcm);
        input.unknownSize = true;
        TSteppedWaveOut stepped;
        stepped.SetInput(&input);
        stepped.FileName = path_.string();
        stepped.SetWavType(c.type);
        stepped.Prepare();
        const TBytes provisional = ReadAll(path_);
        EXPECT_EQ(U32(provisional, c.dataSizeAt), c.provisionalData) << c.type;
        EXPECT_EQ(U32(provisional, 4), c.provisionalRiff) << c.type;
        if (c.type == wtDVIADPCM) {
            EXPECT_EQ(U32(provisional, 48), 0u);
        }
        stepped.Finish();
        stepped.SetInput(nullptr);

        ASSERT_TRUE(Rip(input, c.type).done);
        const TBytes file = ReadAll(path_);
        EXPECT_EQ(U32(file, 4), file.size() - 8) << c.type;
        EXPECT_EQ(U32(file, c.dataSizeAt), file.size() - c.dataSizeAt - 4) << c.type;
        if (c.type == wtDVIADPCM) {
            EXPECT_EQ(U32(file, 48), 3u * 505);  // whole blocks, silence included
        }
    }
}

// A run that ends before the input's announced Size (a stop, a short input, a
// failed read) must not leave a header that promises the missing audio.
TEST_F(WaveOut, HeaderTellsTheTruthWhenTheRunEndsEarly) {
    enum class TEnding { Stop, ShortInput, ReadFailure };
    struct TCase {
        TEnding ending;
        TWavType type;
    };
    const auto pcm = StereoPcm(40000);
    for (const TCase c : {TCase{TEnding::Stop, wtPCM}, TCase{TEnding::Stop, wtDVIADPCM},
                          TCase{TEnding::ShortInput, wtPCM}, TCase{TEnding::ShortInput, wtDVIADPCM},
                          TCase{TEnding::ReadFailure, wtPCM}, TCase{TEnding::ReadFailure, wtDVIADPCM}}) {
        const int label = static_cast<int>(c.ending) * 10 + c.type;
        TScriptedInput input(pcm);
        if (c.ending == TEnding::ShortInput) input.announcedSize = static_cast<int32_t>(pcm.size()) + 4000;
        if (c.ending == TEnding::ReadFailure) input.failAtRead = 5;
        if (c.ending == TEnding::Stop)
            input.onRead = [this](int read) {
                if (read == 4) writer_.Stop();
            };
        const TRunResult result = Rip(input, c.type);
        if (c.ending == TEnding::ReadFailure) {
            EXPECT_EQ(result.error, std::optional<std::string>("read failed")) << label;
        } else {
            EXPECT_TRUE(result.done) << label;
        }
        EXPECT_EQ(input.flushCount, 1) << label;

        const TBytes file = ReadAll(path_);
        EXPECT_EQ(U32(file, 4), file.size() - 8) << label;
        if (c.type == wtPCM) {
            EXPECT_EQ(U32(file, 40), file.size() - 44) << label;
            if (c.ending == TEnding::ShortInput) {
                EXPECT_EQ(U32(file, 40), pcm.size()) << label;
            } else {
                EXPECT_LT(U32(file, 40), pcm.size()) << label;
            }
        } else {
            const uint32_t blocks = (file.size() - 60) / 512;
            EXPECT_EQ(U32(file, 56), blocks * 512) << label;
            const uint32_t delivered = c.ending == TEnding::ShortInput ? 40000 : blocks * 505;
            EXPECT_EQ(U32(file, 48), delivered) << label;
        }
    }
}

TEST_F(WaveOut, AdpcmBlockCount) {
    struct TCase {
        int32_t frames;
        bool unknownSize;
        uint32_t blocks;
    };
    // One minute of CD audio ends with a block of 305 frames of sound; 1010
    // frames end on a block boundary and give no extra block.
    for (const TCase c : {TCase{60 * 44100, false, 5240}, TCase{1010, false, 2}, TCase{1010, true, 2},
                          TCase{1011, false, 3}, TCase{1, false, 1}}) {
        TMemoryInput input(std::vector<char>(static_cast<std::size_t>(c.frames) * 4, 1));
        input.unknownSize = c.unknownSize;
        ASSERT_TRUE(Rip(input, wtDVIADPCM).done);
        const TBytes file = ReadAll(path_);
        EXPECT_EQ(file.size(), 60 + c.blocks * 512) << c.frames;
        EXPECT_EQ(U32(file, 56), c.blocks * 512) << c.frames;
        const uint32_t fact = c.unknownSize ? c.blocks * 505 : static_cast<uint32_t>(c.frames);
        EXPECT_EQ(U32(file, 48), fact) << c.frames;
    }
}

TEST_F(WaveOut, PropertySettersRefuseWhatTheyCannotUse) {
    TWaveOut writer;
    writer.SetWavType(wtDVIADPCM);
    for (const TWavType refused : {wtMSADPCM, wtACM, wtUnsupported}) writer.SetWavType(refused);
    EXPECT_EQ(writer.WavType(), wtDVIADPCM);
    writer.SetBlockSize(256);
    for (const uint16_t refused : {uint16_t{510}, uint16_t{0}, uint16_t{3}}) writer.SetBlockSize(refused);
    EXPECT_EQ(writer.BlockSize(), 256);
}

TEST_F(WaveOut, PropertiesAreLockedWhileBusy) {
    TScriptedInput input(StereoPcm(2000));
    input.onRead = [this](int read) {
        if (read != 1) return;
        writer_.SetWavType(wtDVIADPCM);
        writer_.SetBlockSize(1024);
    };
    ASSERT_TRUE(Rip(input).done);
    EXPECT_EQ(writer_.WavType(), wtPCM);
    EXPECT_EQ(writer_.BlockSize(), 512);
}

TEST_F(WaveOut, PrepareRefusals) {
    struct TCase {
        const char* name;
        std::string fileName;
        int32_t channels, bits;
        uint16_t blockSize;
        const char* message;
        bool initialised;
    };
    const std::string path = path_.string();
    for (const TCase& c : {
             TCase{"no name", "", 2, 16, 512, "File name is not assigned.", false},
             TCase{"8 bit", path, 2, 8, 512, "Cannot encode 8 bit sound into ADPCM.", true},
             TCase{"24 bit", path, 2, 24, 512, "Cannot encode 8 bit sound into ADPCM.", true},
             TCase{"3 channels", path, 3, 16, 512, "", true},
             TCase{"stereo block of 12", path, 2, 16, 12, "", true},
             TCase{"missing folder", (dir_ / "missing" / "x.wav").string(), 2, 16, 512, "", false},
         }) {
        TMemoryInput input(std::vector<char>(4096), c.channels, c.bits);
        TRunWatcher watcher;
        TWaveOut writer;
        watcher.Bind(writer);
        writer.SetInput(&input);
        writer.FileName = c.fileName;
        writer.SetWavType(wtDVIADPCM);
        writer.SetBlockSize(c.blockSize);
        const TRunResult result = watcher.Run(writer);
        ASSERT_TRUE(result.error) << c.name;
        if (*c.message) {
            EXPECT_EQ(*result.error, c.message) << c.name;
        }
        EXPECT_EQ(input.initCount, c.initialised ? 1 : 0) << c.name;
        EXPECT_EQ(input.flushCount, input.initCount) << c.name;
        EXPECT_FALSE(input.Busy()) << c.name;
        if (c.initialised) {
            EXPECT_EQ(fs::file_size(path_), 0u) << c.name;  // created, left empty
        }
        writer.SetInput(nullptr);
    }
}

// --- Appending -------------------------------------------------------------

TEST_F(WaveOut, AppendToPcmOfTheSameFormat) {
    const auto first = StereoPcm(3000);
    const auto second = StereoPcm(777);
    TMemoryInput one(first), two(second);
    ASSERT_TRUE(Rip(one).done);
    ASSERT_TRUE(Rip(two, wtPCM, foAppend).done);

    const TBytes file = ReadAll(path_);
    ASSERT_EQ(file.size(), 44 + first.size() + second.size());
    EXPECT_EQ(U32(file, 4), file.size() - 8);
    EXPECT_EQ(U32(file, 40), first.size() + second.size());
    EXPECT_EQ(std::memcmp(second.data(), file.data() + 44 + first.size(), second.size()), 0);
}

TEST_F(WaveOut, AppendWithoutFileOrToEmptyFileWritesFreshHeader) {
    const auto pcm = StereoPcm(100);
    for (const bool emptyFileExists : {false, true}) {
        fs::remove(path_);
        if (emptyFileExists) WriteAll(path_, {});
        TMemoryInput input(pcm);
        ASSERT_TRUE(Rip(input, wtPCM, foAppend).done);
        const TBytes file = ReadAll(path_);
        EXPECT_EQ(file.size(), 44 + pcm.size());
        EXPECT_EQ(Tag(file, 0), "RIFF");
    }
}

TEST_F(WaveOut, AppendInDifferentFormatIsRefusedAndLeavesFileUnchanged) {
    struct TCase {
        int32_t channels, bits, rate;
    };
    TMemoryInput original(StereoPcm(500));
    ASSERT_TRUE(Rip(original).done);
    const TBytes before = ReadAll(path_);
    for (const TCase c : {TCase{1, 16, 44100}, TCase{2, 8, 44100}, TCase{2, 16, 48000}}) {
        TMemoryInput input(std::vector<char>(400), c.channels, c.bits, c.rate);
        const TRunResult result = Rip(input, wtPCM, foAppend);
        EXPECT_EQ(result.error, std::optional<std::string>("Cannot append data in different audio format."));
        EXPECT_EQ(input.flushCount, 1);
        EXPECT_EQ(ReadAll(path_), before);
    }
}

TEST_F(WaveOut, AppendContinuesAdpcmWithTheFilesBlockAlignAndStepIndexes) {
    writer_.SetBlockSize(256);  // 249 frames per stereo block
    TMemoryInput one(StereoPcm(5 * 249));  // whole blocks: no trailing silence resets the step index
    ASSERT_TRUE(Rip(one, wtDVIADPCM).done);
    const std::size_t firstLength = ReadAll(path_).size();
    ASSERT_EQ(firstLength, 60u + 5 * 256);

    writer_.SetBlockSize(512);
    writer_.SetWavType(wtPCM);
    TMemoryInput two(StereoPcm(300));
    ASSERT_TRUE(Rip(two, wtPCM, foAppend).done);
    EXPECT_EQ(writer_.WavType(), wtDVIADPCM);
    EXPECT_EQ(writer_.BlockSize(), 256);

    const TBytes file = ReadAll(path_);
    ASSERT_EQ(file.size(), firstLength + 2 * 256);
    EXPECT_EQ(U32(file, 4), file.size() - 8);
    EXPECT_EQ(U32(file, 56), 7u * 256);
    EXPECT_EQ(U32(file, 48), 7u * 249);
    // The first appended block starts where the last block of the first run left
    // the step index, not at 0.
    std::array<TImaAdpcmChannel, 2> states{};
    const auto pcm = StereoPcm(5 * 249);
    std::vector<int16_t> frames(2 * 249);
    std::vector<uint8_t> block(256);
    for (int b = 0; b < 5; ++b) {
        std::memcpy(frames.data(), pcm.data() + b * 249 * 4, frames.size() * 2);
        ImaEncodeBlock(frames, 2, block, states);
    }
    ASSERT_NE(states[0].StepIndex, 0);
    EXPECT_EQ(file[firstLength + 2], states[0].StepIndex);
    EXPECT_EQ(file[firstLength + 6], states[1].StepIndex);
}

// Builds a WAV file from chunks: tag, then content (the size is added).
TBytes RiffFile(const std::vector<std::pair<std::string, TBytes>>& chunks, const std::string& riff = "RIFF",
                const std::string& wave = "WAVE") {
    TBytes body(wave.begin(), wave.end());
    for (const auto& [tag, content] : chunks) {
        body.insert(body.end(), tag.begin(), tag.end());
        const auto size = static_cast<uint32_t>(content.size());
        for (int i = 0; i < 4; ++i) body.push_back(static_cast<uint8_t>(size >> (8 * i)));
        body.insert(body.end(), content.begin(), content.end());
    }
    TBytes file(riff.begin(), riff.end());
    const auto size = static_cast<uint32_t>(body.size());
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(size >> (8 * i)));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

TBytes Fmt(uint16_t tag, uint16_t blockAlign, uint16_t bits) {
    // Stereo, 44100 Hz; IMA ADPCM adds its extra bytes (2, then 505 samples per block).
    TBytes fmt(tag == 1 ? 16 : 20, 0);
    const uint8_t fields[] = {static_cast<uint8_t>(tag), static_cast<uint8_t>(tag >> 8), 2, 0, 0x44, 0xAC};
    std::copy(std::begin(fields), std::end(fields), fmt.begin());
    fmt[12] = static_cast<uint8_t>(blockAlign);
    fmt[13] = static_cast<uint8_t>(blockAlign >> 8);
    fmt[14] = static_cast<uint8_t>(bits);
    if (tag != 1) {
        fmt[16] = 2;
        fmt[18] = 0xF9;
        fmt[19] = 0x01;
    }
    return fmt;
}

TEST_F(WaveOut, AppendScanAcceptsOtherChunksAndAnyLetterCase) {
    const TBytes audio(400, 7);
    const TBytes list(100, 'x');
    struct TCase {
        const char* name;
        TBytes file;
    };
    for (const TCase& c : {
             TCase{"lower case", RiffFile({{"fmt ", Fmt(1, 4, 16)}, {"data", audio}}, "riff", "wave")},
             TCase{"upper case", RiffFile({{"FMT ", Fmt(1, 4, 16)}, {"LIST", list}, {"DATA", audio}})},
             TCase{"chunk before fmt", RiffFile({{"JUNK", list}, {"fmt ", Fmt(1, 4, 16)}, {"data", audio}})},
         }) {
        WriteAll(path_, c.file);
        TMemoryInput input(std::vector<char>(1000, 3));
        ASSERT_TRUE(Rip(input, wtPCM, foAppend).done) << c.name;
        const TBytes file = ReadAll(path_);
        EXPECT_EQ(file.size(), c.file.size() + 1000) << c.name;
        EXPECT_EQ(U32(file, file.size() - 1000 - 400 - 4), 1400u) << c.name;
        EXPECT_EQ(U32(file, 4), file.size() - 8) << c.name;
    }
}

TEST_F(WaveOut, AppendScanRefusesFilesItCannotContinue) {
    const TBytes audio(400, 7);
    struct TCase {
        const char* name;
        TBytes file;
    };
    const TBytes text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'};
    for (const TCase& c : {
             TCase{"MS ADPCM", RiffFile({{"fmt ", Fmt(2, 512, 4)}, {"data", audio}})},
             TCase{"not RIFF", text},
             TCase{"IMA ADPCM without fact", RiffFile({{"fmt ", Fmt(0x11, 512, 4)}, {"data", audio}})},
             TCase{"IMA ADPCM with fact after data",
                   RiffFile({{"fmt ", Fmt(0x11, 512, 4)}, {"data", audio}, {"fact", {0, 0, 0, 0}}})},
             TCase{"data beyond the scan limit",
                   RiffFile({{"fmt ", Fmt(1, 4, 16)}, {"LIST", TBytes(4100, 'x')}, {"data", audio}})},
             TCase{"no data chunk", RiffFile({{"fmt ", Fmt(1, 4, 16)}})},
             TCase{"chunk after data", RiffFile({{"fmt ", Fmt(1, 4, 16)}, {"data", audio}, {"LIST", TBytes(8)}})},
         }) {
        WriteAll(path_, c.file);
        TMemoryInput input(std::vector<char>(1000, 3));
        const TRunResult result = Rip(input, wtPCM, foAppend);
        EXPECT_EQ(result.error, std::optional<std::string>("Cannot append data to this .wav file.")) << c.name;
        EXPECT_EQ(input.flushCount, 1) << c.name;
        EXPECT_EQ(ReadAll(path_), c.file) << c.name;
    }
}

TEST_F(WaveOut, AFailedAppendScanStillTakesTheBlockAlignOfTheFmtItRead) {
    const TBytes audio(400, 7);
    struct TCase {
        const char* name;
        TBytes file;
        uint16_t blockSize;
    };
    for (const TCase& c : {
             TCase{"IMA ADPCM without fact", RiffFile({{"fmt ", Fmt(0x11, 1024, 4)}, {"data", audio}}), 1024},
             TCase{"PCM without data", RiffFile({{"fmt ", Fmt(1, 4, 16)}}), 4},
             TCase{"MS ADPCM, whose fmt is not taken", RiffFile({{"fmt ", Fmt(2, 256, 4)}, {"data", audio}}), 512},
         }) {
        writer_.SetBlockSize(512);
        WriteAll(path_, c.file);
        TMemoryInput input(std::vector<char>(1000, 3));
        EXPECT_TRUE(Rip(input, wtPCM, foAppend).error) << c.name;
        EXPECT_EQ(writer_.BlockSize(), c.blockSize) << c.name;
    }
}

// --- Failures of the file system --------------------------------------------

TEST_F(WaveOut, FullDiskEndsTheRunWithTheSystemsError) {
    const TSmallTmpfs disk(dir_ / "small", 64 * 1024);
    if (!disk.Mounted()) GTEST_SKIP() << "mounting a small tmpfs needs root";
    for (const TWavType type : {wtPCM, wtDVIADPCM}) {
        path_ = dir_ / "small" / "full.wav";
        TMemoryInput input(StereoPcm(200000));
        const TRunResult result = Rip(input, type);
        EXPECT_FALSE(result.done) << type;
        ASSERT_TRUE(result.error) << type;
        EXPECT_NE(result.error->find("No space left on device"), std::string::npos) << *result.error;
        EXPECT_NE(result.error->find("full.wav"), std::string::npos) << *result.error;
        EXPECT_EQ(input.flushCount, 1) << type;
        fs::remove(path_);
    }
}

// --- FFmpeg decodes what we write -----------------------------------------------

std::vector<int16_t> DecodeWavWithFfmpeg(const fs::path& wav, const fs::path& raw) {
    const std::string command = "ffmpeg -v error -y -i '" + wav.string() + "' -f s16le -acodec pcm_s16le '" +
                                raw.string() + "'";
    if (std::system(command.c_str()) != 0) return {};
    const TBytes bytes = ReadAll(raw);
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

double SignalToNoiseDb(const std::vector<int16_t>& reference, const std::vector<int16_t>& decoded) {
    double signal = 0, noise = 0;
    for (std::size_t i = 0; i < reference.size(); ++i) {
        signal += double(reference[i]) * reference[i];
        noise += (double(reference[i]) - decoded[i]) * (double(reference[i]) - decoded[i]);
    }
    return 10 * std::log10(signal / std::max(noise, 1.0));
}

TEST_F(WaveOut, FfmpegDecodesOurAdpcm) {
    if (std::system("ffmpeg -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg is not installed";
    struct TCase {
        int32_t channels;
        uint16_t blockSize;
    };
    const auto stereo = StereoPcm(44100);
    for (const TCase c : {TCase{2, 512}, TCase{1, 512}, TCase{2, 2048}, TCase{1, 36}}) {
        // Mono takes the left channel of the stereo signal.
        std::vector<char> pcm;
        for (std::size_t i = 0; i < stereo.size(); i += 4) pcm.insert(pcm.end(), &stereo[i], &stereo[i + 2 * c.channels]);
        std::vector<int16_t> reference(pcm.size() / 2);
        std::memcpy(reference.data(), pcm.data(), pcm.size());

        TMemoryInput input(pcm, c.channels);
        writer_.SetBlockSize(c.blockSize);
        ASSERT_TRUE(Rip(input, wtDVIADPCM).done);
        const auto decoded = DecodeWavWithFfmpeg(path_, dir_ / "decoded.raw");
        const std::string label = std::to_string(c.channels) + "ch/" + std::to_string(c.blockSize);
        ASSERT_GE(decoded.size(), reference.size()) << label;
        EXPECT_GT(SignalToNoiseDb(reference, decoded), 25.0) << label;
        // Every block restarts from its stored first sample.
        const int32_t frames = ImaSamplesPerBlock(c.channels, c.blockSize);
        for (std::size_t f = 0; f * c.channels < reference.size(); f += frames)
            EXPECT_EQ(decoded[f * c.channels], reference[f * c.channels]) << label << " frame " << f;
    }
}

}  // namespace
