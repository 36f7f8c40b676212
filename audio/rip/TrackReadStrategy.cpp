#include "rip/TrackReadStrategy.h"

#include <algorithm>
#include <cstring>

#include "pipeline/EACSException.h"

namespace {

// Sectors read in one command by a pass.
constexpr int32_t PassChunkSectors = 75;
// Rounds of re-reads of the sectors in doubt before paranoia takes over.
constexpr int RereadRounds = 8;
// The most sectors one re-read reads at once (a longer run in doubt is read
// in pieces), which bounds what it holds in memory.
constexpr int32_t RereadPieceSectors = 750;
// The cache assumed when the drive's could not be measured: the most the
// probe measures.
constexpr int32_t UnknownCacheSectors = 4096;
constexpr int32_t C2BytesPerSector = CDSectorBytes / 8;
// Sectors a re-read starts before its run at most, and paranoia before what it settles.
constexpr int32_t MaxLeadSectors = 64;
constexpr int32_t ParanoiaLeadSectors = 32;
// Failed reads of a sector after which it is not read again.
constexpr int FailedReadsToGiveUp = 3;
// The progress an auto read has shown, in percent, when the burst read, the
// second read and the re-reads end; paranoia takes the rest, below 100.
constexpr int32_t BurstShare = 50;
constexpr int32_t SecondReadEnd = 90;
constexpr int32_t RereadsEnd = 95;
constexpr int32_t LastShownPercent = 99;

bool AnyC2(const uint8_t* c2) {
    return std::any_of(c2, c2 + C2BytesPerSector, [](uint8_t bits) { return bits != 0; });
}

bool Overlaps(TSectorRange a, TSectorRange b) { return a.First < b.End && b.First < a.End; }

}  // namespace

struct TTrackReadStrategy::TPass {
    TSectorRange Range;
    std::vector<bool> Clean;  // read, without C2 flags

    bool IsClean(int32_t sector) const { return Clean[static_cast<std::size_t>(sector - Range.First)]; }
};

TTrackReadStrategy::TTrackReadStrategy(TCDIn& cd, TStrategySettings settings)
    : cd_(cd), settings_(std::move(settings)) {}

void TTrackReadStrategy::CheckStop() const {
    if (settings_.Stopped && settings_.Stopped()) throw EACSException("Stopped.");
}

TStrategyRead TTrackReadStrategy::Read(const TProve& prove) {
    auto spool = std::make_unique<TTrackSpool>(cd_.RangeReadPlan(), settings_.SpoolFolder);
    disc_ = cd_.DiscSectors();
    const TSectorRange range = spool->Sectors();
    if (settings_.Mode == TRipReadMode::Paranoia) {
        BeginStage(0, LastShownPercent, range.Sectors());
        ReadAllWithParanoia(*spool);
        verify::TrackReadReport report = Report(*spool, "paranoia", 1);
        return {std::move(spool), std::move(report)};
    }
    const bool mayReadAgain = settings_.Mode != TRipReadMode::Burst;
    BeginStage(0, mayReadAgain ? BurstShare : LastShownPercent, range.Sectors());
    const TPass first = ReadPass(range, *spool, [&spool](int32_t sector, const uint8_t* bytes, bool clean) {
        spool->Write(sector, 1, bytes);
        if (clean) spool->Settle(sector);
    });
    const TTrackProof proof = prove(*spool);
    // The database proves every sector, C2 flags or not.
    if (proof == TTrackProof::Accurate) spool->SettleAll();
    const bool secure = proof != TTrackProof::Accurate && mayReadAgain;
    if (secure) ReadSecurely(*spool, first);
    verify::TrackReadReport report = secure ? Report(*spool, "secure", 2) : Report(*spool, "burst", 1);
    if (secure) report.readsAgree = spool->UnsettledSectors() == 0;
    return {std::move(spool), std::move(report)};
}

