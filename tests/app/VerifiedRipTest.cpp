// Verified rips in the real window: each track's AccurateRip result in the
// grid, the disc's summary in the status bar and the rip log, from a database
// stand-in on this machine; and the options dialog finding a drive's read
// offset on an image whose audio is shifted as a drive would shift it.
#include <QComboBox>
#include <QHeaderView>
#include <QSpinBox>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "../verify/DbarFixture.h"
#include "MainWindowFixture.h"
#include "OptionsDialog.h"
#include "SettingKeys.h"
#include "support/Ffprobe.h"
#include "support/LocalHttpServer.h"
#include "support/WavData.h"
#include "verify/DriveOffsetStore.h"

namespace {

using Reply = TLocalHttpServer::Reply;

class VerifiedRipWindow : public MainWindowTest {
public:
    void SetUp() override {
        MainWindowTest::SetUp();
        image_ = ReadWholeFile(discimage::BinPathFor(CuePath()));
        starts_ = discimage::TrackStartSectors(ShortDisc());
        path_ = "/accuraterip/" + fixture::AudioDiscId(starts_).DatabasePath();
        WriteSetting(SettingKey::AccurateRipUrl, QString::fromStdString(server_.BaseUrl() + "/accuraterip"));
    }

    void ServeDatabase(const std::vector<verify::DbarChunk>& chunks) {
        Reply answer;
        answer.body = fixture::Dbar(chunks);
        server_.Serve({{path_, answer}});
    }

    // Rips the ticked tracks into WAV files and waits for the summary.
    void Rip() {
        dialogs_.Messages.clear();
        Click("btnRipCD");
        ASSERT_TRUE(WaitFor([&] { return !dialogs_.Messages.empty(); }, 60000));
        ASSERT_TRUE(WaitFor([&] { return Summary().isVisible() && !Summary().text().endsWith("…"); }));
        EXPECT_TRUE(dialogs_.Errors.isEmpty()) << dialogs_.Errors.join('\n').toStdString();
    }
    QLabel& Summary() { return *Find<QLabel>("lblVerification"); }
    QStringList Verdicts() {
        QStringList verdicts;
        for (int track = 1; track <= 3; ++track) verdicts << Grid().Verification(*Grid().RowOfTrack(track));
        return verdicts;
    }
    nlohmann::json LogJson() const {
        const auto raw = ReadWholeFile(OutFile("Lorvane rip.json"));
        return nlohmann::json::parse(raw.begin(), raw.end());
    }

    std::vector<char> image_;
    std::vector<int32_t> starts_;
    std::string path_;
    // Last: it stops answering before what its answers were made of goes.
    TLocalHttpServer server_;
};

}  // namespace

