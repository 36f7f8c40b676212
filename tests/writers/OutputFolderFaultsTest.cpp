// Every writer reports an output folder it cannot write in (one that has
// vanished, one that is read-only) through OnThreadException, never OnDone,
// and leaves no file behind.
#include <gtest/gtest.h>

#include <sys/mount.h>


#include "CodecTestSupport.h"
#include "WriterKinds.h"

using namespace codec_test;

namespace {

class OutputFolderFaults : public TCodecTest, public ::testing::WithParamInterface<TWriterKind> {
protected:
    void ExpectRefused(const fs::path& file) {
        std::unique_ptr<TACSFileOut> writer = GetParam().make();
        TMemoryInput input(TonePcm(20000));
        writer->SetInput(&input);
        writer->FileName = file.string();
        const TRunOutcome outcome = RunToEnd(*writer);
        writer->SetInput(nullptr);
        EXPECT_FALSE(outcome.done);
        ASSERT_TRUE(outcome.error.has_value());
        EXPECT_FALSE(outcome.error->empty());
        EXPECT_FALSE(input.Busy());
        EXPECT_FALSE(fs::exists(file));
    }
};

TEST_P(OutputFolderFaults, AVanishedFolderIsReported) {
    const fs::path folder = Path("vanishing");
    fs::create_directories(folder);
    fs::remove(folder);
    ExpectRefused(folder / (std::string("track.") + GetParam().extension));
}

TEST_P(OutputFolderFaults, AReadOnlyFolderIsReported) {
    const TSmallTmpfs readOnly(Path("read-only"), 1 << 20, MS_RDONLY);
    if (!readOnly.Mounted()) GTEST_SKIP() << "mounting a read-only tmpfs needs root";
    ExpectRefused(Path("read-only") / (std::string("track.") + GetParam().extension));
}

INSTANTIATE_TEST_SUITE_P(EveryWriter, OutputFolderFaults, ::testing::ValuesIn(EveryWriter()), WriterKindName);

}  // namespace
