// The database's answer format, on the layouts of real answers published
// with other rippers' tests and on damaged ones.
#include <gtest/gtest.h>

#include "DbarFixture.h"
#include "verify/DbarParser.h"

namespace {

using namespace verify;

// The ids the two published answers belong to; ParseDbar is always given the id it must find, so
// each parse below is checked against one of these.
const AccurateRipDiscId Whipper{2, 0x0000f21c, 0x00027ef8, 0x05021002};
const AccurateRipDiscId Arver1{1, 0x000441fd, 0x000883fb, 0x020e8801};

// The two-track answer from whipper's tests, as decoded by hand and by whipper.
std::vector<DbarChunk> WhipperChunks() {
    // Confidence is the first value of each track, as the confidence tests below read it back; the
    // second chunk's tracks carry a zero last value.
    return {{Whipper, {{12, 0x284fc705, 0x3b97f8a4}, {20, 0x9cc1f32e, 0xdc5500de}}},
            {Whipper, {{7, 0xdc77f9ab, 0}, {7, 0xdd97d2c3, 0}}}};
}

// Returns the message of the DbarError that ParseDbar throws; if nothing is thrown it records a
// failure and returns an empty string.
std::string ExpectDbarError(std::string_view data, const AccurateRipDiscId& id) {
    try {
        ParseDbar(data, id);
    } catch (const DbarError& error) {
        return error.what();
    }
    ADD_FAILURE() << "no error";
    return {};
}

}  // namespace

TEST(DbarParser, ReadsEveryChunkOfRealAnswerLayouts) {
    // The fixture builder writes the bytes of the real files.
    const std::string whipper = fixture::Dbar(WhipperChunks());
    // Two chunks of 31 bytes: with the ARver chunks of 22 bytes for one track, that is a 13-byte
    // header and 9 bytes per track (13 + 2 × 9 = 31).
    ASSERT_EQ(whipper.size(), 62u);
    // The first 40 bytes cover the whole first chunk and the second chunk's header, which repeats
    // the first one's disc id.
    EXPECT_EQ(whipper.substr(0, 40), fixture::FromHex("02 1c f2 00 00 f8 7e 02 00 02 10 02 05 0c 05 c7 4f 28 a4 f8 "
                                                      "97 3b 14 2e f3 c1 9c de 00 55 dc 02 1c f2 00 00 f8 7e 02 00"));
    const std::vector<DbarChunk> chunks = ParseDbar(whipper, Whipper);
    ASSERT_EQ(chunks.size(), 2u);
    for (std::size_t c = 0; c < 2; ++c) {
        ASSERT_EQ(chunks[c].tracks.size(), 2u);
        EXPECT_EQ(chunks[c].id, Whipper);
        for (std::size_t t = 0; t < 2; ++t) {
            EXPECT_EQ(chunks[c].tracks[t].confidence, WhipperChunks()[c].tracks[t].confidence);
            EXPECT_EQ(chunks[c].tracks[t].checksum, WhipperChunks()[c].tracks[t].checksum);
            EXPECT_EQ(chunks[c].tracks[t].frame450, WhipperChunks()[c].tracks[t].frame450);
        }
    }

    // ARver's one-track answer: 2 chunks of 22 bytes, read from its bytes.
    const std::string arver = fixture::FromHex("01 fd 41 04 00 fb 83 08 00 01 88 0e 02 07 1e 54 16 27 6b ca d5 07 "
                                               "01 fd 41 04 00 fb 83 08 00 01 88 0e 02 06 86 54 34 80 00 00 00 00");
    const std::vector<DbarChunk> arverChunks = ParseDbar(arver, Arver1);
    ASSERT_EQ(arverChunks.size(), 2u);
    EXPECT_EQ(arverChunks[0].tracks[0].confidence, 7);
    EXPECT_EQ(arverChunks[0].tracks[0].checksum, 0x2716541eu);
    EXPECT_EQ(arverChunks[0].tracks[0].frame450, 0x07d5ca6bu);
    EXPECT_EQ(arverChunks[1].tracks[0].confidence, 6);
    EXPECT_EQ(arverChunks[1].tracks[0].checksum, 0x80345486u);
    EXPECT_EQ(arverChunks[1].tracks[0].frame450, 0u);

    // Confidences up to 255 are unsigned bytes.
    const std::vector<DbarChunk> high = {{Arver1, {{200, 1, 2}}}, {Arver1, {{255, 3, 4}}}};
    // 255 must come back as 255, so a confidence byte read as signed would fail here.
    EXPECT_EQ(ParseDbar(fixture::Dbar(high), Arver1)[1].tracks[0].confidence, 255);
}

TEST(DbarParser, DamagedOrForeignAnswersAreErrors) {
    const std::string whipper = fixture::Dbar(WhipperChunks());
    struct Case {
        const char* name;
        std::string data;
        const char* message;
    };
    std::string otherDisc = whipper;
    // Chunks are 31 bytes, so the second one starts at byte 31; one flipped bit in its header
    // leaves the first chunk valid and the second naming another disc.
    otherDisc[31 + 5] ^= 1;  // the second chunk's id2
    std::string zeroTracks = whipper;
    // Byte 31 opens the second chunk; zeroing it gives that chunk no tracks.
    zeroTracks[31] = 0;
    // A single byte after the last chunk must count as a cut chunk, and a one-track chunk with
    // Arver1's id must be refused against Whipper's two-track id.
    const Case cases[] = {
        {"empty", "", "empty"},
        {"cut inside the second chunk", whipper.substr(0, 61), "truncated"},
        {"cut inside the first header", whipper.substr(0, 7), "truncated"},
        {"trailing byte", whipper + '\x02', "truncated"},
        {"another disc", otherDisc, "another disc"},
        {"track count of another disc", fixture::Dbar({{Arver1, {{1, 2, 3}}}}), "another disc"},
        {"chunk without tracks", zeroTracks, "no tracks"},
        {"an HTML page", "<html><body>Not here</body></html>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The message need only contain the expected words; the HTML case's empty text matches any
        // message, so it checks only that a DbarError is thrown.
        EXPECT_NE(ExpectDbarError(c.data, Whipper).find(c.message), std::string::npos);
    }
}
