// lorvane: start-up. The libraries are loaded as the main window creates its
// components; a missing one ends the program with its message in a box.
#include <QApplication>
#include <QMessageBox>
#include <exception>
#include <memory>

#include "AppInfo.h"
#include "ApplicationSetup.h"
#include "MainWindow.h"
#include "RipComponents.h"
#include "UserDialogs.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    ConfigureApplication(application);

    TMessageBoxDialogs dialogs;
    std::unique_ptr<TMainForm> mainForm;
    try {
        // Creating the components loads the libraries.
        mainForm = std::make_unique<TMainForm>(dialogs, std::make_unique<TRipComponents>());
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, AppInfo::ProductName, QString::fromUtf8(e.what()));
        return 1;
    }
    mainForm->show();
    return application.exec();
}
