// `lorvane-cli drive-info`: probes a drive (C2, audio cache, overread),
// stores what it found beside the drive's read offset, and prints it.
#include <cstdio>

#include "CliCommand.h"
#include "JsonOutput.h"
#include "DriveSelection.h"
#include "cd/ACS_CDROM.h"
#include "verify/DriveCapabilityStore.h"
#include "verify/DriveOffsetStore.h"

namespace {

constexpr const char* DriveInfoHelp =
    "Usage: lorvane-cli drive-info (--drive N | --image FILE) [--json]\n"
    "Probes a drive with the disc in it: its vendor, model and firmware, whether it\n"
    "reports C2 error pointers, how many audio sectors it caches (found by timing\n"
    "re-reads) and whether it reads past the lead-out; shows the read offset stored\n"
    "for it. What the probe finds is kept for the drive beside its read offset.\n"
    "A disc image is a drive only when it has a simulated drive (lorvane-mkdisc\n"
    "--simulate).\n"
    "\n"
    "  --drive N     the drive numbered N by 'lorvane-cli drives'\n"
    "  --image FILE  a disc image's cue sheet\n"
    "  --json        print one JSON object: name, vendor, model, firmware, c2,\n"
    "                cache_sectors (null: not measured), overread, read_offset\n"
    "                (null: none stored)\n"
    "\n"
    "Exit status: 0 when the drive was probed; 1 when it could not be; 2 for a\n"
    "command line that cannot be accepted.\n";

void PrintJson(const TDriveCapabilities& drive, const std::optional<int32_t>& offset) {
    nlohmann::ordered_json json{{"name", drive.Name},          {"vendor", drive.Vendor},
                                {"model", drive.Model},        {"firmware", drive.Firmware},
                                {"c2", drive.ReportsC2},       {"cache_sectors", nullptr},
                                {"overread", drive.Overreads}, {"read_offset", nullptr}};
    if (drive.CacheSectors) json["cache_sectors"] = *drive.CacheSectors;
    if (offset) json["read_offset"] = *offset;
    PrintJsonDocument(json);
}

void PrintText(const TDriveCapabilities& drive, const std::optional<int32_t>& offset) {
    std::printf("Drive:               %s\n", drive.Name.c_str());
    std::printf("Vendor:              %s\n", drive.Vendor.c_str());
    std::printf("Model:               %s\n", drive.Model.c_str());
    std::printf("Firmware:            %s\n", drive.Firmware.c_str());
    std::printf("C2 error pointers:   %s\n", drive.ReportsC2 ? "yes" : "no");
    std::printf("Audio cache:         %s\n", DriveCacheText(drive.CacheSectors).c_str());
    std::printf("Reads the lead-out:  %s\n", drive.Overreads ? "yes" : "no");
    if (offset)
        std::printf("Read offset:         %s%d samples\n", *offset > 0 ? "+" : "", *offset);
    else
        std::printf("Read offset:         none stored ('lorvane-cli offset --save' finds it)\n");
}

}  // namespace

int RunDriveInfoCommand(const std::vector<std::string>& args) {
    TDriveChoice source;
    bool json = false;
    for (std::size_t index = 0; index < args.size(); ++index) {
        if (ParseDriveChoice(args, index, source)) continue;
        const std::string& name = args[index];
        if (name == "--help" || name == "-h") {
            std::fputs(DriveInfoHelp, stdout);
            return ExitSuccess;
        } else if (name == "--json") {
            json = true;
        } else {
            throw TCliUsageError("drive-info does not take \"" + name + "\"");
        }
    }
    TCDIn cd;
    SelectDrive(cd, source);
    const TDriveCapabilities drive = cd.ProbeDrive();
    verify::StoreDriveCapabilities(drive);
    const std::optional<int32_t> offset = verify::StoredReadOffset(drive.Name);
    if (json)
        PrintJson(drive, offset);
    else
        PrintText(drive, offset);
    return ExitSuccess;
}