TTrackReadStrategy::TPass TTrackReadStrategy::ReadPass(TSectorRange range, TTrackSpool& spool, const TSectorTake& take) {
    TPass pass{range, std::vector<bool>(static_cast<std::size_t>(range.Sectors()), false)};
    std::vector<uint8_t> audio(static_cast<std::size_t>(PassChunkSectors) * CDSectorBytes);
    std::vector<uint8_t> c2(static_cast<std::size_t>(PassChunkSectors) * C2BytesPerSector);
    for (int32_t at = range.First; at < range.End;) {
        CheckStop();
        const int32_t from = at;
        const int32_t count = std::min(PassChunkSectors, range.End - at);
        const int32_t read = cd_.ReadSectors(at, count, audio.data(), c2.data());
        for (int32_t i = 0; i < read; ++i) {
            const bool clean = !AnyC2(c2.data() + static_cast<std::ptrdiff_t>(i) * C2BytesPerSector);
            pass.Clean[static_cast<std::size_t>(at + i - range.First)] = clean;
            take(at + i, audio.data() + static_cast<std::ptrdiff_t>(i) * CDSectorBytes, clean);
        }
        at += read;
        lastReadEnd_ = at;
        if (read < count) {
            // The failed sector is silence; the pass goes on after it.
            std::memset(audio.data(), 0, CDSectorBytes);
            take(at, audio.data(), false);
            if (spool.Holds(at) && ++failedReads_[at] >= FailedReadsToGiveUp) spool.GiveUp(at);
            ++at;
        }
        Advance(at - from);
    }
    return pass;
}

void TTrackReadStrategy::DefeatCache(TSectorRange target) {
    const int32_t cache = settings_.CacheSectors < 0 ? UnknownCacheSectors : settings_.CacheSectors;
    if (cache == 0 || lastReadEnd_ < 0) return;
    // What the cache may hold: the last sectors read, and what the drive read ahead of them.
    const TSectorRange cached{lastReadEnd_ - cache - 1, lastReadEnd_ + cache + 1};
    if (!Overlaps(target, cached)) return;
    const TSectorRange nearTarget{target.First - cache - 1, target.End + cache + 1};
    for (const int32_t sector : {target.First - cache - 2, target.End + cache + 1, disc_.First, disc_.End - 1}) {
        if (sector < disc_.First || sector >= disc_.End) continue;
        const TSectorRange away{sector, sector + 1};
        if (Overlaps(away, nearTarget) || Overlaps(away, cached)) continue;
        ReadElsewhere(sector);
        return;
    }
    // A disc smaller than the cache: the disc's end farther from the target,
    // which at least replaces the run the cache holds.
    const int32_t far = target.First - disc_.First > disc_.End - target.End ? disc_.First : disc_.End - 1;
    if (far < target.First || far >= target.End) ReadElsewhere(far);
}

void TTrackReadStrategy::ReadElsewhere(int32_t sector) {
    std::vector<uint8_t> discarded(CDSectorBytes);
    cd_.ReadSectors(sector, 1, discarded.data(), nullptr);
    lastReadEnd_ = sector + 1;
}

void TTrackReadStrategy::ReadSecurely(TTrackSpool& spool, const TPass& first) {
    // The spool holds the first read's bytes: settling or voting leaves them as they are until the re-reads.
    const TSectorRange range = spool.Sectors();
    DefeatCache(range);
    spool.Unsettle();
    BeginStage(BurstShare, SecondReadEnd, range.Sectors());
    std::vector<uint8_t> firstBytes(CDSectorBytes);
    ReadPass(range, spool, [&](int32_t sector, const uint8_t* bytes, bool clean) {
        spool.Read(sector, 1, firstBytes.data());
        const bool agree = std::memcmp(firstBytes.data(), bytes, CDSectorBytes) == 0;
        if (first.IsClean(sector) && clean && agree) {
            spool.Settle(sector);
            return;
        }
        if (first.IsClean(sector)) spool.Vote(sector, firstBytes.data());
        if (clean) spool.Vote(sector, bytes);
    });
    RereadInDoubt(spool);
    ParanoiaForTheRest(spool);
    spool.KeepLikeliestBytes();
}

void TTrackReadStrategy::RereadInDoubt(TTrackSpool& spool) {
    BeginStage(SecondReadEnd, RereadsEnd, int64_t{spool.UnsettledSectors()} * RereadRounds);
    for (int round = 0; round < RereadRounds; ++round) {
        // Runs one sector apart share the settled sector between them.
        const std::vector<TSectorRange> runs = spool.UnsettledRuns(1, true);
        if (runs.empty()) return;
        for (const TSectorRange& run : runs)
            for (int32_t first = run.First; first < run.End; first += RereadPieceSectors)
                RereadRun(spool, {first, std::min(run.End, first + RereadPieceSectors)});
    }
}

