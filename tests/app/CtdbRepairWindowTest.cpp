// The end of a rip in the real window while the CUETools database takes its
// time: a local stand-in holds its parity answer until the test lets it go,
// and meanwhile the window's event loop keeps running and its progress line
// says what the rip is at; the damaged track then ends repaired.
#include <QLabel>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "../verify/CtdbFixture.h"
#include "../verify/DbarFixture.h"
#include "MainWindowFixture.h"
#include "SettingKeys.h"
#include "support/FileBytes.h"
#include "support/LocalHttpServer.h"
#include "support/WavData.h"

namespace fs = std::filesystem;

namespace {

using Reply = TLocalHttpServer::Reply;

// Three short tracks: the database's parity is quick to make for them.
const discimage::TDiscLayout kRepairDisc = ThreeShortTracks();

class CtdbRepairWindow : public MainWindowTest {
public:
    discimage::TDiscLayout Layout() const override { return kRepairDisc; }

    void SetUp() override {
        MainWindowTest::SetUp();
        clean_ = ReadFileBytes<std::vector<char>>(discimage::BinPathFor(CuePath()));
        const std::vector<int32_t> starts = discimage::TrackStartSectors(kRepairDisc);
        const ctdb_fixture::TDatabaseAnswers answers = ctdb_fixture::DatabaseAnswers(clean_, starts, "/ctdb/parity/41");
        const std::string accurateRip = "/accuraterip/" + fixture::AudioDiscId(starts).DatabasePath();
        const std::string dbar = fixture::Dbar(fixture::TrueChunks(clean_, starts));
        server_.SetHandler([answers, accurateRip, dbar, release = release_](const TLocalHttpServer::Request& request) {
            if (request.target.rfind("/ctdb/lookup2.php?", 0) == 0) {
                Reply reply;
                reply.body = answers.Lookup;
                reply.contentType = "text/xml";
                return reply;
            }
            if (request.target == "/ctdb/parity/41") {
                // Held until the test lets it go, for at most a few seconds.
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(8);
                while (!release->load() && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                return Reply::File(answers.Parity);
            }
            if (request.target == accurateRip) {
                Reply reply;
                reply.body = dbar;
                return reply;
            }
            return Reply::Status(404);
        });
        WriteSetting(SettingKey::CtdbUrl, QString::fromStdString(server_.BaseUrl() + "/ctdb"));
        WriteSetting(SettingKey::AccurateRipUrl, QString::fromStdString(server_.BaseUrl() + "/accuraterip"));
        // 70 sectors of track 2 read wrong.
        std::vector<char> damaged = clean_;
        for (std::size_t at = 520 * 2352; at < 590 * 2352; ++at) damaged[at] = char(damaged[at] ^ 0x5A);
        std::ofstream(discimage::BinPathFor(CuePath()), std::ios::binary)
            .write(damaged.data(), static_cast<std::streamsize>(damaged.size()));
    }

    void TearDown() override {
        release_->store(true);
        MainWindowTest::TearDown();
    }

    std::vector<char> clean_;
    std::shared_ptr<std::atomic<bool>> release_ = std::make_shared<std::atomic<bool>>(false);
    // Last: it stops answering before what its answers were made of goes.
    TLocalHttpServer server_;
};

}  // namespace

TEST_F(CtdbRepairWindow, TheWindowStaysLiveWhileTheDatabaseHoldsItsParityAndTheTrackEndsRepaired) {
    StartReadyToRip();
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start();
    QLabel& progress = *Find<QLabel>("lblProgress");
    Click("btnRipCD");

    // The repair waits for the parity: the progress line says so, the
    // event loop goes on, and "Stop" can still be pressed.
    ASSERT_TRUE(WaitFor([&] { return progress.text() == QStringLiteral("Repairing from the CUETools database…"); }))
        << progress.text().toStdString();
    const int before = ticks;
    ASSERT_TRUE(WaitFor([&] { return ticks >= before + 5; }, 5000));
    EXPECT_EQ(progress.text(), QStringLiteral("Repairing from the CUETools database…"));
    EXPECT_TRUE(Item("btnStopRip")->isEnabled());
    EXPECT_TRUE(dialogs_.Messages.empty());

    release_->store(true);
    ASSERT_TRUE(WaitFor([&] { return !dialogs_.Messages.empty(); }));
    EXPECT_EQ(FirstLines(dialogs_.Messages), (std::vector<TShownMessage>{{"Finished", "Convert was finished!"}}));
    EXPECT_TRUE(dialogs_.Errors.isEmpty()) << dialogs_.Errors.join('\n').toStdString();
    EXPECT_TRUE(Grid().Verification(*Grid().RowOfTrack(2)).startsWith(QStringLiteral("Repaired"))) << Grid().Verification(*Grid().RowOfTrack(2)).toStdString();
    // Track 2's file holds the clean disc's audio.
    std::vector<fs::path> wavs;
    for (const auto& entry : fs::directory_iterator(OutFolder().toStdString()))
        if (entry.path().extension() == ".wav") wavs.push_back(entry.path());
    std::sort(wavs.begin(), wavs.end());
    ASSERT_EQ(wavs.size(), 3u);
    EXPECT_TRUE(WavDataChunk(ReadFileBytes<std::vector<char>>(wavs[1])) ==
                std::vector<char>(clean_.begin() + 460 * 2352, clean_.begin() + 918 * 2352));
}
