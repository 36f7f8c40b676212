// Disc images read through a simulated drive (a NAME.drive description beside
// the sheet): the drive path's readers (one burst read with C2, paranoia),
// the faults they meet, the read facts the library tallies, and the probe.
#include <gtest/gtest.h>

#include "pipeline/EACSException.h"
#include "support/TestDisc.h"

namespace {

using discimage::TSignal;

// Two tracks of noise, 300 sectors each: sectors 0-299 and 300-599.
const discimage::TDiscLayout kTwoTracks{"", "", {{TSignal::Noise, 300, 0, ""}, {TSignal::Noise, 300, 0, ""}}};
// Track 2 therefore covers sectors 300 to 599.
constexpr int32_t kTrackSectors = 300;

// Builds a drive description: a comment line followed by the given settings.
std::string Drive(const std::string& settings) { return "# test drive\n" + settings + "\n"; }

// The sectors of `track` whose bytes differ between `read` and `expected`.
std::vector<int32_t> DifferingSectors(const std::vector<char>& read, const std::vector<char>& expected,
                                      int32_t firstSector) {
    // A short read counts each of its missing sectors as differing. The results are numbered from
    // firstSector.
    std::vector<int32_t> sectors;
    for (std::size_t at = 0; at < expected.size(); at += discimage::SectorBytes)
        if (at + discimage::SectorBytes > read.size() ||
            !std::equal(expected.begin() + static_cast<std::ptrdiff_t>(at),
                        expected.begin() + static_cast<std::ptrdiff_t>(at) + discimage::SectorBytes,
                        read.begin() + static_cast<std::ptrdiff_t>(at)))
            sectors.push_back(firstSector + static_cast<int32_t>(at / discimage::SectorBytes));
    return sectors;
}

// The facts are reset first, so the tallies describe this one read only.
std::vector<char> ReadTrack(TTestDisc& disc, int32_t track, TCDReadMode mode) {
    disc.Input().SetReadMode(mode);
    disc.Input().ResetReadFacts();
    disc.SelectTracks(track, track);
    return disc.ReadRange();
}

TEST(SimulatedDrive, ACleanDiscReadsBitExactlyAsTheImageOnceASectorInABurst) {
    TTestDisc disc(kTwoTracks, "clean", Drive("speed 24"));
    const std::vector<char> burst = ReadTrack(disc, 2, TCDReadMode::Burst);
    EXPECT_TRUE(burst == disc.TrackBytes(2));
    // Present because the image has a drive description beside it.
    const auto facts = disc.Input().ReadFacts();
    ASSERT_TRUE(facts);
    // In a burst of a clean disc, each of the track's 300 sectors is read once, and nothing is
    // re-read, flagged or failed.
    EXPECT_EQ(facts->SectorReads, kTrackSectors);
    EXPECT_EQ(facts->SectorsRead, kTrackSectors);
    EXPECT_EQ(facts->RereadSectors, 0);
    EXPECT_EQ(facts->C2Sectors, 0);
    EXPECT_EQ(facts->FailedReads, 0);
    // 300 sectors at 24x (1800 a second) after one seek from the drive's rest.
    ASSERT_TRUE(facts->DriveSeconds);
    EXPECT_NEAR(*facts->DriveSeconds, 300.0 / 1800.0 + 0.03 + 0.07 * 300 / 100000.0, 1e-6);

    // Paranoia also reads the clean first track exactly.
    EXPECT_TRUE(ReadTrack(disc, 1, TCDReadMode::Paranoia) == disc.TrackBytes(1));
    const auto paranoia = disc.Input().ReadFacts();
    ASSERT_TRUE(paranoia);
    // Element 0 of the paranoia events is expected to be above zero after a clean read.
    EXPECT_GT(paranoia->ParanoiaEvents[0], 0) << "paranoia's read events are counted";
    EXPECT_EQ(paranoia->LostSectors, 0);
}

TEST(SimulatedDrive, AnImageWithoutADriveHasNoReadFactsAndCannotBeProbed) {
    TTestDisc disc(kTwoTracks, "image");
    // Without a drive description, reads still match the image, but nothing is tallied and there
    // is no drive to probe.
    EXPECT_TRUE(ReadTrack(disc, 1, TCDReadMode::Burst) == disc.TrackBytes(1));
    EXPECT_FALSE(disc.Input().ReadFacts());
    EXPECT_TRUE(disc.Input().SectorReadFacts({0, 10}).empty());
    EXPECT_THROW(disc.Input().ProbeDrive(), EACSException);
}

// A damaged range in track 2 read once in a burst: which sectors come back
// wrong, and which carry C2 flags.
struct TBurstFault {
    // The fault name as written after the damage range in the drive description.
    const char* Kind;
    bool Wrong;      // some sectors of the range come back wrong
    bool FlaggedC2;  // and C2 flags them
};

class SimulatedDriveBurst : public testing::TestWithParam<TBurstFault> {};

TEST_P(SimulatedDriveBurst, ReturnsTheFaultOnlyInTheDamagedRange) {
    const TBurstFault fault = GetParam();
    // The damaged sectors 400 to 419 lie inside track 2.
    TTestDisc disc(kTwoTracks, "burst", Drive(std::string("damage 400-419 ") + fault.Kind));
    const std::vector<char> read = ReadTrack(disc, 2, TCDReadMode::Burst);
    const auto differing = DifferingSectors(read, disc.TrackBytes(2), kTrackSectors);
    EXPECT_EQ(!differing.empty(), fault.Wrong);
    for (int32_t sector : differing) EXPECT_TRUE(sector >= 400 && sector <= 419) << sector;

    // The half-open range [300, 600) gives one entry for each sector of track 2.
    const auto sectors = disc.Input().SectorReadFacts({kTrackSectors, 2 * kTrackSectors});
    ASSERT_EQ(sectors.size(), static_cast<std::size_t>(kTrackSectors));
    std::vector<int32_t> flagged;
    for (int32_t i = 0; i < kTrackSectors; ++i) {
        // A burst reads each sector exactly once, damaged or not.
        EXPECT_EQ(sectors[static_cast<std::size_t>(i)].Reads, 1);
        if (sectors[static_cast<std::size_t>(i)].C2Reads > 0) flagged.push_back(kTrackSectors + i);
    }
    // C2 flags exactly the sectors that came back wrong, when the fault shows in C2.
    EXPECT_EQ(flagged, fault.FlaggedC2 ? differing : std::vector<int32_t>{});
    // The library's C2 tally agrees with the per-sector flags.
    EXPECT_EQ(disc.Input().ReadFacts()->C2Sectors, static_cast<int32_t>(flagged.size()));
}

INSTANTIATE_TEST_SUITE_P(Faults, SimulatedDriveBurst,
                         testing::Values(TBurstFault{"flaky", true, true}, TBurstFault{"flaky-noc2", true, false},
                                         TBurstFault{"wrong", true, false}),
                         [](const auto& info) {
                             std::string name = info.param.Kind;
                             // Test names may hold only letters, digits and underscores, so the
                             // hyphen in flaky-noc2 is dropped.
                             std::erase(name, '-');
                             return name;
                         });

TEST(SimulatedDrive, FaultsRepeatExactlyFromTheSeedAndChangeWithIt) {
    const auto readWith = [](const std::string& seed) {
        // Same damage, different seed: only the seed differs between the readings compared below.
        TTestDisc disc(kTwoTracks, "seeded", Drive("seed " + seed + "\ndamage 350-369 flaky"));
        return ReadTrack(disc, 2, TCDReadMode::Burst);
    };
    const std::vector<char> first = readWith("7");
    // The same seed on a new disc gives identical bytes; another seed gives different ones.
    EXPECT_TRUE(first == readWith("7"));
    EXPECT_FALSE(first == readWith("8"));
}

TEST(SimulatedDrive, ParanoiaRecoversFlakyAndJitteringRangesByRereadingThem) {
    // 370-379 holds sector 375, where the second burst read of track 2 starts.
    for (const char* kind : {"flaky", "flaky-noc2", "jitter"}) {
        SCOPED_TRACE(kind);
        TTestDisc disc(kTwoTracks, "paranoia", Drive(std::string("damage 370-379 ") + kind));
        // Without this, the paranoia check below would prove nothing about recovering from the
        // fault.
        ASSERT_FALSE(ReadTrack(disc, 2, TCDReadMode::Burst) == disc.TrackBytes(2)) << "the fault shows in one read";
        EXPECT_TRUE(ReadTrack(disc, 2, TCDReadMode::Paranoia) == disc.TrackBytes(2));
        const auto sectors = disc.Input().SectorReadFacts({kTrackSectors, 2 * kTrackSectors});
        double readsInside = 0, readsOutside = 0;
        for (int32_t i = 0; i < kTrackSectors; ++i) {
            // True for sectors 370 to 379, the damaged range.
            const bool damaged = kTrackSectors + i >= 370 && kTrackSectors + i <= 379;
            (damaged ? readsInside : readsOutside) += sectors[static_cast<std::size_t>(i)].Reads;
        }
        // Paranoia mends jitter from the overlap of its reads; wrong bytes take re-reads.
        if (std::string(kind) != "jitter") {
            // The damaged sectors are read more often on average than the 290 undamaged ones.
            EXPECT_GT(readsInside / 10, readsOutside / (kTrackSectors - 10)) << "re-reads where the damage is";
        }
        // Paranoia recovered every sector.
        EXPECT_EQ(disc.Input().ReadFacts()->LostSectors, 0);
    }
}

TEST(SimulatedDrive, WrongBytesReadTheSameEveryTimeSoParanoiaCannotSeeThem) {
    TTestDisc disc(kTwoTracks, "wrong", Drive("damage 400-409 wrong"));
    const std::vector<char> read = ReadTrack(disc, 2, TCDReadMode::Paranoia);
    const auto differing = DifferingSectors(read, disc.TrackBytes(2), kTrackSectors);
    // All 10 damaged sectors stay wrong, but paranoia reports none lost, because every read agrees
    // with the others.
    EXPECT_EQ(differing.size(), 10u);
    EXPECT_EQ(disc.Input().ReadFacts()->LostSectors, 0);
    // A burst read returns the same wrong bytes.
    EXPECT_TRUE(read == ReadTrack(disc, 2, TCDReadMode::Burst));
}

TEST(SimulatedDrive, AnUnreadableSectorFailsTheReadThereAndIsTalliedAsLost) {
    for (const TCDReadMode mode : {TCDReadMode::Burst, TCDReadMode::Paranoia}) {
        TTestDisc disc(kTwoTracks, "unreadable", Drive("damage 450-452 unreadable"));
        // Both read modes throw when they reach sector 450.
        EXPECT_THROW(ReadTrack(disc, 2, mode), EACSException);
        // Closes the failed range before the tallies are read.
        disc.Input().Flush();
        const auto facts = disc.Input().ReadFacts();
        EXPECT_GT(facts->FailedReads, 0);
        EXPECT_GE(facts->LostSectors, 1);
        // Twenty entries, for sectors 440 to 459.
        const auto sectors = disc.Input().SectorReadFacts({440, 460});
        for (int32_t i = 0; i < 20; ++i)
            EXPECT_EQ(sectors[static_cast<std::size_t>(i)].Lost, 440 + i == 450) << 440 + i;
        // The first track reads as ever.
        EXPECT_TRUE(ReadTrack(disc, 1, mode) == disc.TrackBytes(1));
    }
}

// A drive's cache, in sectors, and a disc long enough for the probe to measure it.
struct TCacheCase {
    int32_t Cache;
    int32_t DiscSectors;
};

class SimulatedDriveCache : public testing::TestWithParam<TCacheCase> {};

TEST_P(SimulatedDriveCache, HidesARereadUnlessTheReaderDefeatsIt) {
    const TCacheCase c = GetParam();
    const discimage::TDiscLayout longDisc{"", "", {{TSignal::Noise, c.DiscSectors, 0, ""}}};
    // The 20 flaky sectors end 480 sectors before the end of the disc.
    const int32_t flaky = c.DiscSectors - 500;
    const std::string drive = Drive("cache " + std::to_string(c.Cache) + "\ndamage " + std::to_string(flaky) + "-" +
                                    std::to_string(flaky + 19) + " flaky");
    TTestDisc disc(longDisc, "cached", drive);
    disc.Input().SetReadMode(TCDReadMode::Burst);
    // The first read covers 100 sectors before the damage and the damage itself, leaving the
    // damage in the drive's cache.
    disc.Input().SetSectorRange({flaky - 100, flaky + 20});
    const std::vector<char> first = disc.ReadRange();
    disc.Input().SetSectorRange({flaky, flaky + 20});
    const std::vector<char> again = disc.ReadRange();
    // The second read matches the last 20 sectors of the first, so it came from the cache.
    EXPECT_TRUE(std::equal(again.begin(), again.end(), first.end() - static_cast<std::ptrdiff_t>(again.size())))
        << "the re-read came from the cache, wrong bytes and all";
    // The library still counts the 20 sectors as re-read.
    EXPECT_EQ(disc.Input().ReadFacts()->RereadSectors, 20);

    // Paranoia, told the cache by the probe, reads around it.
    TTestDisc probed(longDisc, "probed", drive);
    // The probe measures the cache size given in the description.
    EXPECT_EQ(probed.Input().ProbeDrive().CacheSectors, c.Cache);
    EXPECT_TRUE(ReadTrack(probed, 1, TCDReadMode::Paranoia) == probed.TrackBytes(1));
}

// 2000 sectors: more than paranoia's own model of a cache holds.
INSTANTIATE_TEST_SUITE_P(Caches, SimulatedDriveCache, testing::Values(TCacheCase{1000, 3000}, TCacheCase{2000, 4500}),
                         [](const testing::TestParamInfo<TCacheCase>& info) {
                             // Names the cases Cache1000 and Cache2000.
                             return "Cache" + std::to_string(info.param.Cache);
                         });

struct TProbeCase {
    const char* Settings;
    // Whether the drive reports C2 errors.
    bool C2;
    int32_t Cache;
    // Whether the drive can read past the end of the disc.
    bool Overread;
};

class SimulatedDriveProbe : public testing::TestWithParam<TProbeCase> {};

TEST_P(SimulatedDriveProbe, FindsTheDrivesC2CacheAndOverread) {
    const TProbeCase expected = GetParam();
    // Long enough for a cache of 1200 sectors to be measured.
    const discimage::TDiscLayout disc{"", "", {{TSignal::Noise, 3000, 0, ""}}};
    // Vendor, model and firmware lines come before each case's own settings.
    TTestDisc image(disc, "probe", Drive(std::string("vendor ACME\nmodel CD-9\nfirmware 2.1\n") + expected.Settings));
    const TDriveCapabilities drive = image.Input().ProbeDrive();
    // A simulated drive is named after its image file.
    EXPECT_EQ(drive.Name, "Disc image: probe.cue");
    EXPECT_EQ(drive.Vendor + "|" + drive.Model + "|" + drive.Firmware, "ACME|CD-9|2.1");
    EXPECT_EQ(drive.ReportsC2, expected.C2);
    EXPECT_EQ(drive.CacheSectors, expected.Cache);
    EXPECT_EQ(drive.Overreads, expected.Overread);
    // The probe marks the drive as simulated.
    EXPECT_TRUE(drive.Simulated);
    // The probe's reads take drive time but stay out of the tally.
    EXPECT_EQ(image.Input().ReadFacts()->SectorReads, 0);
    EXPECT_GT(*image.Input().ReadFacts()->DriveSeconds, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Drives, SimulatedDriveProbe,
                         testing::Values(TProbeCase{"", true, 0, true}, TProbeCase{"c2 no\ncache 37", false, 37, true},
                                         TProbeCase{"cache 1200\noverread no", true, 1200, false},
                                         TProbeCase{"cache 1", true, 1, true}));

TEST(SimulatedDrive, ADamagedDescriptionKeepsTheImageFromOpeningAndSaysWhere) {
    TCDRipBinding binding;
    TTempFolder folder;
    discimage::WriteDiscImage(folder.File("bad.cue"), kTwoTracks);
    std::ofstream(folder.File("bad.drive")) << "speed 24\ndamage 10-5 flaky\n";
    TCDIn input(binding, folder.Path());
    // The bad description stops the image from opening; OpenImage returns -1 instead of throwing.
    EXPECT_EQ(input.OpenImage(folder.File("bad.cue")), -1);
    // The error names the description file and the line that failed.
    EXPECT_NE(input.ImageError().find("bad.drive, line 2"), std::string::npos) << input.ImageError();
}

}  // namespace
