// The rip queue as a rip session: two tracks at once into the chosen format
// and one more, on the real window with the real image and writers.
#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <filesystem>

#include "MainWindowFixture.h"
#include "OptionsDialog.h"
#include "SettingKeys.h"
#include "support/FfmpegPcm.h"

namespace {

class RipSessionQueueTest : public MainWindowTest {
protected:
    // Sets two tracks at once and FLAC besides, through the options dialog.
    void ChooseSessionInOptions() {
        TfrmOP& options = form_->OptionsDialog();
        QTimer::singleShot(0, &options, [&] {
            options.findChild<QSpinBox*>("spnJobs")->setValue(2);
            Tick(*options.findChild<QCheckBox*>("chkAlsoRipToflac"));
            QTest::mouseClick(options.findChild<QPushButton*>("btnSave"), Qt::LeftButton);
        });
        Click("btnGOption");
    }
};

TEST_F(RipSessionQueueTest, RipsTheTickedRowsSeveralAtOnceIntoEveryFormat) {
    Start();
    PickDisc();
    ChooseFormat("Wav");
    Folder().setText(OutFolder());
    ChooseSessionInOptions();
    EXPECT_EQ(ReadSetting(SettingKey::RipJobs), "2");
    EXPECT_EQ(ReadSetting(SettingKey::AlsoRipTo), "FLAC");
    // Track 2's FLAC file cannot be written: that row fails, the others go on.
    std::filesystem::create_directories(OutFile("Track2.flac.part"));

    Click("btnRipCD");
    EXPECT_FALSE(Item("btnRipCD")->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return !dialogs_.Messages.empty(); }, 60000));
    EXPECT_EQ(dialogs_.Messages, std::vector<TShownMessage>{(TShownMessage{"Finished", "Convert was finished!"})});
    EXPECT_TRUE(Item("btnRipCD")->isEnabled());
    EXPECT_EQ(Grid().Status(1), "Failed");
    EXPECT_NE(Find<QLabel>("lblEx")->text().indexOf("Track 2: "), -1) << Find<QLabel>("lblEx")->text().toStdString();
    for (const int track : {1, 2, 3}) {
        SCOPED_TRACE(track);
        const std::string name = OutFile("Track" + std::to_string(track));
        // Track 2's WAV file is complete and stays beside its failed FLAC file.
        const std::vector<char> wav = ReadWholeFile(name + ".wav");
        EXPECT_TRUE(wav.size() > 44 && std::vector<char>(wav.begin() + 44, wav.end()) == TrackBytes(track));
        if (track == 2) {
            EXPECT_FALSE(std::filesystem::exists(name + ".flac"));
            continue;
        }
        EXPECT_EQ(Grid().Status(track - 1), "Done");
        EXPECT_EQ(Grid().ProgressValue(track - 1), 100);
        const TFfmpegResult flac = DecodeWithFfmpeg(name + ".flac");
        EXPECT_TRUE(flac.ok && flac.pcm == TrackBytes(track)) << flac.errors;
    }
}

}  // namespace