TEST_F(VerifiedRipWindow, EachTrackSaysItsResultAndTheStatusBarSumsUpTheDisc) {
    std::vector<verify::DbarChunk> chunks = fixture::TrueChunks(image_, starts_);
    chunks[0].tracks[1].checksum ^= 0x8000;  // a damaged entry for track 2 in both chunks
    chunks[1].tracks[1].checksum ^= 0x8000;
    ServeDatabase(chunks);
    StoreFlag(SettingKey::TestAndCopy, true);
    StartReadyToRip();
    QStringList statuses;
    QObject::connect(&Grid(), &QTableWidget::itemChanged, &Grid(), [&](QTableWidgetItem* item) {
        if (item->column() == int(TrackColumn::Status) && item->row() == 0 &&
            (statuses.isEmpty() || statuses.back() != item->text())) {
            statuses << item->text();
            // A choice changed during the rip counts from the next one.
            if (item->text() == "Done") StoreFlag(SettingKey::TestAndCopy, false);
        }
    });
    Rip();

    const QHeaderView& header = *Grid().horizontalHeader();
    const int column = int(TrackColumn::AccurateRip);
    EXPECT_EQ(Grid().horizontalHeaderItem(column)->text(), "AccurateRip");
    EXPECT_EQ(header.visualIndex(column), header.visualIndex(int(TrackColumn::Status)) + 1);
    EXPECT_EQ(Verdicts(), (QStringList{"Accurate (12)", "Not accurate", "Accurate (12)"}));
    EXPECT_EQ(Summary().text(), "2 accurate, 1 not accurate.");
    // The track not accurate stands out, in colour and with a sign; the end box counts.
    for (int track = 1; track <= 3; ++track) {
        const int row = *Grid().RowOfTrack(track);
        const bool bad = track == 2;
        EXPECT_EQ(Grid().StandsOut(row, TrackColumn::AccurateRip), bad) << track;
        EXPECT_EQ(Grid().item(row, column)->icon().isNull(), !bad) << track;
        EXPECT_EQ(Grid().item(row, column)->foreground().style() != Qt::NoBrush, bad) << track;
    }
    EXPECT_EQ(dialogs_.Messages, (std::vector<TShownMessage>{
                                     {"Finished", "Convert was finished!\n2 accurate, 1 not accurate."}}));
    EXPECT_EQ(statuses, (QStringList{"Testing", "Progress", "Done"}));
    EXPECT_EQ(server_.Requests().size(), 1u);

    const nlohmann::json log = LogJson();
    EXPECT_EQ(log["test_and_copy"], true);
    EXPECT_EQ(log["accuraterip_id"], fixture::AudioDiscId(starts_).Text());
    ASSERT_EQ(log["tracks"].size(), 3u);
    EXPECT_EQ(log["tracks"][1]["accuraterip"]["status"], "not accurate");
    EXPECT_EQ(log["tracks"][2]["file"], "Track3.wav");
    for (const auto& track : log["tracks"]) EXPECT_EQ(track["test_crc32"], track["crc32"]);
    EXPECT_TRUE(std::filesystem::exists(OutFile("Lorvane rip.log")));
    // The database answered while track 1 was read: the later files carry their results.
    for (const auto& [file, result] : {std::pair{"Track2.wav", "Not accurate"}, std::pair{"Track3.wav", "Accurate (12)"}}) {
        std::map<std::string, std::string> tags = Probe(OutFile(file), "format_tags");
        std::string shown;
        for (const auto& [key, value] : tags) shown += key + "=" + value + "\n";
        EXPECT_EQ(tags["TAG:AccurateRipResult"], result) << file << "\n" << shown;
    }
}

TEST_F(VerifiedRipWindow, VerifyingTheRipLogTellsEachFileUnchangedOrChanged) {
    server_.Serve({});
    StartReadyToRip();
    Rip();
    const auto audit = [&] {
        dialogs_.Messages.clear();
        dialogs_.RipLogAnswer = QString::fromStdString(OutFile("Lorvane rip.log"));
        Click("btnVerifyLog");
        EXPECT_TRUE(WaitFor([&] { return !dialogs_.Messages.empty() || !dialogs_.Errors.isEmpty(); }));
        EXPECT_TRUE(dialogs_.Errors.isEmpty()) << dialogs_.Errors.join('\n').toStdString();
        return dialogs_.Messages.empty() ? QString() : dialogs_.Messages.back().Text;
    };
    EXPECT_EQ(audit(),
              "Track  1  Track1.wav  unchanged since the rip\n"
              "Track  2  Track2.wav  unchanged since the rip\n"
              "Track  3  Track3.wav  unchanged since the rip\n"
              "Every checkable file is unchanged since the rip.");
    EXPECT_EQ(dialogs_.Messages.back().Caption, "Verify a rip log…");

    {
        // A byte in the middle of the audio (the tags follow it at the end).
        const auto middle = static_cast<std::streamoff>(std::filesystem::file_size(OutFile("Track2.wav")) / 2);
        std::fstream file(OutFile("Track2.wav"), std::ios::in | std::ios::out | std::ios::binary);
        file.seekg(middle);
        const char byte = static_cast<char>(file.get());
        file.seekp(middle);
        file.put(static_cast<char>(byte ^ 0x01));
    }
    const QString changed = audit();
    EXPECT_TRUE(changed.contains("Track  2  Track2.wav  CHANGED: CRC32 ")) << changed.toStdString();
    EXPECT_TRUE(changed.endsWith("Some files changed since the rip.")) << changed.toStdString();

    // A log edited after the rip is refused before any file is read.
    {
        std::fstream log(OutFile("Lorvane rip.log"), std::ios::in | std::ios::out | std::ios::binary);
        const char first = static_cast<char>(log.get());
        log.seekp(0);
        log.put(static_cast<char>(first ^ 0x01));
    }
    dialogs_.Errors.clear();
    dialogs_.Messages.clear();
    Click("btnVerifyLog");
    ASSERT_TRUE(WaitFor([&] { return !dialogs_.Errors.isEmpty(); }));
    EXPECT_TRUE(dialogs_.Errors.back().endsWith("was edited after it was written: its checksum does not match."))
        << dialogs_.Errors.back().toStdString();
    EXPECT_TRUE(dialogs_.Messages.empty());
}

