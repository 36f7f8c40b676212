// The suite's one QApplication: created before the first test and destroyed
// after the last, inside main(), because Qt cannot be torn down by the
// handlers that run at exit.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "MainWindowFixture.h"

namespace {

int argumentCount = 1;
char programName[] = "test_app";
char* arguments[] = {programName, nullptr};
std::unique_ptr<QApplication> application;

class TGuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Without a platform chosen the windows are drawn offscreen, so that a
        // plain ctest passes on a machine without a display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QApplication>(argumentCount, arguments);
    }
    void TearDown() override { application.reset(); }
};

// gtest owns the environment it is given.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new TGuiEnvironment);

}  // namespace

QApplication& GuiApplication() { return *application; }
