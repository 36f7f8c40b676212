// lorvane-cli rip --format ape: the level option reaches the file, and the
// file decodes to the track's audio.
#include <gtest/gtest.h>

#include <filesystem>

#include "CliRun.h"
#include "support/FfmpegPcm.h"

namespace fs = std::filesystem;

namespace {

using discimage::TSignal;

TEST(RipApe, LevelReachesTheFileAndTheAudioSurvives) {
    const discimage::TDiscLayout disc{"", "", {{TSignal::Chords, 120, 0, ""}, {TSignal::Noise, 40, 0, ""}}};
    TCliProgram cli;
    // The program loads the Monkey's Audio library from its own folder.
    fs::copy_file(fs::path(LORVANE_BIN_DIR) / "libMACDll.so", cli.Folder().File("libMACDll.so"));
    const std::string cue = cli.Folder().File("disc.cue");
    discimage::WriteDiscImage(cue, disc);
    const std::string out = cli.Folder().File("out");
    fs::create_directories(out);
    const auto rip = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = {"rip", "--image", cue, "--out", out, "--format", "ape", "--tracks", "1"};
        args.insert(args.end(), extra.begin(), extra.end());
        return cli.Run(args);
    };

    const TCliResult refused = rip({"--ape-level", "5000"});
    EXPECT_EQ(refused.ExitCode, 2);
    EXPECT_NE(refused.Err.find("--ape-level takes 1000, 2000, 3000 or 4000"), std::string::npos) << refused.Err;
    EXPECT_TRUE(fs::is_empty(out));

    for (const char* level : {"", "4000"}) {
        const TCliResult result = level[0] ? rip({"--ape-level", level}) : rip({});
        ASSERT_EQ(result.ExitCode, 0) << result.Err;
        const std::vector<char> file = ReadWholeFile((fs::path(out) / "Track1.ape").string());
        ASSERT_GT(file.size(), 76u);
        const int stored = uint8_t(file[52]) | uint8_t(file[53]) << 8;  // the header's level
        EXPECT_EQ(stored, level[0] ? 4000 : 2000);
        const auto starts = discimage::TrackStartSectors(disc);
        const auto bin = ReadWholeFile(discimage::BinPathFor(cue));
        const std::vector<char> track(bin.begin(), bin.begin() + starts[1] * discimage::SectorBytes);
        EXPECT_EQ(DecodeWithFfmpeg((fs::path(out) / "Track1.ape").string()).pcm, track);
        fs::remove(fs::path(out) / "Track1.ape");
    }
}

}  // namespace
