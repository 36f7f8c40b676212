// The MP3 tag byte by byte, as Picard and mutagen read it: one ID3v2.4 tag
// at the front whose TXXX descriptions match Picard's spelling exactly, the
// recording in a UFID frame, and an ID3v1 tag at the end (LAME's, refilled)
// that holds the same fields in Latin-1.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "TaggedFile.h"
#include "tags/TagWriter.h"

using namespace tag_test;

namespace {

using TFrames = std::multimap<std::string, std::string>;

uint32_t SyncSafe(const std::vector<uint8_t>& bytes, std::size_t at) {
    return uint32_t{bytes[at]} << 21 | uint32_t{bytes[at + 1]} << 14 | uint32_t{bytes[at + 2]} << 7 | bytes[at + 3];
}

// The frames of the ID3v2.4 tag at the start of the file, by ID, with their
// raw contents (no unsynchronisation or compression is expected).
TFrames Id3v24Frames(const std::vector<uint8_t>& bytes) {
    TFrames frames;
    EXPECT_GE(bytes.size(), 10u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 3), "ID3");
    EXPECT_EQ(bytes[3], 4) << "ID3v2 major version";
    EXPECT_EQ(bytes[5], 0) << "ID3v2 header flags";
    const std::size_t end = 10 + SyncSafe(bytes, 6);
    for (std::size_t at = 10; at + 10 <= end && bytes[at] != 0;) {
        const std::string id(bytes.begin() + at, bytes.begin() + at + 4);
        const std::size_t size = SyncSafe(bytes, at + 4);
        EXPECT_EQ(bytes[at + 9], 0) << id << " frame format flags";
        frames.emplace(id, std::string(bytes.begin() + at + 10, bytes.begin() + at + 10 + size));
        at += 10 + size;
    }
    return frames;
}

std::vector<std::string> FramesWithId(const TFrames& frames, const std::string& id) {
    std::vector<std::string> found;
    for (auto [at, end] = frames.equal_range(id); at != end; ++at) found.push_back(at->second);
    return found;
}

std::string Utf8UserText(const std::string& description, const std::string& value) {
    return std::string("\x03", 1) + description + std::string(1, '\0') + value;
}

class Mp3Frames : public codec_test::TCodecTest {
protected:
    void SetUp() override {
        TCodecTest::SetUp();
        file_ = Path("track.mp3.part");
        EncodeTone(EveryWriter()[1], file_);
        WriteTags(file_, TTagFormat::Mp3, FullDisc(), FullTrack());
        bytes_ = codec_test::ReadAll(file_);
    }
    fs::path file_;
    std::vector<uint8_t> bytes_;
};

TEST_F(Mp3Frames, MusicBrainzIdentifiersAreTheFramesPicardReads) {
    const TFrames frames = Id3v24Frames(bytes_);
    const std::vector<std::string> expectedUserTexts = {
        Utf8UserText("CATALOGNUMBER", "SM-97-CD"),
        Utf8UserText("BARCODE", "5033197256420"),
        Utf8UserText("MusicBrainz Album Id", "0f6f2e0d-2a2b-4c1c-9e7e-1b6f1d7f4a11"),
        Utf8UserText("MusicBrainz Release Group Id", "1a2b3c4d-0000-4000-8000-000000000001"),
        Utf8UserText("MusicBrainz Album Artist Id", "f6f2326f-6b25-4170-b89d-e235b25508e8"),
        Utf8UserText("MusicBrainz Disc Id", "arIS30RPWowvwNEqsqdDnZzDGhk-"),
        Utf8UserText("MusicBrainz Release Track Id", "a9b8c7d6-2222-4333-8444-555566667777"),
        Utf8UserText("MusicBrainz Artist Id", "87c5dedd-371d-4a53-9f7f-80522fb7f3cb"),
        Utf8UserText("AccurateRipResult", "Accurately ripped (confidence 5) [8C3A21F0]"),
    };
    EXPECT_EQ(FramesWithId(frames, "TXXX"), expectedUserTexts);
    EXPECT_EQ(FramesWithId(frames, "UFID"),
              std::vector<std::string>{std::string("http://musicbrainz.org\0" "7d3a1c2e-1111-4222-8333-944455556666", 59)});
}

TEST_F(Mp3Frames, TextFramesAreUtf8) {
    const TFrames frames = Id3v24Frames(bytes_);
    const std::pair<std::string, std::string> texts[] = {
        {"TIT2", "Ça ira / 夜 — Nacht"}, {"TPE1", "Björk & Jónsi"}, {"TALB", "Ünïcödé Álbum 東京"},
        {"TPE2", "Sigur Rós"},         {"TRCK", "7/12"},          {"TPOS", "2/3"},
        {"TDRC", "2004-05-17"},        {"TCON", "Post-rock"},     {"TSRC", "GBAYE0400123"},
        {"TPUB", "Smekkleysa"},
    };
    for (const auto& [id, text] : texts)
        EXPECT_EQ(FramesWithId(frames, id), std::vector<std::string>{"\x03" + text}) << id;
    EXPECT_EQ(FramesWithId(frames, "TYER").size(), 0u);
    EXPECT_EQ(FramesWithId(frames, "APIC").size(), 0u) << "no cover was given";
}

TEST_F(Mp3Frames, Id3v1HoldsTheSameFieldsInLatin1) {
    ASSERT_GE(bytes_.size(), 128u);
    const std::string v1(bytes_.end() - 128, bytes_.end());
    auto field = [&](std::size_t at, std::size_t size) { return std::string(v1.substr(at, size).c_str()); };
    EXPECT_EQ(v1.substr(0, 3), "TAG");
    EXPECT_EQ(field(3, 30), "\xC7" "a ira / ? ? Nacht");  // 夜 and the dash are not Latin-1
    EXPECT_EQ(field(33, 30), "Bj\xF6rk & J\xF3nsi");
    EXPECT_EQ(field(63, 30), "\xDCn\xEF" "c\xF6" "d\xE9 \xC1lbum ??");
    EXPECT_EQ(field(93, 4), "2004");
    EXPECT_EQ(field(97, 28), "Ripped from the second disc");
    EXPECT_EQ(v1[125], '\0');
    EXPECT_EQ(v1[126], 7) << "track";
    EXPECT_EQ(std::string(bytes_.begin(), bytes_.end()).find("APETAGEX"), std::string::npos);
}

}  // namespace
