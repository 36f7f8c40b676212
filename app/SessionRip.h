// A disc rip (rip/DiscRip.h) run for the window: its events reach the GUI
// thread in the order they were raised. The rip's session queues them under
// its own mutex; a queued call of Drain then takes them on the GUI thread
// (TDiscRip::Pump, which raises the rip's callbacks there), so the hand-over
// is ordered by that mutex, which ThreadSanitizer sees.
//
// The rip's end (TDiscRip::Finish: the CUETools database's rating, a repair
// from its parity, the files written again, the log) may take seconds of
// network and disc: it runs on a worker of its own, and the callbacks it
// raises, then its outcome, reach the GUI thread through a TGuiCallQueue,
// in order. The GUI thread touches nothing of the rip but Stop meanwhile.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "GuiCallQueue.h"
#include "rip/DiscRip.h"

class TSessionRip : public QObject {
    Q_OBJECT
public:
    using TEndHandler = std::function<void()>;
    // What Finish gave: its outcome, or why it failed.
    struct TFinished {
        std::optional<TDiscRipOutcome> Outcome;
        std::string Error;
    };
    using TFinishedHandler = std::function<void(const TFinished&)>;

    // `rip` is planned; its callbacks run on the GUI thread for every event,
    // then `onEnded` once.
    TSessionRip(std::unique_ptr<TDiscRip> rip, TEndHandler onEnded, QObject* parent = nullptr);
    // Stops the rip and waits for its threads and its end's worker; what the
    // worker still had to hand over is dropped.
    ~TSessionRip() override;

    // Throws what TDiscRip::Start throws.
    void Start() { rip_->Start(); }
    // Also ends the wait of a running end for the database's parity.
    void Stop() { rip_->Stop(); }
    // Once the end was reported: runs the rip's Finish on the worker;
    // `onFinished` gets what it gave on the GUI thread, after every callback it raised.
    void Finish(TFinishedHandler onFinished);
    // Stops the rip and waits for its end and, when it was begun, its
    // Finish, which are then reported as ever (on this thread, before it returns).
    void StopAndWait();
    // Before Start only (the session's track count, its bytes): while
    // Finish runs, the rip is the worker's.
    TDiscRip& Rip() { return *rip_; }

private:
    Q_INVOKABLE void Drain();

    TEndHandler onEnded_;
    bool endReported_ = false;
    TGuiCallQueue finishCalls_;  // Finish's callbacks and outcome, for the GUI thread
    std::unique_ptr<TDiscRip> rip_;  // its threads end before the rest goes
    std::thread finisher_;           // runs Finish; joined before the rip goes
};
