// The disc-image maker's cue sheet and sector layout.
#include <gtest/gtest.h>

#include "support/TestDisc.h"

namespace {

using discimage::TSignal;

TEST(DiscImage, CueSheetStoresPregapsAsIndexZeroInTheFile) {
    TTempFolder folder;
    // Each track gives its signal, its length in sectors, its pregap in sectors and its title. The
    // quotes in the disc title come out as single quotes in the sheet.
    const discimage::TDiscLayout disc{"Demo \"One\"", "Someone",
                                      {{TSignal::Chords, 100, 0, "First"},
                                       {TSignal::Silence, 80, 75, ""},
                                       {TSignal::Data, 10, 150, ""}}};
    discimage::WriteDiscImage(folder.File("d.cue"), disc);
    const auto cue = ReadWholeFile(folder.File("d.cue"));
    EXPECT_EQ(std::string(cue.begin(), cue.end()),
              "PERFORMER \"Someone\"\n"
              "TITLE \"Demo 'One'\"\n"
              "FILE \"d.bin\" BINARY\n"
              "  TRACK 01 AUDIO\n"
              "    TITLE \"First\"\n"
              "    INDEX 01 00:00:00\n"
              "  TRACK 02 AUDIO\n"
              "    INDEX 00 00:01:25\n"
              "    INDEX 01 00:02:25\n"
              "  TRACK 03 MODE1/2352\n"
              "    INDEX 00 00:03:30\n"
              "    INDEX 01 00:05:30\n");
    // Each pregap lies in the file before its track: 100 + 75 = 175, 175 + 80 + 150 = 405, 405 +
    // 10 = 415, the end.
    EXPECT_EQ(discimage::TrackStartSectors(disc), (std::vector<int32_t>{0, 175, 405, 415}));

    const auto bin = ReadWholeFile(folder.File("d.bin"));
    // 415 sectors of 2352 bytes; the file holds the pregaps as well as the tracks.
    ASSERT_EQ(bin.size(), 415u * 2352);
    // The first data sector: sync pattern, BCD address 00:07:30 (405 + 150), mode 1.
    const char* sector = bin.data() + 405 * 2352;
    EXPECT_EQ(std::vector<char>(sector, sector + 16),
              (std::vector<char>{0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 0x00, 0x07, 0x30, 1}));
    // Content depends only on the position in the track.
    std::vector<char> again(2352);
    // Sector 57 of track 1 is made again on its own, and it must match the same sector in the
    // file.
    discimage::SynthesiseSectors(disc.Tracks[0], 1, 57, 1, 57, again.data());
    EXPECT_TRUE(std::equal(again.begin(), again.end(), bin.begin() + 57 * 2352));
}

}  // namespace
