#include "verify/AccurateRipDiscId.h"

#include <cstdio>
#include <stdexcept>

#include "metadata/CddbDiscId.h"

namespace verify {
namespace {

constexpr int32_t PregapSectors = 150;  // LBA 0 is MSF 00:02:00

uint32_t FreedbId(const DiscToc& toc) {
    std::vector<int32_t> lbas;
    for (const TocTrack& track : toc.tracks) lbas.push_back(track.lba + PregapSectors);
    return metadata::CddbDiscId(lbas, toc.leadOut + PregapSectors);
}

}  // namespace

std::string AccurateRipDiscId::Text() const {
    char text[40];
    std::snprintf(text, sizeof text, "%03d-%08x-%08x-%08x", audioTracks, id1, id2, cddb);
    return text;
}

std::optional<AccurateRipDiscId> ParseAccurateRipDiscId(const std::string& text) {
    AccurateRipDiscId id;
    int consumed = 0;
    if (std::sscanf(text.c_str(), "%3d-%8x-%8x-%8x%n", &id.audioTracks, &id.id1, &id.id2, &id.cddb, &consumed) != 4 ||
        static_cast<std::size_t>(consumed) != text.size() || id.audioTracks <= 0 || id.Text() != text)
        return std::nullopt;
    return id;
}

std::string AccurateRipDiscId::DatabasePath() const {
    static const char hex[] = "0123456789abcdef";
    std::string path;
    for (int shift : {0, 4, 8}) {
        path += hex[(id1 >> shift) & 0xF];
        path += '/';
    }
    return path + "dBAR-" + Text() + ".bin";
}

AccurateRipDiscId ComputeAccurateRipDiscId(const DiscToc& toc) {
    AccurateRipDiscId id;
    for (const TocTrack& track : toc.tracks) {
        if (!track.audio) continue;
        ++id.audioTracks;
        const auto lba = static_cast<uint32_t>(track.lba);
        id.id1 += lba;
        id.id2 += (lba > 0 ? lba : 1u) * static_cast<uint32_t>(id.audioTracks);
    }
    if (id.audioTracks == 0) throw std::invalid_argument("The disc has no audio tracks.");
    const auto leadOut = static_cast<uint32_t>(toc.leadOut);
    id.id1 += leadOut;
    id.id2 += leadOut * static_cast<uint32_t>(id.audioTracks + 1);
    id.cddb = FreedbId(toc);
    return id;
}

std::string AccurateRipUrl(const std::string& baseUrl, const AccurateRipDiscId& id) {
    std::string url = baseUrl;
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url + "/" + id.DatabasePath();
}

}  // namespace verify
