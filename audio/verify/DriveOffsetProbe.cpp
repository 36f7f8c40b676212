#include "verify/DriveOffsetProbe.h"

#include "verify/AccurateRipClient.h"
#include "verify/RipVerification.h"

namespace verify {
namespace {

// The samples of `track` from its start up to the end of the detection window,
// read as the drive returns them.
std::optional<SampleWindow> ReadWindow(TCDIn& cd, int track) {
    cd.SetStartTrack(track);
    cd.SetEndTrack(track);
    const int64_t wantedBytes = (Frame450WindowStart + Frame450WindowSamples) * 4;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> buffer(CDChunkBytes);
    cd.Init();
    try {
        while (static_cast<int64_t>(bytes.size()) < wantedBytes) {
            const int32_t count = cd.ReadData(buffer.data(), CDChunkBytes);
            if (count <= 0) break;
            bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + count);
        }
    } catch (...) {
        cd.Flush();
        throw;
    }
    cd.Flush();
    SampleWindow window{Frame450WindowStart, {}};
    const int64_t end = std::min<int64_t>(static_cast<int64_t>(bytes.size()) / 4, wantedBytes / 4);
    for (int64_t position = Frame450WindowStart; position < end; ++position) {
        window.words.push_back(SampleWord(&bytes[static_cast<std::size_t>(position * 4)]));
    }
    if (!window.Covers(Frame450Position, SamplesPerSector)) return std::nullopt;
    return window;
}

}  // namespace

DriveOffsetProbe ProbeDriveOffset(TCDIn& cd, const std::string& accurateRipUrl, const std::string& userAgent) {
    DriveOffsetProbe probe;
    const DiscToc toc = DiscTocFromEntries(cd.TableOfContents());
    if (toc.tracks.empty()) {
        probe.reason = "The table of contents of the disc cannot be read.";
        return probe;
    }
    AccurateRipDiscId id;
    try {
        id = ComputeAccurateRipDiscId(toc);
    } catch (const std::invalid_argument& error) {
        probe.reason = error.what();
        return probe;
    }
    probe.discId = id.Text();
    const net::HttpClient http(AccurateRipHttpOptions(userAgent));
    const AccurateRipLookup lookup = AccurateRipClient(http, accurateRipUrl).Lookup(id);
    if (lookup.status == AccurateRipLookup::Status::NotInDatabase) {
        probe.status = DriveOffsetProbe::Status::NotInDatabase;
        return probe;
    }
    if (lookup.status == AccurateRipLookup::Status::Failed) {
        probe.reason = lookup.reason;
        return probe;
    }

    const int32_t savedOffset = cd.ReadOffset();
    cd.SetReadOffset(0);
    std::vector<std::optional<SampleWindow>> windows;
    try {
        for (std::size_t i = 0; i < toc.tracks.size(); ++i) {
            if (!toc.tracks[i].audio) continue;
            const int32_t end = i + 1 < toc.tracks.size() ? toc.tracks[i + 1].lba : toc.leadOut;
            // A track without a 451st sector has nothing to compare.
            const bool longEnough = (end - toc.tracks[i].lba) * SamplesPerSector >= Frame450Position + SamplesPerSector;
            windows.push_back(longEnough ? ReadWindow(cd, toc.tracks[i].number) : std::nullopt);
        }
    } catch (...) {
        cd.SetReadOffset(savedOffset);
        throw;
    }
    cd.SetReadOffset(savedOffset);
    probe.detection = DetectReadOffset(lookup.chunks, windows);
    probe.status = probe.detection.found ? DriveOffsetProbe::Status::Found : DriveOffsetProbe::Status::NotFound;
    return probe;
}

std::string DescribeProbe(const DriveOffsetProbe& probe) {
    const OffsetDetection& found = probe.detection;
    switch (probe.status) {
    case DriveOffsetProbe::Status::Found:
        return "Read offset " + std::string(found.offset > 0 ? "+" : "") + std::to_string(found.offset) +
               " samples: " + std::to_string(found.tracksMatched) + " of " + std::to_string(found.tracksTried) +
               " tracks agree, confidence " + std::to_string(found.confidence) + ".";
    case DriveOffsetProbe::Status::NotFound:
        return "No read offset within -3000..+3000 samples matches the AccurateRip database for this disc (" +
               probe.discId + ").";
    case DriveOffsetProbe::Status::NotInDatabase:
        return "The AccurateRip database does not know this disc (" + probe.discId +
               "); try another disc.";
    case DriveOffsetProbe::Status::Failed: return probe.reason;
    }
    return probe.reason;
}

}  // namespace verify
