// The binding and the CD input's use of the library, seen through stand-in
// libraries that record every call.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "cd/InstalledLayout.h"
#include "inifile/IniFile.h"
#include "ExpectError.h"
#include "support/TestDisc.h"

namespace {

const std::string BinDir = LORVANE_BIN_DIR;

// Answers the platform-family query with a fixed value. This lets each test choose which transport
// layer, if any, ends up in the settings.
class TFixedPlatform : public TPlatformFamilyQuery {
public:
    explicit TFixedPlatform(TPlatformFamily family) : family_(family) {}
    TPlatformFamily GetPlatformFamily() const override { return family_; }

private:
    TPlatformFamily family_;
};

// A program folder with a settings file for the stand-in library.
class StandInTest : public ::testing::Test {
protected:
    // The temporary stream closes at the end of the statement, so the file is complete before any
    // binding reads it.
    void WriteSettings(const std::string& text) { std::ofstream(folder.File("cdr.ini")) << text; }

    // The library is loaded by its full path in the binary folder. By default the platform family
    // is None, which writes no transport layer.
    std::unique_ptr<TCDRipBinding> MakeBinding(const std::string& library = "libcdrip_standin.so",
                                               TPlatformFamily family = TPlatformFamily::None) {
        return std::make_unique<TCDRipBinding>(BinDir + "/" + library, std::make_unique<TFixedPlatform>(family));
    }

    std::vector<std::string> Calls() const {
        std::vector<std::string> calls;
        std::ifstream log(folder.File("calls.log"));
        for (std::string line; std::getline(log, line);) calls.push_back(line);
        return calls;
    }
    // rfind at position 0 is a starts-with test. substr(18) drops the 17-letter call name and its
    // space, leaving only the drive argument.
    std::vector<std::string> DriveSelections() const {
        std::vector<std::string> selections;
        for (const std::string& call : Calls())
            if (call.rfind("CR_SetActiveCDROM", 0) == 0) selections.push_back(call.substr(18));
        return selections;
    }
    // Removing the log makes later Calls() see only what happens next. Removing a file that does
    // not exist is not an error.
    void ClearCalls() const { std::filesystem::remove(folder.File("calls.log")); }

    TTempFolder folder;
};

TEST_F(StandInTest, LibraryThatCannotBeUsedIsNotLoadedAndTouchesNothing) {
    // One library file does not exist and the other is a library the binding refuses. Both must
    // end the same way.
    for (const char* library : {"libcdrip_nowhere.so", "libcdrip_partial.so"}) {
        SCOPED_TRACE(library);
        auto binding = MakeBinding(library);
        // The CD input's constructor throws when the binding cannot load its library.
        ExpectError([&] { TCDIn input(*binding, folder.Path()); }, "libcdrip.so could not be loaded.");
        EXPECT_FALSE(binding->RipperLoaded());
        // Refusing the library happens before anything is written: no settings file, and no
        // library call logged.
        EXPECT_FALSE(std::filesystem::exists(folder.File("cdr.ini")));
        EXPECT_TRUE(Calls().empty());
    }
}

TEST_F(StandInTest, SettingsFileKeepsForeignKeysAndNamesTheTransportLayer) {
    struct Case {
        TPlatformFamily family;
        std::optional<std::string> transportLayer;
    };
    for (const Case& c : {Case{TPlatformFamily::None, std::nullopt}, Case{TPlatformFamily::Windows9x, "0"},
                          Case{TPlatformFamily::WindowsNT, "1"}}) {
        ClearCalls();
        // The file holds a leading comment, a foreign section and a stale nActive=3. Everything
        // except nActive must come through untouched.
        WriteSettings("; drives\n[Images]\nImage1=/discs/a.cue\n\n[CD-ROM]\nnActive=3\nnSpeed=8\n");
        auto binding = MakeBinding("libcdrip_standin.so", c.family);
        // The folder is given without a separator at its end.
        TCDIn input(*binding, folder.Path().substr(0, folder.Path().size() - 1));
        // The settings path gains the separator the folder argument lacked.
        EXPECT_EQ(binding->SettingsPath(), folder.Path() + "cdr.ini");
        // CR_Init is the first call made, and it gets the settings file's full path.
        EXPECT_EQ(Calls().front(), "CR_Init " + folder.Path() + "cdr.ini");

        const TIniFile ini(folder.File("cdr.ini"));
        // The active drive is reset to 0 before the library reads the file.
        EXPECT_EQ(ini.Value("CD-ROM", "nActive"), "0");
        // The key is written only for the two Windows families: 0 for 9x, 1 for NT. For None it
        // stays absent.
        EXPECT_EQ(ini.Value("CD-ROM", "nTransportLayer"), c.transportLayer);
        EXPECT_EQ(ini.Value("CD-ROM", "nSpeed"), "8");
        EXPECT_EQ(ini.Value("Images", "Image1"), "/discs/a.cue");
        // The comment line that opened the file is still its first byte.
        EXPECT_EQ(ReadWholeFile(folder.File("cdr.ini"))[0], ';');
    }
}

// An installed program: <prefix>/bin beside <prefix>/share/lorvane with the
// shipped demo discs. Its bin folder is writable, as /usr/bin is for root.
TEST(SettingsFolder, AnInstalledProgramKeepsItsSettingsInTheUserConfigurationAndOffersTheDemoDiscsOnce) {
    TTempFolder prefix, config;
    std::filesystem::create_directories(prefix.File("bin"));
    std::filesystem::create_directories(prefix.File("share/lorvane/demo-disc"));
    // Empty files are enough; only their presence under the data folder is checked.
    std::ofstream(prefix.File(std::string("share/lorvane/") + ShippedDemoDisc)) << "";
    std::ofstream(prefix.File(std::string("share/lorvane/") + ShippedScratchedDemoDisc)) << "";
    // The environment variable is saved and pointed at a temporary folder so the test writes no
    // real user settings.
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string previous = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);

