// The life of one output file that every writer shares (TACSFileOut), on a
// writer whose "encoder" copies the PCM into the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "support/ExpectMessage.h"
#include "support/MemoryInput.h"
#include "pipeline/RunToEnd.h"
#include "support/TestFolder.h"
#include "support/FileBytes.h"

namespace {

namespace fs = std::filesystem;

std::vector<char> PatternBytes(std::size_t count) {
    std::vector<char> data(count);
    for (std::size_t i = 0; i < count; ++i) data[i] = static_cast<char>(i * 13);
    return data;
}

std::vector<char> ReadFile(const std::string& path) {
    return ReadFileBytes<std::vector<char>>(path);
}

std::size_t OpenDescriptors() {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{}));
}

class TCopyingFileOut : public TACSFileOut {
public:
    ~TCopyingFileOut() override {
        ShutdownWorker();
        ReleaseEncoder();
    }

    bool failStart = false, failFinish = false;
    int starts = 0, finishes = 0, releases = 0;
    bool encoderHeld = false;

protected:
    void StartEncoder() override {
        ++starts;
        encoderHeld = true;
        if (failStart) throw EACSException("cannot start");
    }
    TChunkBuffer ChunkBuffer() override { return {buffer_.data(), 700, TChunkRead::WholeBlock}; }
    void EncodeChunk(int32_t bytes) override { Stream->Write(buffer_.data(), static_cast<std::size_t>(bytes)); }
    void FinishEncoder() override {
        ++finishes;
        if (failFinish) throw EACSException("cannot finish");
    }
    void ReleaseEncoder() noexcept override {
        if (encoderHeld) ++releases;
        encoderHeld = false;
    }

private:
    std::array<char, 700> buffer_{};
};

class FileOut : public ::testing::Test {
protected:
    FileOut() : folder_("lorvane-fileout"), input_(PatternBytes(5000)) {
        writer_.SetInput(&input_);
        writer_.FileName = folder_.PathOf("out.raw");
    }
    ~FileOut() override { writer_.SetInput(nullptr); }

    // Whether another writer could take the file now.
    bool FileFree() {
        try {
            TFileLock probe(writer_.FileName, true);
            return true;
        } catch (const EACSException&) {
            return false;
        }
    }

    TTestFolder folder_;
    TMemoryInput input_;
    TCopyingFileOut writer_;
};

TEST_F(FileOut, ARunHandsEachChunkToItsHookAndFinishesTheFileBeforeDone) {
    input_.maxChunk = 300;  // a block of 700 takes three reads
    std::vector<char> seen;
    std::vector<std::string> order;
    std::mutex mutex;
    writer_.OnPcmChunk = [&](TACSFileOut*, const void* pcm, int32_t bytes) {
        std::lock_guard lock(mutex);
        seen.insert(seen.end(), static_cast<const char*>(pcm), static_cast<const char*>(pcm) + bytes);
        order.push_back("chunk " + std::to_string(bytes));
    };
    bool complete = false, locked = false;
    writer_.OnFileFinished = [&](TACSFileOut* sender) {
        std::lock_guard lock(mutex);
        complete = ReadFile(sender->FileName) == PatternBytes(5000);
        locked = !FileFree();
        order.push_back("finished");
    };
    const TRunOutcome outcome = RunToEnd(writer_);
    ASSERT_TRUE(outcome.done) << outcome.error.value_or("");
    EXPECT_EQ(seen, PatternBytes(5000));
    const std::vector<std::string> expected = {"chunk 700", "chunk 700", "chunk 700", "chunk 700", "chunk 700",
                                               "chunk 700", "chunk 700", "chunk 100", "finished"};
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(complete);
    EXPECT_TRUE(locked);
    EXPECT_TRUE(FileFree());
    EXPECT_EQ(writer_.releases, 1);
    EXPECT_EQ(input_.flushCount, 1);
}

TEST_F(FileOut, FailedPreparesReleaseWhatTheyMade) {
    struct TCase {
        const char* what;
        bool unnamed, failInit, failStart;
        std::string error;
        int inits, starts;
    };
    const TCase cases[] = {
        {"no file name", true, false, false, "File name is not assigned.", 0, 0},
        {"input refuses", false, true, false, "init failed", 1, 0},
        {"encoder refuses", false, false, true, "cannot start", 1, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TMemoryInput input(PatternBytes(100));
        input.failInit = c.failInit;
        TCopyingFileOut writer;
        writer.SetInput(&input);
        writer.FileName = c.unnamed ? "" : folder_.PathOf(std::string(c.what) + ".raw");
        writer.failStart = c.failStart;
        bool finished = false;
        writer.OnFileFinished = [&](TACSFileOut*) { finished = true; };
        const std::size_t descriptors = OpenDescriptors();
        EXPECT_EQ(RunToEnd(writer).error, c.error);
        EXPECT_EQ(OpenDescriptors(), descriptors);  // neither stream nor lock left open
        EXPECT_EQ(input.initCount, c.inits);
        EXPECT_EQ(input.flushCount, c.inits - (c.failInit ? 1 : 0));
        EXPECT_EQ(writer.starts, c.starts);
        EXPECT_FALSE(writer.encoderHeld);
        EXPECT_EQ(writer.finishes, 0);
        EXPECT_FALSE(finished);
        writer.SetInput(nullptr);
    }
}

TEST_F(FileOut, AFailedFinishReleasesEverythingOnceAndReportsItsFailure) {
    writer_.failFinish = true;
    bool finished = false;
    writer_.OnFileFinished = [&](TACSFileOut*) { finished = true; };
    const std::size_t descriptors = OpenDescriptors();
    EXPECT_EQ(RunToEnd(writer_).error, "cannot finish");
    EXPECT_EQ(OpenDescriptors(), descriptors);
    EXPECT_EQ(writer_.finishes, 1);  // the failure's second Finish finds nothing left to do
    EXPECT_EQ(writer_.releases, 1);
    EXPECT_EQ(input_.flushCount, 1);
    EXPECT_FALSE(finished);
    EXPECT_TRUE(FileFree());
}

TEST_F(FileOut, AFailingFinishedHookFailsTheRun) {
    writer_.OnFileFinished = [](TACSFileOut*) { throw EACSException("cannot tag"); };
    EXPECT_EQ(RunToEnd(writer_).error, "cannot tag");
    EXPECT_EQ(input_.flushCount, 1);
    EXPECT_TRUE(FileFree());
}

TEST(FileOutMode, BaseFileOutputOnlyRewrites) {
    TCopyingFileOut output;
    output.SetFileMode(foAppend);
    EXPECT_EQ(output.FileMode(), foRewrite);
}

TEST(FileLock, ASecondLockIsRefusedAndALockedFileIsNotRemoved) {
    const TTestFolder folder("lorvane-filelock");
    const std::string path = folder.PathOf("track.wav.part");
    {
        TFileLock first(path, true);
        EXPECT_TRUE(first.CreatedFile());
        EXPECT_THROW_MESSAGE(TFileLock(path, true), EACSException, path + ": the file is being written by another rip.");
        EXPECT_FALSE(RemoveUnlessLocked(path));
        EXPECT_TRUE(fs::exists(path));
    }
    EXPECT_TRUE(RemoveUnlessLocked(path));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(RemoveUnlessLocked(path));  // nothing to remove

    const std::string missing = folder.PathOf("no-folder/x.wav");
    EXPECT_THROW_MESSAGE(TFileLock(missing, true), EACSException, missing + ": No such file or directory");
    EXPECT_FALSE(TFileLock(missing, false).Held());
}

}  // namespace
