// `lorvane-cli offset`: finds a drive's read offset with a disc the
// AccurateRip database knows, and stores it for the drive when asked.
#include <cstdio>

#include "CliCommand.h"
#include "DriveSelection.h"
#include "RipOptions.h"
#include "cd/ACS_CDROM.h"
#include "verify/AccurateRipDiscId.h"
#include "verify/DriveOffsetProbe.h"
#include "verify/DriveOffsetStore.h"
#include "verify/ProgramIdentity.h"

namespace {

constexpr const char* OffsetHelp =
    "Usage: lorvane-cli offset (--drive N | --image FILE) [--accuraterip-url URL] [--save]\n"
    "Finds the read offset of a drive (-3000..+3000 samples) from a disc the AccurateRip\n"
    "database knows, by the offset-finding checksums of its tracks.\n"
    "\n"
    "  --drive N             the drive numbered N by 'lorvane-cli drives'\n"
    "  --image FILE          a disc image: its cue sheet, with BIN, WAV, FLAC or APE files\n"
    "  --accuraterip-url URL the database's address (default $LORVANE_ACCURATERIP_URL, else\n"
    "                        http://www.accuraterip.com/accuraterip)\n"
    "  --save                store the offset found for this drive; rips use it by default\n"
    "\n"
    "Exit status: 0 when an offset was found; 1 when none was (or the database could not be\n"
    "asked); 2 for a command line that cannot be accepted.\n";

}  // namespace

int RunOffsetCommand(const std::vector<std::string>& args) {
    TDriveChoice source;
    std::string url = DefaultAccurateRipUrl();
    bool save = false;
    for (std::size_t index = 0; index < args.size(); ++index) {
        if (ParseDriveChoice(args, index, source)) continue;
        const std::string& name = args[index];
        if (name == "--help" || name == "-h") {
            std::fputs(OffsetHelp, stdout);
            return ExitSuccess;
        } else if (name == "--save") {
            save = true;
        } else if (name == "--accuraterip-url") {
            if (index + 1 >= args.size()) throw TCliUsageError("--accuraterip-url needs a value");
            url = args[++index];
        } else {
            throw TCliUsageError("offset does not take \"" + name + "\"");
        }
    }
    TCDIn cd;
    SelectDrive(cd, source);
    const verify::DriveOffsetProbe probe = verify::ProbeDriveOffset(cd, url, verify::ProgramUserAgent());
    if (probe.status != verify::DriveOffsetProbe::Status::Found) {
        PrintError(verify::DescribeProbe(probe));
        return ExitFailure;
    }
    std::printf("%s\n", verify::DescribeProbe(probe).c_str());
    if (save) {
        const std::string drive = cd.DriveName();
        verify::StoreReadOffset(drive, static_cast<int32_t>(probe.detection.offset));
        std::printf("Stored for %s.\n", drive.c_str());
    }
    return ExitSuccess;
}
