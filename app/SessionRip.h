// A rip session (rip/RipSession.h) run for the window: its events reach the
// GUI thread in the order they were raised. The session queues them under
// its own mutex; a queued call of Drain then takes them on the GUI thread, so
// the hand-over is ordered by that mutex, which ThreadSanitizer sees.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

#include "rip/RipSession.h"

class TSessionRip : public QObject {
    Q_OBJECT
public:
    using TEventHandler = std::function<void(const TRipSessionEvent&)>;
    using TEndHandler = std::function<void()>;

    // `onEvent` runs on the GUI thread for every event, then `onEnded` once.
    TSessionRip(TCDIn& cd, std::vector<TRipSessionTrack> tracks, TRipSessionOptions options, TEventHandler onEvent,
                TEndHandler onEnded, QObject* parent = nullptr);
    // Stops the session and waits for its threads.
    ~TSessionRip() override;

    void Start() { session_->Start(); }
    void Stop() { session_->Stop(); }

private:
    Q_INVOKABLE void Drain();

    TEventHandler onEvent_;
    TEndHandler onEnded_;
    bool endReported_ = false;
    std::unique_ptr<TRipSession> session_;  // last: its threads end before the rest goes
};
