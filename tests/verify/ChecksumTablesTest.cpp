// The checksum tables of the verification reference: synthetic tracks whose
// CRC32 and AccurateRip values independent tools computed.
#include <gtest/gtest.h>

#include <cstring>

#include "SyntheticDisc.h"
#include "verify/CopyCrc.h"
#include "verify/RipLog.h"
#include "verify/TrackChecksummer.h"

namespace {

using namespace verify;

struct Row {
    const char* name;
    std::vector<int64_t> sectors;
    std::size_t track;
    int zeroFirst, zeroLast;  // samples silenced at the track's start and end
    uint32_t v1, v2, crc;
    std::optional<uint32_t> crcWithoutNulls;
};

const std::vector<int64_t> Syn3 = {0, 12, 19, 32}, Syn1 = {0, 20}, Syn2L = {0, 460, 470};

const Row Rows[] = {
    {"SYN3-1", Syn3, 1, 0, 0, 0x2D16B9C8, 0x2E04CA94, 0x6315FEF7, 0xE1022B64},
    {"SYN3-2", Syn3, 2, 0, 0, 0x44FE3D9C, 0x4545801A, 0x71299B73, 0x71299B73},
    {"SYN3-3", Syn3, 3, 0, 0, 0x5235B060, 0x526FEB8D, 0x1DBE9E98, 0x1DBE9E98},
    {"SYN1-1", Syn1, 1, 0, 0, 0x7A2E21F4, 0x7BA3E7B6, 0xE0492CA7, 0x6F38524B},
    {"SYN2L-1", Syn2L, 1, 0, 0, 0x2A6C58C8, 0x78AE3B5A, 0x77550FC4, 0xE7D3D882},
    {"SYN2L-2", Syn2L, 2, 0, 0, 0x26AC1D94, 0x26CEF8D2, 0x44AD75F3, 0x44AD75F3},
    // The exclusions at the disc's ends, one sample either side of their edge.
    {"SYN3-3 last 6 zeroed", Syn3, 3, 0, 6, 0x5235B060, 0x526FEB8D, 0xDDD4BF3C, {}},
    {"SYN3-3 last 2940 zeroed", Syn3, 3, 0, 2940, 0x5235B060, 0x526FEB8D, 0x7A0B3168, {}},
    {"SYN3-3 last 2941 zeroed", Syn3, 3, 0, 2941, 0xAACD6E80, 0xAB07A4A8, 0x3FA6DE65, {}},
    {"SYN3-1 first 2939 zeroed", Syn3, 1, 2939, 0, 0x2D16B9C8, 0x2E04CA94, 0xE9A0CD47, {}},
    {"SYN3-1 first 2940 zeroed", Syn3, 1, 2940, 0, 0xB337CDBC, 0xB425D498, 0x901D30F1, {}},
};

// Feeds `bytes` in chunks of `chunk` bytes, as a writer would receive them.
TrackChecksums Checksum(const std::string& bytes, TrackPlace place, std::size_t chunk) {
    TrackChecksummer checksummer(place);
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        const std::size_t size = std::min(chunk, bytes.size() - at);
        checksummer.Add(reinterpret_cast<const uint8_t*>(bytes.data() + at), size);
    }
    return checksummer.Result();
}

}  // namespace

TEST(ChecksumTables, AccurateRipAndCopyCrcOfTheSyntheticTracks) {
    for (const Row& row : Rows) {
        std::vector<uint32_t> words = synthetic::TrackWords(row.sectors, row.track);
        std::fill(words.begin(), words.begin() + row.zeroFirst, 0u);
        std::fill(words.end() - row.zeroLast, words.end(), 0u);
        const std::string bytes = synthetic::Bytes(words);
        const TrackPlace place{row.track == 1, row.track == row.sectors.size() - 1};
        // Whole sectors, odd sizes that split samples, and single bytes.
        for (std::size_t chunk : {std::size_t{75 * 2352}, std::size_t{4093}, std::size_t{1}}) {
            SCOPED_TRACE(std::string(row.name) + ", chunks of " + std::to_string(chunk));
            const TrackChecksums sums = Checksum(bytes, place, chunk);
            EXPECT_EQ(sums.samples, static_cast<int64_t>(words.size()));
            EXPECT_EQ(Hex32(sums.accurateRipV1), Hex32(row.v1));
            EXPECT_EQ(Hex32(sums.accurateRipV2), Hex32(row.v2));
            EXPECT_EQ(Hex32(sums.crc32), Hex32(row.crc));
            if (row.crcWithoutNulls) {
                EXPECT_EQ(Hex32(sums.crc32WithoutNulls), Hex32(*row.crcWithoutNulls));
            }
        }
    }
}

TEST(ChecksumTables, CrcCheckValueAndTheNullSampleRule) {
    CopyCrc check;
    check.Add(reinterpret_cast<const uint8_t*>("123456789"), 9);
    EXPECT_EQ(Hex32(check.Crc()), "CBF43926");

    // Frames (0,0) (1,0) (0,−1) (0x1234,0x5678) (−32768,32767) (0,0) (0,2) (3,0).
    const uint8_t frames[] = {0, 0, 0, 0,    1, 0, 0, 0,    0, 0, 0xff, 0xff, 0x34, 0x12, 0x78, 0x56,
                              0, 0x80, 0xff, 0x7f, 0, 0, 0, 0, 0, 0, 2, 0, 3, 0, 0, 0};
    for (std::size_t split : {std::size_t{0}, std::size_t{5}, std::size_t{17}}) {
        CopyCrc crc;
        crc.Add(frames, split);
        crc.Add(frames + split, sizeof frames - split);
        EXPECT_EQ(Hex32(crc.Crc()), "654881C5");
        // Zero 16-bit samples dropped one by one; dropping only silent frames would give F477CDE7.
        EXPECT_EQ(Hex32(crc.CrcWithoutNulls()), "D3A29EBA") << split;
    }
}

TEST(ChecksumTables, Frame450AndPeak) {
    const std::vector<uint32_t> long1 = synthetic::TrackWords(Syn2L, 1);
    const TrackChecksums sums = Checksum(synthetic::Bytes(long1), {true, false}, 65536);
    ASSERT_TRUE(sums.frame450);
    EXPECT_EQ(Hex32(*sums.frame450), "3F54A194");
    // 7·g and −3·g sweep the whole 16-bit range.
    EXPECT_DOUBLE_EQ(sums.peak, 1.0);

    // A track shorter than 451 sectors has no offset-finding checksum.
    EXPECT_FALSE(Checksum(synthetic::Bytes(synthetic::TrackWords(Syn2L, 2)), {false, true}, 65536).frame450);

    // −16384 is half of full scale; silence is 0.
    const uint8_t half[] = {0, 0, 0x00, 0xC0, 0x00, 0x10, 0, 0};
    EXPECT_NEAR(Checksum(std::string(reinterpret_cast<const char*>(half), 8), {}, 8).peak, 16384 / 32767.0, 1e-12);
    EXPECT_EQ(Checksum(std::string(8, '\0'), {}, 8).peak, 0.0);
}