TEST_F(VerifiedRipWindow, WithoutAnAnswerOrWithTheLookupOffEveryTrackStillGetsItsResult) {
    struct Case {
        const char* name;
        std::function<void(VerifiedRipWindow&)> arrange;
        QString verdict;
        QString summary;
        std::size_t requests;
    };
    const Case cases[] = {
        {"unknown disc", [](VerifiedRipWindow&) {}, "Not in database", "1 not in database.", 1},
        {"lookup off", [](VerifiedRipWindow&) { WriteSetting(SettingKey::AccurateRip, "0"); }, "Off",
         "1 not checked.", 0},
        {"no database",
         [](VerifiedRipWindow&) {
             WriteSetting(SettingKey::AccurateRip, "1");
             WriteSetting(SettingKey::AccurateRipUrl, "http://127.0.0.1:1");
         },
         "Not reachable (", "1 not reachable. ", 0},
    };
    server_.Serve({});  // 404 for everything
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t asked = server_.Requests().size();
        c.arrange(*this);
        StartReadyToRip();
        Grid().SetTicked(*Grid().RowOfTrack(1), false);
        Grid().SetTicked(*Grid().RowOfTrack(3), false);
        Rip();
        EXPECT_TRUE(Grid().Verification(*Grid().RowOfTrack(2)).startsWith(c.verdict))
            << Grid().Verification(*Grid().RowOfTrack(2)).toStdString();
        EXPECT_TRUE(Summary().text().startsWith(c.summary)) << Summary().text().toStdString();
        EXPECT_EQ(server_.Requests().size() - asked, c.requests);
        EXPECT_EQ(LogJson()["tracks"].size(), 1u);
        form_.reset();
    }
}

TEST_F(VerifiedRipWindow, DetectFindsTheOffsetOfAShiftedImageSaveStoresItAndTheNextRipCorrectsIt) {
    // A drive with read offset +667 returns at position p the audio of p − 667.
    constexpr int Offset = 667;
    std::vector<char> shifted(image_.size(), '\0');
    std::copy(image_.begin(), image_.end() - Offset * 4, shifted.begin() + Offset * 4);
    std::ofstream(discimage::BinPathFor(CuePath()), std::ios::binary | std::ios::trunc)
        .write(shifted.data(), static_cast<std::streamsize>(shifted.size()));
    server_.Serve({});  // the database does not know the disc yet
    StartReadyToRip();
    TfrmOP& options = form_->OptionsDialog();
    auto& detect = *options.findChild<QPushButton*>("btnDetectOffset");
    auto& result = *options.findChild<QLabel*>("lblDetectResult");
    auto& offset = *options.findChild<QSpinBox*>("spnReadOffset");
    QTimer::singleShot(0, &options, [&] {
        EXPECT_EQ(options.findChild<QLabel*>("lblOffsetDrive")->text(), "Read offset of Disc image: disc.cue:");
        QTest::mouseClick(&detect, Qt::LeftButton);
        // The detection runs beside the dialog, which cannot be left meanwhile.
        EXPECT_FALSE(options.findChild<QPushButton*>("btnCancel")->isEnabled());
        options.reject();
        EXPECT_TRUE(options.isVisible());
        ASSERT_TRUE(WaitFor([&] { return detect.isEnabled(); }));
        EXPECT_TRUE(result.text().contains("does not know this disc")) << result.text().toStdString();

        ServeDatabase(fixture::TrueChunks(image_, starts_));
        QTest::mouseClick(&detect, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return detect.isEnabled(); }));
        EXPECT_TRUE(result.text().startsWith("Read offset +667 samples: 1 of 1 tracks agree"))
            << result.text().toStdString();
        EXPECT_EQ(offset.value(), Offset);
        QTest::mouseClick(options.findChild<QPushButton*>("btnSave"), Qt::LeftButton);
    });
    Click("btnGOption");
    EXPECT_FALSE(options.isVisible());
    EXPECT_EQ(verify::StoredReadOffset("Disc image: disc.cue"), Offset);

    // The rip reads with the stored offset and gives the true audio back.
    Grid().SetTicked(*Grid().RowOfTrack(2), false);
    Grid().SetTicked(*Grid().RowOfTrack(3), false);
    Rip();
    EXPECT_EQ(LogJson()["read_offset"], Offset);
    EXPECT_EQ(Grid().Verification(*Grid().RowOfTrack(1)), "Accurate (12)");
    EXPECT_TRUE(WavDataChunk(ReadWholeFile(OutFile("Track1.wav"))) ==
                std::vector<char>(image_.begin(), image_.begin() + std::size_t(starts_[1]) * 2352));
}

