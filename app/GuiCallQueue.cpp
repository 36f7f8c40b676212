#include "GuiCallQueue.h"

#include <QMetaObject>

void TGuiCallQueue::Post(std::function<void()> call) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        pending_.push_back(std::move(call));
    }
    QMetaObject::invokeMethod(this, "Drain", Qt::QueuedConnection);
}

void TGuiCallQueue::Drain() {
    for (;;) {
        std::function<void()> call;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (pending_.empty()) return;
            call = std::move(pending_.front());
            pending_.pop_front();
        }
        call();
    }
}
