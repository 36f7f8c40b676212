// The catalogue of disc sources: physical drives first, then each readable
// image of the settings file once, by its canonical path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cdrip/DiscCatalogue.h"
#include "inifile/IniFile.h"
#include "support/TestDisc.h"

namespace {

// One track of 75 sectors of tone with no pregap, a valid image the catalogue accepts.
discimage::TDiscLayout OneTrack() { return {"", "", {{discimage::TSignal::Tone, 75, 0, ""}}}; }

class DiscCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        // a.cue and b.cue are readable images. link.cue is a second path to b.cue, and garbage.cue
        // is not a cue sheet.
        discimage::WriteDiscImage(File("a.cue"), OneTrack());
        discimage::WriteDiscImage(File("b.cue"), OneTrack());
        std::filesystem::create_symlink(File("b.cue"), File("link.cue"));
        std::ofstream(File("garbage.cue")) << "no cue sheet\n";
        discimage::WriteDiscImage(File("crowded.cue"), OneTrack());
        // Reopening with trunc replaces the valid sheet with one that lists kMaxDiscTracks + 1
        // tracks. Only the track count makes this image unreadable.
        std::ofstream crowded(File("crowded.cue"), std::ios::trunc);
        crowded << "FILE \"crowded.bin\" BINARY\n";
        for (int track = 1; track <= kMaxDiscTracks + 1; ++track)
            crowded << "  TRACK " << track << " AUDIO\n    INDEX 01 00:00:00\n";
    }

    std::string File(const std::string& name) const { return folder_.File(name); }
    // Resolves the symlink and any "./", which is how the catalogue names images.
    std::string Canonical(const std::string& name) const { return std::filesystem::canonical(File(name)).string(); }

    // Writes Image1, Image2 and so on in list order. A failed ASSERT leaves only this helper, not
    // the test.
    void List(const std::vector<std::string>& names) {
        for (std::size_t i = 0; i < names.size(); ++i)
            ASSERT_TRUE(WriteProfileString(File("cdr.ini"), "Images", "Image" + std::to_string(i + 1), names[i]));
    }

    // The image paths of the catalogue, after its physical drives.
    std::vector<std::string> Images(const TDiscCatalogue& catalogue) const {
        // The number of physical drives depends on the machine, so image positions are found by
        // offset past the drives.
        const auto drives = static_cast<int32_t>(PhysicalDriveDevices().size());
        std::vector<std::string> images;
        for (int32_t number = 0; number < catalogue.Count(); ++number) {
            EXPECT_EQ(catalogue.Source(number).IsImage(), number >= drives) << number;
            if (number >= drives) images.push_back(catalogue.Source(number).Path);
        }
        return images;
    }

    TTempFolder folder_;
};

TEST_F(DiscCatalogueTest, ListsEachReadableImageOnceAfterThePhysicalDrives) {
    // Unreadable, missing and overfull images, an empty entry, and second paths to a and b all
    // appear here; only a and b survive, in first-seen order.
    List({File("garbage.cue"), File("a.cue"), File("missing.cue"), File("crowded.cue"), File("b.cue"),
          folder_.Path() + "./a.cue", File("link.cue"), ""});
    const TDiscCatalogue catalogue(File("cdr.ini"));
    EXPECT_EQ(Images(catalogue), (std::vector<std::string>{Canonical("a.cue"), Canonical("b.cue")}));
}

TEST_F(DiscCatalogueTest, AnImageAddedAgainKeepsItsNumberAndAnUnreadableOneGetsNone) {
    // A settings file that does not exist gives a catalogue of the physical drives only.
    TDiscCatalogue catalogue(File("no-such-settings.ini"));
    const int32_t a = catalogue.AddImage(File("a.cue"));
    EXPECT_EQ(a, catalogue.Count() - 1);
    EXPECT_EQ(catalogue.AddImage(File("b.cue")), a + 1);
    // The symlink resolves to b.cue, so it gets b's number instead of a new one.
    EXPECT_EQ(catalogue.AddImage(File("link.cue")), a + 1);
    EXPECT_EQ(catalogue.AddImage(folder_.Path() + "./a.cue"), a);
    // Unreadable images get -1 and never join the list.
    for (const char* name : {"garbage.cue", "crowded.cue", "missing.cue"})
        EXPECT_EQ(catalogue.AddImage(File(name)), -1) << name;
    EXPECT_EQ(Images(catalogue), (std::vector<std::string>{Canonical("a.cue"), Canonical("b.cue")}));
}

}  // namespace
