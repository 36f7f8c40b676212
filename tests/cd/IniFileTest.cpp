// The settings-file writer changes one key and leaves every other line alone.
#include <gtest/gtest.h>

#include <fstream>

#include "inifile/IniFile.h"
#include "support/TestDisc.h"

namespace {

std::string Text(const std::string& path) {
    const auto bytes = ReadWholeFile(path);
    return {bytes.begin(), bytes.end()};
}

TEST(IniFile, SetsOneKeyAndKeepsEveryOtherLine) {
    struct Case {
        const char* before;
        const char* section;
        const char* key;
        const char* after;
    };
    for (const Case& c : {
             // a new file
             Case{"", "CD-ROM", "nActive", "[CD-ROM]\nnActive=0\n"},
             // names compare without case; spaces around them do not count
             Case{"; comment\n[cd-rom]\n NACTIVE = 4\nnSpeed=8\n", "CD-ROM", "nActive",
                  "; comment\n[cd-rom]\nnActive=0\nnSpeed=8\n"},
             // a new key goes at the end of its section, before the blank line
             Case{"[CD-ROM]\nnSpeed=8\n\n[Images]\nImage1=a.cue\n", "CD-ROM", "nActive",
                  "[CD-ROM]\nnSpeed=8\nnActive=0\n\n[Images]\nImage1=a.cue\n"},
             // a new section goes at the end; Windows line ends are read
             Case{"[Images]\r\nImage1=a.cue\r\n", "CD-ROM", "nActive", "[Images]\nImage1=a.cue\n\n[CD-ROM]\nnActive=0\n"},
             // a key of the same name in another section is not touched
             Case{"[Other]\nnActive=7\n[CD-ROM]\n", "CD-ROM", "nActive", "[Other]\nnActive=7\n[CD-ROM]\nnActive=0\n"},
         }) {
        TTempFolder folder;
        const std::string path = folder.File("cdr.ini");
        if (*c.before) std::ofstream(path, std::ios::binary) << c.before;
        ASSERT_TRUE(WriteProfileString(path, c.section, c.key, "0"));
        EXPECT_EQ(Text(path), c.after) << c.before;
    }
}

TEST(IniFile, ReadsValuesAndKeysInOrder) {
    TTempFolder folder;
    std::ofstream(folder.File("cdr.ini")) << "[Images]\nImage2 = /b.cue\n; Image9=/old.cue\nImage1=/a b.cue\n";
    const TIniFile ini(folder.File("cdr.ini"));
    EXPECT_EQ(ini.Keys("images"), (std::vector<std::string>{"Image2", "Image1"}));
    EXPECT_EQ(ini.Value("Images", "Image1"), "/a b.cue");
    EXPECT_EQ(ini.Value("Images", "Image9"), std::nullopt);
    EXPECT_EQ(ini.Value("CD-ROM", "nActive"), std::nullopt);
}

TEST(IniFile, UnwritableFileIsReported) {
    TTempFolder folder;
    EXPECT_FALSE(WriteProfileString(folder.File("no/such/folder/cdr.ini"), "CD-ROM", "nActive", "0"));
}

}  // namespace
