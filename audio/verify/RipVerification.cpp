#include "verify/RipVerification.h"

#include <stdexcept>

#include "metadata/DiscToc.h"

namespace verify {

DiscToc DiscTocFromEntries(const std::vector<CR_TOCENTRY>& entries) {
    DiscToc toc;
    if (entries.empty()) return toc;
    for (std::size_t i = 0; i + 1 < entries.size(); ++i) {
        toc.tracks.push_back({static_cast<int>(i + 1), metadata::RealStartSector(entries[i]),
                              entries[i].TrackFlags == CR_AUDIO_TRACK_FLAGS});
    }
    toc.leadOut = entries.back().StartSector;
    return toc;
}

AccurateRipLookup LookUpAccurateRip(const AccurateRipDiscId& id, const VerificationOptions& options) {
    const net::HttpClient http(AccurateRipHttpOptions(options.userAgent));
    return AccurateRipClient(http, options.accurateRipUrl).Lookup(id);
}

RipVerification::RipVerification(DiscToc toc, VerificationOptions options)
    : toc_(std::move(toc)), options_(std::move(options)) {
    try {
        discId_ = ComputeAccurateRipDiscId(toc_);
    } catch (const std::invalid_argument&) {
        // A disc without audio has no identity; nothing of it is ripped either.
    }
}

RipVerification::~RipVerification() = default;

int RipVerification::AudioPosition(int track) const {
    int position = 0;
    for (const TocTrack& entry : toc_.tracks) {
        if (entry.audio) ++position;
        if (entry.number == track) return entry.audio ? position : 0;
    }
    return 0;
}

std::unique_ptr<TrackChecksummer> RipVerification::NewChecksummer(int track) const {
    const int position = AudioPosition(track);
    const int audioTracks = discId_ ? discId_->audioTracks : 0;
    return std::make_unique<TrackChecksummer>(TrackPlace{position == 1, position == audioTracks});
}

void RipVerification::RecordCopy(int track, TrackChecksums sums, const std::vector<std::string>& files,
                                 std::optional<int64_t> fileOffset, bool fileHoldsTrack) {
    tracks_[track].copy = std::move(sums);
    tracks_[track].files = files;
    tracks_[track].fileOffset = fileOffset;
    tracks_[track].fileHoldsTrack = fileHoldsTrack;
    if (!MayMatchShifted()) tracks_[track].copy->edges = TrackEdges{};
}

bool RipVerification::MayMatchShifted() const {
    return options_.accurateRip && discId_ && (!lookup_ || lookup_->status == AccurateRipLookup::Status::Found);
}

void RipVerification::DropEdgesUnlessNeeded() {
    if (MayMatchShifted()) return;
    for (auto& [number, track] : tracks_)
        if (track.copy) track.copy->edges = TrackEdges{};
}

void RipVerification::UseLookup(AccurateRipLookup lookup) {
    lookup_ = std::move(lookup);
    DropEdgesUnlessNeeded();
}

void RipVerification::RecordTest(int track, uint32_t crc32) { tracks_[track].testCrc = crc32; }

void RipVerification::LookUp() {
    if (!options_.accurateRip || lookup_) return;
    if (!discId_) {
        lookup_ = AccurateRipLookup{AccurateRipLookup::Status::NotInDatabase, {}, ""};
        return;
    }
    UseLookup(LookUpAccurateRip(*discId_, options_));
}

std::map<int, TrackVerdict> RipVerification::Verdicts() {
    std::map<int, TrackVerdict> verdicts;
    if (!options_.accurateRip || !discId_) {
        for (const auto& [number, track] : tracks_) {
            if (track.copy) verdicts[number] = TrackVerdict{};
        }
        return verdicts;
    }
    const std::vector<TrackVerdict> matched = MatchTracks(*lookup_, CopiesByPosition());
    for (const auto& [number, track] : tracks_) {
        const int position = AudioPosition(number);
        if (track.copy && position > 0) verdicts[number] = matched[static_cast<std::size_t>(position - 1)];
    }
    return verdicts;
}

std::vector<std::optional<TrackChecksums>> RipVerification::CopiesByPosition() {
    LookUp();
    std::vector<std::optional<TrackChecksums>> byPosition(static_cast<std::size_t>(discId_->audioTracks));
    for (const auto& [number, track] : tracks_) {
        const int position = AudioPosition(number);
        if (track.copy && position > 0) byPosition[static_cast<std::size_t>(position - 1)] = track.copy;
    }
    return byPosition;
}

TrackVerdict RipVerification::VerdictWith(int track, const TrackChecksums& sums) {
    const int position = AudioPosition(track);
    if (!options_.accurateRip || !discId_ || position == 0) return TrackVerdict{};
    std::vector<std::optional<TrackChecksums>> byPosition = CopiesByPosition();
    byPosition[static_cast<std::size_t>(position - 1)] = sums;
    return MatchTracks(*lookup_, byPosition)[static_cast<std::size_t>(position - 1)];
}

bool RipVerification::TestAndCopyDiffer(int track) const {
    const auto found = tracks_.find(track);
    return found != tracks_.end() && found->second.copy && found->second.testCrc &&
           *found->second.testCrc != found->second.copy->crc32;
}

RipLogContent RipVerification::Log(const std::string& program, const std::string& date, const std::string& drive,
                                   int32_t readOffset, bool testAndCopy) {
    RipLogContent log;
    log.program = program;
    log.date = date;
    log.drive = drive;
    log.readOffset = readOffset;
    log.testAndCopy = testAndCopy;
    log.accurateRipId = discId_ ? discId_->Text() : "";
    const std::map<int, TrackVerdict> verdicts = Verdicts();
    for (const auto& [number, track] : tracks_) {
        if (!track.copy) continue;
        const TrackChecksums& sums = *track.copy;
        const std::string file = track.files.empty() ? std::string() : track.files.front();
        const std::vector<std::string> others =
            track.files.empty() ? std::vector<std::string>() : std::vector(track.files.begin() + 1, track.files.end());
        RipLogTrack entry{number, file, sums.samples, sums.peak, sums.crc32, sums.crc32WithoutNulls,
                          track.testCrc, sums.accurateRipV1, sums.accurateRipV2, verdicts.at(number),
                          track.fileOffset, track.fileHoldsTrack, others, std::nullopt, std::nullopt, std::nullopt};
        log.tracks.push_back(std::move(entry));
    }
    return log;
}

}  // namespace verify
