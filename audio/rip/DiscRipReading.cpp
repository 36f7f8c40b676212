// The disc rip's reading through a drive: the probe at the start, each
// track read by the read strategy (TrackReadStrategy.h) with the database's
// answer as its proof, and what a damaged track becomes.
#include <algorithm>

#include "pipeline/EACSException.h"
#include "rip/DiscRip.h"
#include "rip/HiddenTrack.h"
#include "rip/PcmWindow.h"

namespace {

// The report's places counted from the track's INDEX 01, when what was read
// starts earlier (the track's gap read with it).
void CountFromTrackStart(verify::TrackReadReport& report, const std::optional<TPcmWindow>& window) {
    if (!window || window->Skip <= 0) return;
    const int64_t skipped = window->Skip / 4;
    std::vector<verify::SuspiciousRange> moved;
    for (const verify::SuspiciousRange& range : report.suspicious) {
        const int64_t first = std::max<int64_t>(0, range.firstSample - skipped);
        const int64_t end = range.firstSample + range.samples - skipped;
        if (end > first) moved.push_back({first, end - first});
    }
    report.suspicious = std::move(moved);
}

}  // namespace

void TDiscRip::PrepareDriveReading() {
    drive_.reset();
    if (!cd_.ReadFacts()) return;  // a disc image read directly: read as it always is
    TDriveCapabilities drive;
    try {
        drive = cd_.ProbeDrive();
    } catch (const EACSException&) {
        drive.Name = cd_.DriveName();  // its cache unknown: the strategy assumes a large one
    }
    drive_ = drive;
    const TRipReadMode mode = request_.Settings.ReadMode;
    // A whole disc is read in one stream: paranoia unless a burst was asked for.
    const bool burst = mode == TRipReadMode::Burst || (mode == TRipReadMode::Auto && !plan_.Files.WholeDisc);
    cd_.SetReadMode(burst ? TCDReadMode::Burst : TCDReadMode::Paranoia);
}

void TDiscRip::UseReadStrategy(TRipSessionTrack& track, std::optional<TPcmWindow> window,
                               std::function<void(verify::TrackReadReport)> keep) {
    const int32_t number = track.Track;
    const int32_t cache = drive_->CacheSectors.value_or(-1);
    // The track's report counts its test pass's reads too.
    track.BeforeRead = [this] { cd_.ResetReadFacts(); };
    track.ReadWhole = [this, number, window, keep = std::move(keep), cache](const TRipSessionTrack::TReadProgress& progress) {
        // The reads are kept beside the output while the track is read.
        TTrackReadStrategy strategy(cd_, {request_.Settings.ReadMode, cache, plan_.Folder,
                                          [this] { return stopping_.load(); }, progress});
        TStrategyRead read = strategy.Read([&](const TTrackSpool& audio) { return Prove(number, audio, window); });
        CountFromTrackStart(read.Report, window);
        keep(read.Report);
        CheckDamage(read.Report);
        return std::move(read.Audio);
    };
}

TTrackProof TDiscRip::Prove(int32_t track, const TTrackSpool& audio, const std::optional<TPcmWindow>& window) {
    if (track == kHiddenTrack) return TTrackProof::Unknown;  // no database knows it
    std::unique_ptr<verify::TrackChecksummer> sums;
    {
        std::lock_guard lock(mutex_);
        sums = verification_->NewChecksummer(track);
    }
    TPcmTap::Sink sink = [counted = sums.get()](const uint8_t* data, std::size_t bytes) { counted->Add(data, bytes); };
    if (window) sink = WindowedSink(std::move(sink), *window);
    audio.StreamAudio(CDChunkBytes, sink);
    if (readerLookup_.valid()) readerLookup_.wait();  // outside the lock, which Pump takes
    std::lock_guard lock(mutex_);
    UseLookup();
    switch (verification_->VerdictWith(track, sums->Result()).status) {
    case verify::AccurateRipStatus::Accurate: return TTrackProof::Accurate;
    case verify::AccurateRipStatus::NotAccurate: return TTrackProof::NotAccurate;
    default: return TTrackProof::Unknown;
    }
}

void TDiscRip::CheckDamage(const verify::TrackReadReport& report) const {
    if (report.unrecoveredSamples > 0 && request_.Settings.OnDamage == TDamagePolicy::Fail)
        throw EACSException("The track is damaged: " + verify::UnsettledText(report) + ". No file of it is written.");
}

void TDiscRip::AddDriveToLog(verify::RipLogContent& log) {
    if (!drive_) return;
    log.driveFacts = verify::RipLogDrive{drive_->ReportsC2, drive_->CacheSectors, drive_->Overreads};
    if (const std::optional<TDriveReadFacts> facts = cd_.ReadFacts()) log.driveSeconds = facts->DriveSeconds;
}
