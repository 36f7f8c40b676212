// `lorvane-cli drives`: one line per drive, "N: identification text".
#include <cstdio>

#include "CliCommand.h"
#include "cd/ACS_CDROM.h"

namespace {

constexpr const char* DrivesHelp =
    "Usage: lorvane-cli drives\n"
    "Lists the CD drives, then the disc images listed in cdr.ini under [Images],\n"
    "one line each: the drive number for --drive, a colon and the drive's name.\n";

}  // namespace

int RunDrivesCommand(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            std::fputs(DrivesHelp, stdout);
            return ExitSuccess;
        }
        throw TCliUsageError("drives takes no argument \"" + arg + "\"");
    }
    TCDIn input;
    const int32_t count = input.DriveCount();
    for (int32_t drive = 0; drive < count; ++drive) {
        input.SetCurrentDrive(drive);
        std::printf("%d: %s\n", drive, input.DriveName().c_str());
    }
    return ExitSuccess;
}