    const std::string program = prefix.File("bin") + "/";
    const std::optional<std::string> data = InstalledDataFolder(program);
    ASSERT_EQ(data, prefix.File("share/lorvane") + "/");
    const std::string ini = SettingsFolder(program) + "cdr.ini";
    // The bin folder is writable, yet an installed program keeps its settings in a fixed subfolder
    // of the user configuration.
    EXPECT_EQ(ini, config.Path() + "Bramwick/cdr.ini");

    // An empty list is filled with both demo discs, the plain one as Image1 and the scratched one
    // as Image2.
    OfferShippedDemoDisc(ini, *data);
    const TIniFile offered(ini);
    EXPECT_EQ(offered.Keys("Images"), (std::vector<std::string>{"Image1", "Image2"}));
    EXPECT_EQ(offered.Value("Images", "Image1"), *data + ShippedDemoDisc);
    EXPECT_EQ(offered.Value("Images", "Image2"), *data + ShippedScratchedDemoDisc);
    // The user's own list (here: no images at all) is never refilled.
    std::ofstream(ini) << "[CD-ROM]\nnActive=0\n";
    OfferShippedDemoDisc(ini, *data);
    EXPECT_TRUE(TIniFile(ini).Keys("Images").empty());
    EXPECT_EQ(InstalledDataFolder(BinDir), std::nullopt) << "the build tree is not an installed program";
    // Put the variable back, or remove it if it was unset before.
    if (saved)
        setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

TEST(SettingsFolder, ProgramFolderWhenWritableElseTheUserConfiguration) {
    TTempFolder program, config;
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string previous = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    // A writable program folder is used as it is.
    EXPECT_EQ(SettingsFolder(program.Path()), program.Path());
    // The folder does not exist, so the settings fall back to the user configuration.
    EXPECT_EQ(SettingsFolder(program.File("missing")), config.Path() + "Bramwick/");
    // The fallback folder is created, not just named.
    EXPECT_TRUE(std::filesystem::is_directory(config.File("Bramwick")));
    if (saved)
        setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

TEST_F(StandInTest, DeInitRunsOnceBeforeTheLibraryIsUnloaded) {
    // One binding is shared by both inputs below, so the library is loaded, and initialised, only
    // once.
    auto binding = MakeBinding();
    { TCDIn input(*binding, folder.Path()); }
    // A second input loads nothing again.
    { TCDIn input(*binding, folder.Path()); }
    // A second Unload and the binding's destruction must not repeat CR_DeInit.
    binding->Unload();
    binding->Unload();
    binding.reset();
    const auto calls = Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "CR_Init " + folder.Path() + "cdr.ini"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "CR_DeInit"), 1);
    ASSERT_GE(calls.size(), 2u);
    // CR_DeInit is logged just before the unload, so the library is still loaded when it runs.
    EXPECT_EQ(calls[calls.size() - 2], "CR_DeInit");
    EXPECT_EQ(calls.back(), "unload");
}

