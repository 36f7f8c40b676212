#include "WriterEvents.h"

#include <QMetaObject>
#include <QPointer>

#include "RipController.h"
#include "pipeline/ACS_Classes.h"

void BindWriterEvents(TACSOutput& writer, TRipController& controller) {
    // The controller outlives the writers' workers (the main window shuts the
    // writers down first); the queued call is dropped if it is gone by then.
    TRipController* target = &controller;
    writer.OnProgress = [target](TACSOutput* sender) {
        const int percent = sender->Progress();
        QMetaObject::invokeMethod(
            target, [target, sender, percent] { target->WriterProgress(sender, percent); },
            Qt::QueuedConnection);
    };
    writer.OnDone = [target](TACSOutput* sender) {
        QMetaObject::invokeMethod(
            target, [target, sender] { target->WriterDone(sender); }, Qt::QueuedConnection);
    };
    writer.OnThreadException = [target](TACSOutput* sender, const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        QMetaObject::invokeMethod(
            target, [target, sender, message] { target->WriterFailed(sender, message); },
            Qt::QueuedConnection);
    };
}
