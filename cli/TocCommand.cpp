// `lorvane-cli toc`: the tracks of a disc, one line each, timed as the track
// grid shows them, with " data" after a data track, " pre-emphasis" after a
// track recorded with it, and the disc's CD-TEXT title after the time.
#include <cstdio>

#include "CliCommand.h"
#include "DriveSelection.h"
#include "cd/ACS_CDROM.h"
#include "metadata/CdTextMetadata.h"
#include "rip/HiddenTrack.h"

namespace {

constexpr const char* TocHelp =
    "Usage: lorvane-cli toc (--drive N | --image FILE)\n"
    "Lists the tracks of the disc in drive N (see 'lorvane-cli drives'), or of the\n"
    "disc image FILE (a cue sheet with its BIN, WAV, FLAC or APE files):\n"
    "\"[track] - minutes:seconds\", \" data\" after a data track, \" pre-emphasis\" after a\n"
    "track recorded with it, and the track's title when the disc carries CD-TEXT.\n"
    "Audio before track 1 that is not silence is listed first as track 0, \"Hidden track\".\n";

}  // namespace

int RunTocCommand(const std::vector<std::string>& args) {
    TDriveChoice choice;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            std::fputs(TocHelp, stdout);
            return ExitSuccess;
        }
        if (!ParseDriveChoice(args, i, choice)) throw TCliUsageError("toc does not take \"" + args[i] + "\"");
    }
    if (!choice.Drive && !choice.Image) throw TCliUsageError("Give either --drive N or --image FILE");

    TCDIn input;
    SelectDrive(input, choice);
    const int32_t count = input.DriveStatus() == 0 ? -1 : input.TrackCount();
    if (count < 0) throw EACSException("The drive is not ready");
    const metadata::DiscMetadata text = metadata::ReadCdTextMetadata(input, count);
    if (const std::optional<TSectorRange> hidden = FindHiddenTrack(input))
        std::printf("%s  %s\n", TrackTimeText(kHiddenTrack, HiddenTrackTime(*hidden)).c_str(), kHiddenTrackTitle);
    for (int32_t track = 1; track <= count; ++track) {
        const uint32_t time = input.TrackTime(track);
        const std::string& title = text.Track(track).title.value;
        const auto info = input.TrackInfo(track);
        std::printf("%s%s%s%s%s\n", TrackTimeText(track, time).c_str(), IsDataTrackTime(time) ? " data" : "",
                    info && info->PreEmphasis ? " pre-emphasis" : "", title.empty() ? "" : "  ", title.c_str());
    }
    return ExitSuccess;
}
