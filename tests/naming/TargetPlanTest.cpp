// The queue's targets planned before anything is read: clashes inside the
// queue, and existing files under each policy.
#include <gtest/gtest.h>

#include <fstream>

#include "naming/TargetPlan.h"
#include "support/ExpectMessage.h"
#include "support/TestFolder.h"

namespace {

namespace fs = std::filesystem;

class TargetPlan : public ::testing::Test {
protected:
    fs::path At(const std::string& name) const { return folder_.Path() / name; }
    void Create(const std::string& name) const {
        fs::create_directories(At(name).parent_path());
        std::ofstream(At(name)) << "existing";
    }
    std::vector<TTargetRequest> Queue(const std::vector<std::pair<int32_t, std::string>>& tracks) const {
        std::vector<TTargetRequest> requests;
        for (const auto& [track, name] : tracks) requests.push_back({track, At(name)});
        return requests;
    }

    TTestFolder folder_{"plan"};
};

TEST_F(TargetPlan, TwoTracksForOneFileAreRefusedNamingBoth) {
    Create("Intro.flac");  // the clash is found before any existing file is looked at
    const auto queue = Queue({{1, "Intro.flac"}, {2, "Song.flac"}, {5, "Intro.flac"}});
    try {
        PlanTargets(queue, TExistingFilePolicy::Refuse, TSafeNamePreset::Linux);
        FAIL() << "no clash reported";
    } catch (const ETargetClash& clash) {
        EXPECT_EQ(clash.FirstTrack(), 1);
        EXPECT_EQ(clash.SecondTrack(), 5);
        EXPECT_EQ(std::string(clash.what()), "Tracks 1 and 5 would both be written to " + At("Intro.flac").string() + ".");
    }
}

TEST_F(TargetPlan, PortableNamesClashRegardlessOfCase) {
    const auto queue = Queue({{3, "Album/Intro.flac"}, {4, "ALBUM/intro.flac"}});
    EXPECT_THROW(PlanTargets(queue, TExistingFilePolicy::Overwrite, TSafeNamePreset::Portable), ETargetClash);
    EXPECT_EQ(PlanTargets(queue, TExistingFilePolicy::Overwrite, TSafeNamePreset::Linux).size(), 2u);
}

TEST_F(TargetPlan, AnExistingFileIsHandledByThePolicy) {
    Create("A/One.flac");
    const auto queue = Queue({{1, "A/One.flac"}, {2, "A/Two.flac"}});
    EXPECT_THROW_MESSAGE(PlanTargets(queue, TExistingFilePolicy::Refuse, TSafeNamePreset::Portable), ETargetExists,
                         "Track 1: " + At("A/One.flac").string() + " already exists.");

    const auto skip = PlanTargets(queue, TExistingFilePolicy::Skip, TSafeNamePreset::Portable);
    EXPECT_TRUE(skip[0].Skip);
    EXPECT_FALSE(skip[1].Skip);

    const auto overwrite = PlanTargets(queue, TExistingFilePolicy::Overwrite, TSafeNamePreset::Portable);
    EXPECT_EQ(overwrite[0].Path, At("A/One.flac"));
    EXPECT_TRUE(overwrite[0].Replaces);
    EXPECT_FALSE(overwrite[1].Replaces);

    const auto rename = PlanTargets(queue, TExistingFilePolicy::Rename, TSafeNamePreset::Portable);
    EXPECT_EQ(rename[0].Path, At("A/One (2).flac"));
    EXPECT_EQ(rename[1].Path, At("A/Two.flac"));
}

TEST_F(TargetPlan, ARenamedFileMissesExistingFilesAndTheRestOfTheQueue) {
    Create("Song.flac");
    Create("Song (2).flac");
    const auto queue = Queue({{1, "Song.flac"}, {2, "Song (3).flac"}});
    const auto plan = PlanTargets(queue, TExistingFilePolicy::Rename, TSafeNamePreset::Linux);
    EXPECT_EQ(plan[0].Path, At("Song (4).flac"));
    EXPECT_EQ(plan[1].Path, At("Song (3).flac"));
}

TEST_F(TargetPlan, ANumberedNameStaysWithinTheLimit) {
    std::string stem;
    for (int i = 0; i < 82; ++i) stem += "夜";  // 246 bytes + ".flac" = 251
    const fs::path numbered = NumberedPath(At(stem + ".flac"), 12, 255);
    EXPECT_LE(numbered.filename().string().size(), 255u);
    EXPECT_TRUE(numbered.filename().string().ends_with("夜 (12).flac"));
}

TEST(ExistingFilePolicy, ByName) {
    EXPECT_EQ(ExistingFilePolicyFromName("Rename"), TExistingFilePolicy::Rename);
    EXPECT_EQ(ExistingFilePolicyFromName("replace"), std::nullopt);
}

}  // namespace
