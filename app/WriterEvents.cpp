#include "WriterEvents.h"

#include "RipController.h"
#include "pipeline/ACS_Classes.h"

TWriterEvents::TWriterEvents(TRipController& controller, QObject* parent)
    : QObject(parent), controller_(controller) {}

void TWriterEvents::Bind(TACSOutput& writer) {
    writer.OnProgress = [this](TACSOutput* sender) {
        const int percent = sender->Progress();
        events_.Post([this, sender, percent] { controller_.WriterProgress(sender, percent); });
    };
    writer.OnDone = [this](TACSOutput* sender) { events_.Post([this, sender] { controller_.WriterDone(sender); }); };
    writer.OnThreadException = [this](TACSOutput* sender, const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        events_.Post([this, sender, message] { controller_.WriterFailed(sender, message); });
    };
}
