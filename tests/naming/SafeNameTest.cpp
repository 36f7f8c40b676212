// Names made safe under each preset: what is replaced, what is dropped, what
// is cut and where, and what is refused.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "naming/SafeName.h"

namespace {

using TMaybe = std::optional<std::string>;

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

struct TSafeNameCase {
    std::string what;
    std::string name;
    TMaybe linux, portable, ascii;
};

TEST(SafeName, EachPresetReplacesDropsAndRefusesWhatItMust) {
    const std::string withNul("a\0b", 3);
    const TSafeNameCase cases[] = {
        {"slash never makes a folder", "AC/DC", "AC_DC", "AC_DC", "AC_DC"},
        {"NUL never cuts a name", withNul, "a_b", "a_b", "a_b"},
        {"Windows' forbidden signs", "What? Why: <yes>|\"no\"*\\", "What? Why: <yes>|\"no\"*\\",
         "What_ Why_ _yes___no___", "What_ Why_ _yes___no___"},
        {"control characters", "Tab\there\x7F", "Tab\there\x7F", "Tab_here_", "Tab_here_"},
        {"reserved device name with extension", "CON.flac", "CON.flac", "CON_.flac", "CON_.flac"},
        {"reserved names in any case", "lpt9", "lpt9", "lpt9_", "lpt9_"},
        {"reserved once trailing dots go", "Aux.", "Aux.", "Aux_", "Aux_"},
        {"only whole device names are reserved", "COM10 CONSOLE", "COM10 CONSOLE", "COM10 CONSOLE", "COM10 CONSOLE"},
        {"trailing dots and spaces", "The End... ", "The End... ", "The End", "The End"},
        {"accents folded for ASCII", "Café Ørsted Straße Łódź Œuvre", "Café Ørsted Straße Łódź Œuvre",
         "Café Ørsted Straße Łódź Œuvre", "Cafe Orsted Strasse Lodz OEuvre"},
        {"typographic punctuation for ASCII", "It’s “live” – part 2", "It’s “live” – part 2",
         "It’s “live” – part 2", "It's 'live' - part 2"},
        {"CJK and emoji have no ASCII stand-in", "夜 🎵!", "夜 🎵!", "夜 🎵!", "_ _!"},
        {"malformed UTF-8", "\xFF" "abc\xC3", "\xFF" "abc\xC3", "_abc_", "_abc_"},
        {"empty", "", std::nullopt, std::nullopt, std::nullopt},
        {"dot", ".", std::nullopt, std::nullopt, std::nullopt},
        {"dot dot", "..", std::nullopt, std::nullopt, std::nullopt},
        {"nothing left after the trailing dots", "...", "...", std::nullopt, std::nullopt},
        {"only spaces", "  ", "  ", std::nullopt, std::nullopt},
    };
    for (const TSafeNameCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SafeName(c.name, TSafeNamePreset::Linux), c.linux);
        EXPECT_EQ(SafeName(c.name, TSafeNamePreset::Portable), c.portable);
        EXPECT_EQ(SafeName(c.name, TSafeNamePreset::Ascii), c.ascii);
    }
}

TEST(SafeName, LongNamesAreCutOnACharacterBoundary) {
    struct Case {
        std::string what;
        std::string name;
        std::size_t maxBytes;
        std::string expected;
    };
    const Case cases[] = {
        {"300 bytes of CJK after one ASCII byte", "a" + Repeat("夜", 100), 255, "a" + Repeat("夜", 84)},
        {"emoji of four bytes", Repeat("🎵", 70), 255, Repeat("🎵", 63)},
        {"room left for an extension", Repeat("é", 200), 250, Repeat("é", 125)},
        {"a cut that ends on a space drops it", Repeat("x", 254) + " .y", 255, Repeat("x", 254)},
        {"exactly at the limit", Repeat("x", 255), 255, Repeat("x", 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SafeName(c.name, TSafeNamePreset::Portable, c.maxBytes), c.expected);
    }
}

TEST(SafeName, PresetsByName) {
    EXPECT_EQ(SafeNamePresetFromName("Portable"), TSafeNamePreset::Portable);
    EXPECT_EQ(SafeNamePresetFromName("linux"), TSafeNamePreset::Linux);
    EXPECT_EQ(SafeNamePresetFromName("ASCII"), TSafeNamePreset::Ascii);
    EXPECT_EQ(SafeNamePresetFromName("windows"), std::nullopt);
}

}  // namespace
