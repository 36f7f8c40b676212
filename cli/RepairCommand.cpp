// `lorvane-cli repair LOG`: repairs the lossless files of an earlier rip from
// the CUETools database's parity (rip/RipLogRepair.h).
#include <cstdio>

#include "CliCommand.h"
#include "RipOptions.h"
#include "metadata/ServiceUrls.h"
#include "pipeline/EACSException.h"
#include "rip/RipFormat.h"
#include "rip/RipLogRepair.h"
#include "verify/ProgramIdentity.h"

namespace {

constexpr const char* RepairHelp =
    "Usage: lorvane-cli repair LOG [--ctdb-url URL] [--accuraterip-url URL | --no-accuraterip]\n"
    "Repairs the lossless files of an earlier rip from the CUETools database's parity. The\n"
    "rip's log must be intact and name every track of the disc, each in a lossless file of\n"
    "its own or all in one lossless file of the whole disc, still as the log states. A\n"
    "repaired file is written as NAME.EXT.part; the old one is kept as NAME.damaged.EXT until\n"
    "the new one is read back, then removed. AccurateRip is asked again for the repaired audio.\n"
    "A new log, \"LOG (repaired).log\", states the repaired rip and names the old log, which\n"
    "stays as it is. The log does not record a lossy format's encoder settings: the repaired\n"
    "tracks' lossy files stay as they were, and the new log names them as not repaired.\n"
    "\n"
    "  --ctdb-url URL         the CUETools database (default $LORVANE_CTDB_URL, else\n"
    "                         http://db.cuetools.net)\n"
    "  --accuraterip-url URL  the AccurateRip database (default $LORVANE_ACCURATERIP_URL, else\n"
    "                         http://www.accuraterip.com/accuraterip)\n"
    "  --no-accuraterip       do not ask the AccurateRip database\n"
    "\n"
    "Exit status: 0 when the rip is repaired or the database confirms it as it is; 3 when it\n"
    "cannot be repaired; 1 when something failed; 2 for a command line that cannot be accepted.\n";

}  // namespace

int RunRepairCommand(const std::vector<std::string>& args) {
    verify::VerificationOptions options;
    options.ctdbUrl = metadata::ServiceUrl(metadata::Service::Ctdb);
    options.accurateRipUrl = DefaultAccurateRipUrl();
    options.userAgent = verify::ProgramUserAgent();
    std::string log;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            std::fputs(RepairHelp, stdout);
            return ExitSuccess;
        }
        if (args[i] == "--ctdb-url") {
            if (i + 1 >= args.size()) throw TCliUsageError("--ctdb-url needs a value");
            options.ctdbUrl = args[++i];
        } else if (args[i] == "--accuraterip-url") {
            if (i + 1 >= args.size()) throw TCliUsageError("--accuraterip-url needs a value");
            options.accurateRipUrl = args[++i];
        } else if (args[i] == "--no-accuraterip") {
            options.accurateRip = false;
        } else if (log.empty() && !args[i].starts_with("--")) {
            log = args[i];
        } else {
            throw TCliUsageError("repair does not take \"" + args[i] + "\"");
        }
    }
    if (log.empty()) throw TCliUsageError("repair takes the log of the rip to repair");
    for (const TRipFormat& format : RipFormats())
        if (format.Lossless) LoadFormatLibraries(format);
    try {
        const TRipLogRepair repair = RepairRipFromLog(log, options);
        std::printf("%s\n", repair.Message.c_str());
        for (const int32_t track : repair.Repaired) std::printf("Track %d: repaired\n", static_cast<int>(track));
        if (!repair.NewLog.empty()) std::printf("New log: %s.log\n", repair.NewLog.c_str());
        return repair.Accurate || !repair.Repaired.empty() ? ExitSuccess : ExitNotVerified;
    } catch (const EACSException& e) {
        PrintError(e.what());
        return ExitFailure;
    }
}
