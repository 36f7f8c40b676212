#include "rip/RipTrackChoice.h"

#include <string>

#include "cd/TrackTime.h"
#include "pipeline/EACSException.h"
#include "rip/HiddenTrack.h"

TRipTrackChoice ChooseRipTracks(TCDIn& cd, const std::vector<int32_t>& asked) {
    const int32_t count = cd.TrackCount();
    if (count <= 0) throw EACSException("Cannot read the tracks of the disc in drive " + std::to_string(cd.CurrentDrive()) + ".");
    TRipTrackChoice choice;
    if (asked.empty()) {
        for (int32_t track = 1; track <= count; ++track)
            if (!IsDataTrackTime(cd.TrackTime(track))) choice.Tracks.push_back(track);
        if (choice.Tracks.empty()) throw EACSException("The disc has no audio tracks.");
        return choice;
    }
    for (const int32_t track : asked) {
        if (track == kHiddenTrack) {
            choice.Hidden = FindHiddenTrack(cd);
            if (!choice.Hidden) throw EACSException("Track 0 is not on the disc: it has no audio hidden before track 1.");
            continue;
        }
        if (track > count)
            throw EACSException("Track " + std::to_string(track) + " is not on the disc, which has " +
                                std::to_string(count) + " tracks.");
        if (IsDataTrackTime(cd.TrackTime(track)))
            throw EACSException("Track " + std::to_string(track) + " is a data track.");
    }
    choice.Tracks = asked;
    return choice;
}

int32_t AudioTrackCount(TCDIn& cd) {
    int32_t count = 0;
    for (int32_t track = 1; track <= cd.TrackCount(); ++track) count += IsDataTrackTime(cd.TrackTime(track)) ? 0 : 1;
    return count;
}
