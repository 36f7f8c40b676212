// The window captions as a real X server shows them: the application's
// windows run on a private Xvfb display through Qt's xcb platform, and the
// captions are read back from the server.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/Ffprobe.h"
#include "support/TestDisc.h"

namespace {

// An Xvfb server on a display number it picks itself (-displayfd), stopped
// with the object.
class TVirtualDisplay {
public:
    TVirtualDisplay() {
        int ready[2];
        if (::pipe(ready) != 0) return;
        server_ = ::fork();
        if (server_ == 0) {
            ::close(ready[0]);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDERR_FILENO);
            const std::string fd = std::to_string(ready[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1280x1024x24",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ready[1]);
        // Xvfb writes the display number once it accepts connections.
        char text[32] = {};
        std::size_t got = 0;
        for (ssize_t n; got < sizeof text - 1 && (n = ::read(ready[0], text + got, sizeof text - 1 - got)) > 0;) {
            got += static_cast<std::size_t>(n);
            if (text[got - 1] == '\n') break;
        }
        ::close(ready[0]);
        if (got > 0) display_ = ":" + std::string(text, got - 1);
    }
    ~TVirtualDisplay() {
        if (server_ <= 0) return;
        ::kill(server_, SIGTERM);
        ::waitpid(server_, nullptr, 0);
    }
    TVirtualDisplay(const TVirtualDisplay&) = delete;
    TVirtualDisplay& operator=(const TVirtualDisplay&) = delete;

    const std::optional<std::string>& Display() const { return display_; }

private:
    pid_t server_ = -1;
    std::optional<std::string> display_;
};

bool OnPath(const char* program) {
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

}  // namespace

TEST(WindowCaptions, ReadExactlyAsQuotedOnARealXServer) {
    if (!OnPath("Xvfb") || !OnPath("xprop")) GTEST_SKIP() << "Xvfb and xprop are needed";
    const TVirtualDisplay display;
    ASSERT_TRUE(display.Display()) << "Xvfb did not start";
    // The probe's program folder lists a disc image as its one drive, so that
    // the CD player has a device to stop when the window closes.
    const TTempFolder scratch;
    discimage::WriteDiscImage(scratch.File("disc.cue"), {"", "", {{discimage::TSignal::Tone, 75, 0, ""}}});
    std::ofstream(scratch.File("cdr.ini")) << "[Images]\nImage1=" << scratch.File("disc.cue") << "\n";
    const std::string command = "DISPLAY=" + *display.Display() + " QT_QPA_PLATFORM=xcb timeout 60 '" +
                                LORVANE_BIN_DIR + "/caption_probe' '" + scratch.Path() + "' 2>'" +
                                scratch.File("probe.err") + "'";
    const std::optional<std::string> shown = Capture(command);
    ASSERT_TRUE(shown) << "the probe failed:\n" << std::ifstream(scratch.File("probe.err")).rdbuf();
    EXPECT_EQ(Lines(*shown), (std::vector<std::string>{"Lorvane 1.0.1.1026", "none Driver", "Waring", "Option",
                                                       "About", "Close application?"}));
}