TEST_F(StandInTest, DriveIsSelectedOnlyByTheOutermostActivation) {
    // Three drives, and a table of contents whose first numbers give the track starts 0, 1000,
    // 2500 and the end at 4000.
    WriteSettings("[StandIn]\nDrives=3\nToc=0:16,1000:16,2500:16,4000:0\n");
    auto binding = MakeBinding();
    TCDIn input(*binding, folder.Path());
    ClearCalls();
    // The setter selects the old drive; the new one counts from the next query.
    input.SetCurrentDrive(2);
    EXPECT_EQ(DriveSelections(), std::vector<std::string>{"0"});
    // This query activates drive 2, the first selection since the setter ran.
    EXPECT_EQ(input.TrackCount(), 3);
    EXPECT_EQ(DriveSelections(), (std::vector<std::string>{"0", "2"}));

    input.SetStartTrack(3);
    input.SetEndTrack(3);
    // Init opens a ripping range for track 3 alone, from sector 2500 to 4000.
    input.Init();
    EXPECT_EQ(Calls().back(), "CR_OpenRipper 176400 2500 4000");
    // 4000 minus 2500 gives 1500 sectors of 2352 bytes each, 3528000 bytes.
    EXPECT_EQ(input.Size(), 1500 * 2352);
    ClearCalls();
    // While the range is open, nothing moves the library off the drive.
    input.SetCurrentDrive(1);
    input.DriveCount();
    input.TrackTime(1);
    input.DriveName();
    EXPECT_TRUE(DriveSelections().empty());
    // Flush closes the range. After that, the next query selects drive 1, which was chosen while
    // the range was open.
    input.Flush();
    input.DriveCount();
    EXPECT_EQ(DriveSelections(), std::vector<std::string>{"1"});

    // Eject addresses the drive the library has active, without selecting one.
    ClearCalls();
    input.Eject();
    // Eject passes -1 as its drive argument and sends no selection.
    EXPECT_EQ(Calls(), std::vector<std::string>{"CR_EjectCD -1"});
    EXPECT_EQ(input.DriveName(), "Stand-in drive");
}

TEST_F(StandInTest, DriveStateDecidesWhatInitAccepts) {
    struct Case {
        const char* settings;
        int32_t status;
        int32_t tracks;
        const char* initError;  // nullptr: accepted
    };
    // MediaStatus=0 with Playing=0 reads as status 1, and with Playing=1 as 2. MediaStatus=1 reads
    // as 0 and Init refuses. TocResult=1 makes the track count -1 and Init rejects track 1.
    for (const Case& c : {Case{"MediaStatus=0\nPlaying=0", 1, 3, nullptr},
                          Case{"MediaStatus=0\nPlaying=1", 2, 3, nullptr},
                          Case{"MediaStatus=1\nPlaying=1", 0, 3, "The drive is not ready"},
                          Case{"TocResult=1", 1, -1, "The start track out of range"}}) {
        SCOPED_TRACE(c.settings);
        WriteSettings(std::string("[StandIn]\n") + c.settings + "\n");
        auto binding = MakeBinding();
        TCDIn input(*binding, folder.Path());
        EXPECT_EQ(input.DriveStatus(), c.status);
        EXPECT_EQ(input.TrackCount(), c.tracks);
        input.SetStartTrack(1);
        input.SetEndTrack(1);
        if (c.initError) {
            ExpectError([&] { input.Init(); }, c.initError);
        } else {
            EXPECT_NO_THROW(input.Init());
            // Closes the range Init opened before this round's input goes away.
            input.Flush();
        }
        // A failed table of contents also makes per-track queries throw.
        if (c.tracks < 0) ExpectError([&] { input.TrackTime(1); }, "Track out of range.");
    }
}

}  // namespace
