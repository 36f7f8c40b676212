// The playlist: relative paths from its own folder in track order, one line
// per field, and nothing half-written left behind.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "naming/M3uPlaylist.h"
#include "pipeline/EACSException.h"
#include "support/TestFolder.h"

namespace {

namespace fs = std::filesystem;

TEST(M3uPlaylist, ListsTheFilesRelativeToItsFolderInOrder) {
    TTestFolder folder("m3u");
    const fs::path album = folder.Path() / "Sigur Rós" / "Takk";
    const std::vector<TPlaylistEntry> entries = {
        {album / "CD1" / "01 - Takk.flac", "Sigur Rós - Takk", 114},
        {album / "CD2" / "01 - Glósóli.flac", "Sigur Rós - Glósóli\nwith a line break", 375},
        {album / "Hoppípolla.flac", "Hoppípolla", -1},
    };
    ASSERT_EQ(CommonFolder({entries[0].File, entries[1].File}), album);
    ASSERT_EQ(CommonFolder({entries[0].File, entries[2].File}), album);
    fs::create_directories(album);
    const fs::path playlist = album / "Takk.m3u8";

    WriteM3u8Playlist(playlist, entries);

    std::stringstream text;
    text << std::ifstream(playlist).rdbuf();
    EXPECT_EQ(text.str(),
              "#EXTM3U\n"
              "#EXTINF:114,Sigur Rós - Takk\n"
              "CD1/01 - Takk.flac\n"
              "#EXTINF:375,Sigur Rós - Glósóli with a line break\n"
              "CD2/01 - Glósóli.flac\n"
              "#EXTINF:-1,Hoppípolla\n"
              "Hoppípolla.flac\n");
    EXPECT_FALSE(fs::exists(album / "Takk.m3u8.part"));
}

TEST(M3uPlaylist, AFolderThatCannotBeWrittenIsReported) {
    TTestFolder folder("m3u");
    const fs::path playlist = folder.Path() / "missing" / "list.m3u8";
    EXPECT_THROW(WriteM3u8Playlist(playlist, {{folder.Path() / "a.flac", "a", 1}}), EACSException);
    EXPECT_FALSE(fs::exists(folder.Path() / "missing"));
}

}  // namespace
