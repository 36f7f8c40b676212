#include "rip/HiddenTrack.h"

#include <algorithm>
#include <vector>

uint32_t HiddenTrackTime(const TSectorRange& sectors) {
    int32_t minute = 0, second = 0, frame = 0;
    FramesToMSF(sectors.Sectors(), minute, second, frame);
    return PackTrackTime(static_cast<uint32_t>(minute), static_cast<uint32_t>(second), static_cast<uint32_t>(frame), false);
}

std::optional<TSectorRange> FindHiddenTrack(TCDIn& cd) {
    const std::vector<CR_TOCENTRY> toc = cd.TableOfContents();
    if (toc.size() < 2 || toc[0].TrackFlags != CR_AUDIO_TRACK_FLAGS || toc[0].StartSector <= 0) return std::nullopt;
    const TSectorRange before{0, toc[0].StartSector};
    cd.SetSectorRange(before);
    bool sound = false;
    try {
        cd.Init();
        std::vector<uint8_t> chunk(CDChunkBytes);
        for (int32_t got; !sound && (got = cd.ReadData(chunk.data(), CDChunkBytes)) > 0;)
            sound = std::any_of(chunk.begin(), chunk.begin() + got, [](uint8_t byte) { return byte != 0; });
        cd.Flush();
    } catch (const std::exception&) {
        if (cd.Busy()) cd.Reset();
        return std::nullopt;
    }
    return sound ? std::optional(before) : std::nullopt;
}