void TTrackReadStrategy::RereadRun(TTrackSpool& spool, TSectorRange run) {
    CheckStop();
    const TSectorRange wide{std::max(disc_.First, run.First - lead_), std::min(disc_.End, run.End + 1)};
    DefeatCache(wide);
    std::vector<uint8_t> audio(static_cast<std::size_t>(wide.Sectors()) * CDSectorBytes);
    const auto bytesOf = [&](int32_t sector) {
        return audio.data() + static_cast<std::ptrdiff_t>(sector - wide.First) * CDSectorBytes;
    };
    const TPass reread = ReadPass(wide, spool, [&](int32_t sector, const uint8_t* bytes, bool) {
        std::memcpy(bytesOf(sector), bytes, CDSectorBytes);
    });
    // A side that comes back clean but other than settled means the read
    // slipped (the drive jitters where it started): the next starts earlier.
    for (const int32_t side : {wide.First, wide.End - 1}) {
        if (side >= run.First && side < run.End) continue;
        if (spool.Holds(side) && spool.Settled(side) && reread.IsClean(side) &&
            std::memcmp(bytesOf(side), spool.Bytes(side).data(), CDSectorBytes) != 0) {
            lead_ = std::min(MaxLeadSectors, lead_ * 2);
            return;
        }
    }
    for (int32_t sector = run.First; sector < run.End; ++sector)
        if (reread.IsClean(sector) && !spool.Settled(sector)) spool.Vote(sector, bytesOf(sector));
}

void TTrackReadStrategy::ParanoiaForTheRest(TTrackSpool& spool) {
    const std::vector<TSectorRange> runs = spool.UnsettledRuns(0, true);
    int64_t sectors = 0;
    for (const TSectorRange& run : runs) sectors += run.Sectors() + ParanoiaLeadSectors;
    BeginStage(RereadsEnd, LastShownPercent, sectors);
    for (const TSectorRange& run : runs) {
        CheckStop();
        // Paranoia starts a little before the run, so that it has settled
        // audio to align its first reads with.
        const TSectorRange wide{std::max(disc_.First, run.First - ParanoiaLeadSectors), run.End};
        cd_.ReadWithParanoia(
            wide,
            [&](int32_t first, int32_t count, const uint8_t* bytes, bool lost) {
                for (int32_t sector = std::max(first, run.First); !lost && sector < first + count; ++sector)
                    spool.Settle(sector, bytes + static_cast<std::ptrdiff_t>(sector - first) * CDSectorBytes);
                Advance(count);
            },
            settings_.Stopped);
        lastReadEnd_ = run.End;
    }
}

void TTrackReadStrategy::ReadAllWithParanoia(TTrackSpool& spool) {
    const TSectorRange range = spool.Sectors();
    if (range.Sectors() <= 0) return;
    cd_.ReadWithParanoia(
        range,
        [&](int32_t first, int32_t count, const uint8_t* bytes, bool lost) {
            spool.Write(first, count, bytes);
            for (int32_t sector = first; !lost && sector < first + count; ++sector) spool.Settle(sector);
            Advance(count);
        },
        settings_.Stopped);
}

void TTrackReadStrategy::BeginStage(int32_t from, int32_t to, int64_t sectors) {
    stageFrom_ = from;
    stageTo_ = to;
    stageSectors_ = sectors;
    stageDone_ = 0;
    Advance(0);
}

void TTrackReadStrategy::Advance(int64_t sectors) {
    if (!settings_.Progress) return;
    stageDone_ += sectors;
    const int64_t share = stageSectors_ > 0 ? std::min(stageDone_, stageSectors_) * (stageTo_ - stageFrom_) / stageSectors_ : 0;
    const auto percent = static_cast<int32_t>(stageFrom_ + share);
    if (percent <= shown_) return;
    shown_ = percent;
    settings_.Progress(percent);
}

verify::TrackReadReport TTrackReadStrategy::Report(const TTrackSpool& spool, const char* mode,
                                                   int32_t readsPerSector) {
    verify::TrackReadReport report;
    report.mode = mode;
    report.sectors = spool.Sectors().Sectors();
    if (const std::optional<TDriveReadFacts> facts = cd_.ReadFacts()) {
        report.sectorReads = facts->SectorReads;
        report.rereadSectors = facts->RereadSectors;
        report.c2Sectors = facts->C2Sectors;
        for (int kind = 0; kind < ParanoiaEventCount; ++kind)
            if (const int32_t count = facts->ParanoiaEvents[static_cast<std::size_t>(kind)]; count > 0)
                report.paranoiaEvents[ParanoiaEventName(kind)] = count;
    }
    report.suspicious = spool.Suspicious();
    for (const verify::SuspiciousRange& range : report.suspicious) report.unrecoveredSamples += range.samples;
    report.quality = verify::ReadQuality(report.sectors, spool.UnsettledSectors(), readsPerSector, report.sectorReads);
    report.readsAgree = settings_.Mode == TRipReadMode::Paranoia && spool.UnsettledSectors() == 0;
    return report;
}
