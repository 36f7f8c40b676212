#include "WriterEvents.h"

#include <QMetaObject>

#include "RipController.h"
#include "pipeline/ACS_Classes.h"

TWriterEvents::TWriterEvents(TRipController& controller, QObject* parent)
    : QObject(parent), controller_(controller) {}

void TWriterEvents::Bind(TACSOutput& writer) {
    writer.OnProgress = [this](TACSOutput* sender) {
        const int percent = sender->Progress();
        Post([this, sender, percent] { controller_.WriterProgress(sender, percent); });
    };
    writer.OnDone = [this](TACSOutput* sender) { Post([this, sender] { controller_.WriterDone(sender); }); };
    writer.OnThreadException = [this](TACSOutput* sender, const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        Post([this, sender, message] { controller_.WriterFailed(sender, message); });
    };
}

void TWriterEvents::Post(std::function<void()> event) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        pending_.push_back(std::move(event));
    }
    QMetaObject::invokeMethod(this, "Drain", Qt::QueuedConnection);
}

void TWriterEvents::Drain() {
    for (;;) {
        std::function<void()> event;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (pending_.empty()) return;
            event = std::move(pending_.front());
            pending_.pop_front();
        }
        event();
    }
}