TEST_F(VerifiedRipWindow, TheOptionsShowWhatTheDriveProbeFoundBesideTheReadOffset) {
    std::ofstream(std::filesystem::path(CuePath()).replace_extension(".drive")) << "c2 no\ncache 300\noverread no\n";
    StartReadyToRip();
    TfrmOP& options = form_->OptionsDialog();
    QTimer::singleShot(0, &options, [&] {
        auto& facts = *options.findChild<QLabel*>("lblDriveFacts");
        // Probed beside the dialog, which stays usable.
        ASSERT_TRUE(WaitFor([&] { return !facts.text().startsWith("Probing"); }));
        EXPECT_EQ(facts.text(), "C2 error pointers: no; audio cache: 300 sectors; reads the lead-out: no.");
        options.reject();
    });
    Click("btnGOption");
    EXPECT_FALSE(options.isVisible());
}

TEST_F(VerifiedRipWindow, ADamagedTrackSaysSoInItsRow) {
    // Track 2 (sectors 1200-1499) read through a simulated drive that cannot read ten of its sectors.
    std::ofstream(std::filesystem::path(CuePath()).replace_extension(".drive")) << "speed 24\ndamage 1300-1309 unreadable\n";
    ServeDatabase(fixture::TrueChunks(image_, starts_));
    StartReadyToRip();
    // Read with paranoia on every sector, as chosen in the options.
    TfrmOP& options = form_->OptionsDialog();
    QTimer::singleShot(0, &options, [&] {
        auto& mode = *options.findChild<QComboBox*>("cboReadMode");
        EXPECT_EQ(mode.currentData().toString(), "auto");
        mode.setCurrentIndex(mode.findData(QStringLiteral("paranoia")));
        // The drive is probed first; meanwhile the dialog stays open.
        auto& save = *options.findChild<QPushButton*>("btnSave");
        ASSERT_TRUE(WaitFor([&] { return save.isEnabled(); }));
        QTest::mouseClick(&save, Qt::LeftButton);
    });
    Click("btnGOption");
    Rip();
    EXPECT_EQ(LogJson()["tracks"][1]["read"]["mode"], "paranoia");
    const QStringList verdicts = Verdicts();
    EXPECT_TRUE(verdicts[0].startsWith("Accurate")) << verdicts[0].toStdString();
    EXPECT_TRUE(verdicts[1].contains("damaged: ")) << verdicts[1].toStdString();
    EXPECT_TRUE(verdicts[2].startsWith("Accurate")) << verdicts[2].toStdString();
    EXPECT_EQ(LogJson()["tracks"][1]["verdict"], "damaged");
    EXPECT_TRUE(std::filesystem::exists(OutFile("Track2.wav")));
}
