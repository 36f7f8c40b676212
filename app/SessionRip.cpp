#include "SessionRip.h"

TSessionRip::TSessionRip(TCDIn& cd, std::vector<TRipSessionTrack> tracks, TRipSessionOptions options,
                         TEventHandler onEvent, TEndHandler onEnded, QObject* parent)
    : QObject(parent), onEvent_(std::move(onEvent)), onEnded_(std::move(onEnded)),
      session_(std::make_unique<TRipSession>(cd, std::move(tracks), options)) {
    session_->OnEventsQueued = [this] { QMetaObject::invokeMethod(this, "Drain", Qt::QueuedConnection); };
}

TSessionRip::~TSessionRip() { session_.reset(); }

void TSessionRip::Drain() {
    const bool ended = session_->Ended();  // asked first: every event before the end is queued
    for (const TRipSessionEvent& event : session_->TakeEvents()) onEvent_(event);
    if (ended && !endReported_) {
        endReported_ = true;
        onEnded_();
    }
}
