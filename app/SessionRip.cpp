#include "SessionRip.h"

TSessionRip::TSessionRip(std::unique_ptr<TDiscRip> rip, TEndHandler onEnded, QObject* parent)
    : QObject(parent), onEnded_(std::move(onEnded)), rip_(std::move(rip)) {
    rip_->OnEventsQueued = [this] { QMetaObject::invokeMethod(this, "Drain", Qt::QueuedConnection); };
    rip_->HandOverCallbacks = [this](std::function<void()> call) { finishCalls_.Post(std::move(call)); };
}

TSessionRip::~TSessionRip() {
    rip_->Stop();
    if (finisher_.joinable()) finisher_.join();
    rip_.reset();
}

void TSessionRip::Drain() {
    if (endReported_) return;  // a call queued before the end was seen
    if (rip_->Pump()) {
        endReported_ = true;
        onEnded_();
    }
}

void TSessionRip::Finish(TFinishedHandler onFinished) {
    finisher_ = std::thread([this, onFinished = std::move(onFinished)] {
        auto finished = std::make_shared<TFinished>();
        try {
            finished->Outcome = rip_->Finish();
        } catch (const std::exception& e) {
            finished->Error = e.what();
        }
        finishCalls_.Post([onFinished, finished] { onFinished(*finished); });
    });
}

void TSessionRip::StopAndWait() {
    rip_->Stop();
    while (!endReported_) {
        rip_->WaitForEvents(std::chrono::milliseconds(50));
        Drain();
    }
    if (finisher_.joinable()) {
        finisher_.join();
        finishCalls_.Drain();
    }
}
