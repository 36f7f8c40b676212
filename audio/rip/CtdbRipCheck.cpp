/*
 * Checks a disc rip against the CUETools database and, when the options allow, repairs the rip's
 * audio from an entry's parity. The constructor decides whether the check is on, sets up the
 * checksums and an optional spool, and starts the lookup on a worker. Sink then gives the reading
 * thread one closure per read, which copies every byte into the spool and feeds the track's own
 * words to a checksum part. Finish runs once the rip has ended: it takes the lookup, joins the
 * parts and rates the rip. A rip that differs may then be repaired: syndromes come from the spool,
 * parity is fetched, the differences are XORed into the spool and the rip is rated again. In Sink,
 * SpoolSyndromes and ApplyToSpool alike, a byte's spool offset is its sector number times the
 * sector size.
 */
#include "rip/CtdbRipCheck.h"

#include <algorithm>
#include <cstring>

#include "metadata/DiscToc.h"
#include "verify/CtdbRepair.h"
#include "verify/CtdbSyndromes.h"

namespace {

// One CD audio sector holds 588 stereo samples of two 16-bit words each, so 588 × 4 = 2352 bytes;
// the 588 in MarkRepaired is the same sample count.
constexpr int64_t kSectorBytes = 2352;
// The spool is read back in pieces of this many sectors.
constexpr int64_t kSpoolReadSectors = 450;

// Any exception from making the client or from the lookup becomes a lookup holding only the TOC id
// and the error text, so the worker's future never throws and its empty entry list offers no
// parity.
verify::CtdbLookup AskCtdb(const verify::CtdbToc& toc, const verify::VerificationOptions& options) {
    try {
        const net::HttpClient http(verify::CtdbHttpOptions(options.userAgent));
        return verify::CtdbClient(http, options.ctdbUrl).Lookup(toc);
    } catch (const std::exception& e) {
        verify::CtdbLookup failed;
        failed.tocId = verify::CtdbTocId(toc);
        failed.reason = e.what();
        return failed;
    }
}

// An entry counts only when its stride is half a layout row and it covers as many audio sectors as
// the rip; the spooling decision, the repair candidates and the known-layout test all go through
// this check.
bool Comparable(const verify::CtdbEntry& entry, const verify::CtdbToc& toc) {
    return entry.stride == verify::CtdbLayout::kRowWords / 2 && entry.toc.AudioSectors() == toc.AudioSectors();
}

// The rip's syndromes, from the spooled audio of the disc's checked span.
std::optional<verify::CtdbColumnSyndromes> SpoolSyndromes(const TPcmSpool& spool, const verify::CtdbToc& toc) {
    verify::CtdbSyndromeCalculator syndromes(verify::CtdbLayout::ForSectors(toc.AudioSectors()));
    std::vector<uint16_t> words(static_cast<std::size_t>(kSpoolReadSectors * kSectorBytes / 2));
    // Reads from the first audio sector to the audio end in pieces; with 1000 sectors to read, the
    // pieces are 450, 450 and 100 sectors.
    for (int32_t sector = toc.FirstAudioSector(); sector < toc.AudioEnd();) {
        const auto count = static_cast<int32_t>(std::min<int64_t>(kSpoolReadSectors, toc.AudioEnd() - sector));
        const std::size_t bytes = static_cast<std::size_t>(count * kSectorBytes);
        // Any failed read abandons the whole calculation and gives nothing.
        if (!spool.Read(sector * kSectorBytes, reinterpret_cast<uint8_t*>(words.data()), bytes)) return std::nullopt;
        syndromes.Add(words.data(), bytes / 2);
        sector += count;
    }
    return syndromes.Result();
}

// The stretches of `samples` (ascending) that lie within five seconds of
// each other, counted from `origin`.
std::vector<verify::CtdbSampleRange> Stretches(const std::vector<int64_t>& samples, int64_t origin) {
    // Five seconds at 44,100 samples a second is 220,500 samples.
    constexpr int64_t kJoined = 5 * 44100;
    std::vector<verify::CtdbSampleRange> ranges;
    for (const int64_t sample : samples) {
        // The gap is measured from the previous stretch's last sample in absolute terms; with
        // origin 1000 and samples 1000, 100000 and 400000, the first two join as {0, 99000} (gap
        // 99000 ≤ 220500) and the third starts {399000, 399000}. Ranges are inclusive at both
        // ends.
        if (!ranges.empty() && sample - (ranges.back().last + origin) <= kJoined)
            ranges.back().last = sample - origin;
        else
            ranges.push_back({sample - origin, sample - origin});
    }
    return ranges;
}

}  // namespace

// Every entry but the last is a track, marked as data when its flags differ from the audio flags;
// the last entry gives only the leadout. An empty list gives a default TOC.
verify::CtdbToc CtdbTocFromEntries(const std::vector<CR_TOCENTRY>& entries) {
    verify::CtdbToc toc;
    if (entries.empty()) return toc;
    for (std::size_t i = 0; i + 1 < entries.size(); ++i)
        toc.tracks.push_back({metadata::RealStartSector(entries[i]), entries[i].TrackFlags != CR_AUDIO_TRACK_FLAGS});
    toc.leadout = entries.back().StartSector;
    return toc;
}

// What one read has given so far; fed on the reading thread, read once the rip has ended.
struct TCtdbRipCheck::TStretchState {
    int64_t first = 0;  // the read's first byte in the spool
    // Counts every byte the sink has received, whether or not it belongs to the track; first +
    // seen is where the next chunk goes in the spool.
    int64_t seen = 0;
    // The track's own bytes in the read, and the checksums' part for them.
    int64_t trackSkip = 0;
    int64_t trackKeep = 0;
    int64_t firstWord = 0;  // the stream word of the read's first byte (from the first audio track's INDEX 01)
    // Comes from the checksums' NewPart; the sink adds nothing through a null part.
    verify::CtdbChecksumPart* part = nullptr;
    // A scratch buffer that is reused and resized to each misaligned chunk's word count.
    std::vector<uint16_t> aligned;  // for a chunk whose words are not aligned
};

TCtdbRipCheck::TCtdbRipCheck(const std::vector<CR_TOCENTRY>& toc, const verify::VerificationOptions& options,
                             const std::filesystem::path& folder)
    : TCtdbRipCheck(CtdbTocFromEntries(toc), options, folder) {}

TCtdbRipCheck::TCtdbRipCheck(verify::CtdbToc toc, const verify::VerificationOptions& options,
                             const std::filesystem::path& folder)
    : options_(options), toc_(std::move(toc)) {
    // Maps an audio index to its CD track number; when a data track comes first, audio index 0 is
    // track 2.
    for (std::size_t i = 0; i < toc_.tracks.size(); ++i)
        if (!toc_.tracks[i].data) audioNumbers_.push_back(static_cast<int32_t>(i + 1));
    // Off when the options leave the database out, when the disc has no audio track, or when the
    // layout for its audio span is not usable. In that case no checksums, spool or lookup exist,
    // and lookup_ stays invalid, so Finish and the destructor do nothing.
    on_ = options_.ctdb && !audioNumbers_.empty() &&
          verify::CtdbLayout::ForSectors(toc_.AudioSectors()).Usable();
    if (!on_) return;
    checksums_ = std::make_unique<verify::CtdbRipChecksums>(toc_);
    // The spool exists only when repair is among the options.
    if (options_.ctdbRepair) spool_ = std::make_unique<TPcmSpool>(folder);
    // The worker gets its own copies of the TOC and options, plus a share of the spooling flag
    // that the sinks also hold.
    lookup_ = std::async(std::launch::async, [toc = toc_, options = options_, spooling = spooling_] {
        verify::CtdbLookup lookup = AskCtdb(toc, options);
        const bool parity = std::any_of(lookup.entries.begin(), lookup.entries.end(), [&toc](const verify::CtdbEntry& entry) {
            return Comparable(entry, toc) && !entry.parityUrl.empty();
        });
        // Clearing the flag stops further spool writes. The partial spool is then never read,
        // because Repair's candidates must pass this same test and there would be none.
        if (!parity) spooling->store(false, std::memory_order_relaxed);
        return lookup;
    });
}

TCtdbRipCheck::~TCtdbRipCheck() {
    // Blocks until the worker's lookup is over, unless Finish has already taken it.
    if (lookup_.valid()) lookup_.wait();
}

TPcmSink TCtdbRipCheck::Sink(std::size_t stretch, int32_t readFirst, TSectorRange track) {
    // Null when off, so callers add no sink.
    if (!on_) return nullptr;
    auto state = std::make_shared<TStretchState>();
    // With readFirst 1000 and a 300-sector track from sector 1010, the read starts at spool byte
    // 2,352,000, trackSkip is 23,520 and trackKeep is 705,600.
    state->first = readFirst * kSectorBytes;
    state->trackSkip = int64_t{track.First - readFirst} * kSectorBytes;
    state->trackKeep = int64_t{track.Sectors()} * kSectorBytes;
    state->firstWord = int64_t{readFirst - toc_.FirstAudioSector()} * verify::CtdbLayout::kWordsPerSector;
    state->part = checksums_->NewPart(track.First, track.End);
    // A second Sink with the same stretch id replaces the first one's state for Stretch.
    stretches_[stretch] = state;
    TPcmSpool* spool = spool_.get();
    // The closure shares its state with stretches_, so Stretch sees how far the read got.
    return [state, spool, spooling = spooling_](const uint8_t* data, std::size_t bytes) {
        if (spool && spooling->load(std::memory_order_relaxed)) spool->Write(state->first + state->seen, data, bytes);
        verify::CtdbChecksumPart* part = state->part;
        // Intersects this chunk's bytes [seen, seen + bytes) with the track's [trackSkip,
        // trackSkip + trackKeep); with seen 20,000, an 8,000-byte chunk and trackSkip 23,520, only
        // bytes 23,520 to 28,000 count.
        const int64_t from = std::max(state->trackSkip, state->seen);
        const int64_t to = std::min(state->trackSkip + state->trackKeep, state->seen + static_cast<int64_t>(bytes));
        if (part && to > from) {
            // The words of [from, to) that the part covers.
            const int64_t firstWord = std::max(state->firstWord + from / 2, part->From() + 0);
            const int64_t endWord = std::min(state->firstWord + to / 2, part->To());
            if (endWord > firstWord) {
                // Turns the word offset back into a byte offset within the chunk: in that example
                // firstWord − state->firstWord is 11,760, and 2 × 11,760 − 20,000 gives 3,520
                // bytes into the chunk.
                const uint8_t* words = data + (2 * (firstWord - state->firstWord) - state->seen);
                const auto count = static_cast<std::size_t>(endWord - firstWord);
                // A chunk may start at an odd address; its words are then copied into the aligned
                // buffer before Add.
                if (reinterpret_cast<uintptr_t>(words) % alignof(uint16_t) == 0) {
                    part->Add(reinterpret_cast<const uint16_t*>(words), count);
                } else {
                    state->aligned.resize(count);
                    std::memcpy(state->aligned.data(), words, count * 2);
                    part->Add(state->aligned.data(), count);
                }
            }
        }
        // seen advances by the whole chunk, counted or not, which keeps spool positions and the
        // track window in step.
        state->seen += static_cast<int64_t>(bytes);
    };
}

// Nothing when Sink was never called with this id; otherwise bytes is how much the read has
// delivered so far.
std::optional<TCtdbRipCheck::TStretch> TCtdbRipCheck::Stretch(std::size_t stretch) const {
    const auto found = stretches_.find(stretch);
    if (found == stretches_.end()) return std::nullopt;
    return TStretch{found->second->first, found->second->seen};
}

// Gives the position of `number` in audioNumbers_, or nothing for a data track or an unknown
// number.
std::optional<std::size_t> TCtdbRipCheck::AudioIndex(int32_t number) const {
    const auto found = std::find(audioNumbers_.begin(), audioNumbers_.end(), number);
    if (found == audioNumbers_.end()) return std::nullopt;
    return static_cast<std::size_t>(found - audioNumbers_.begin());
}

std::optional<verify::CtdbTrackConfidence> TCtdbRipCheck::Track(int32_t number) const {
    const std::optional<std::size_t> index = AudioIndex(number);
    // Also nothing when the rating holds fewer tracks than the index.
    if (!rating_ || !index || *index >= rating_->tracks.size()) return std::nullopt;
    const verify::CtdbDiscConfidence::Status status = rating_->status;
    if (status != verify::CtdbDiscConfidence::Status::Accurate && status != verify::CtdbDiscConfidence::Status::Differs)
        return std::nullopt;  // the database does not know the disc
    return rating_->tracks[*index];
}

// Pairs each rated track with its CD number by audio index, so the result follows audioNumbers_,
// which is ascending.
std::vector<int32_t> TCtdbRipCheck::RepairedTracks() const {
    std::vector<int32_t> repaired;
    if (!rating_) return repaired;
    for (std::size_t i = 0; i < rating_->tracks.size() && i < audioNumbers_.size(); ++i)
        if (rating_->tracks[i].status == verify::CtdbTrackConfidence::Status::Repaired) repaired.push_back(audioNumbers_[i]);
    return repaired;
}

void TCtdbRipCheck::RepairNotWritten(int32_t number) {
    const std::optional<std::size_t> index = AudioIndex(number);
    if (!rating_ || !index) return;
    verify::CtdbTrackConfidence& track = rating_->tracks[*index];
    int64_t samples = 0;
    // Ranges are inclusive, so {100, 104} counts 5 samples.
    for (const verify::CtdbSampleRange& range : track.repaired) samples += range.last - range.first + 1;
    // The track goes back to differing, with its repaired samples as the differences and no
    // confidence.
    track.status = verify::CtdbTrackConfidence::Status::Differs;
    track.differingSamples = samples;
    track.firstDifferingSample = track.repaired.empty() ? 0 : track.repaired.front().first;
    track.confidence = 0;
    track.repaired.clear();
}

void TCtdbRipCheck::Finish(const std::atomic<bool>* stop, const std::function<void()>& repairing) {
    // Also does nothing on a second call, since get below leaves the future invalid.
    if (!on_ || !lookup_.valid()) return;
    // Waits here if the lookup is still running.
    const verify::CtdbLookup lookup = lookup_.get();
    const std::optional<verify::CtdbDiscChecksums> checksums = checksums_->Join();
    if (!checksums) {
        note_ = "not checked, the rip does not cover every audio track";
        return;
    }
    rating_ = verify::RateCtdbRip(toc_, lookup, *checksums);
    // Only a rip that differs goes further; any other rating stands as it is.
    if (rating_->status != verify::CtdbDiscConfidence::Status::Differs) return;
    // A track none of the entries of the disc's own layout confirms differs from them.
    const bool knownLayout = std::any_of(lookup.entries.begin(), lookup.entries.end(), [this](const verify::CtdbEntry& entry) {
        return Comparable(entry, toc_) && entry.toc == toc_;
    });
    // Without such an entry, NoMatch stays as rated.
    for (verify::CtdbTrackConfidence& track : rating_->tracks)
        if (knownLayout && track.status == verify::CtdbTrackConfidence::Status::NoMatch)
            track.status = verify::CtdbTrackConfidence::Status::Differs;
    if (!options_.ctdbRepair) return;
    // Called before Repair, which may spend seconds downloading parity.
    if (repairing) repairing();
    Repair(lookup, *checksums, stop);
}

void TCtdbRipCheck::Repair(const verify::CtdbLookup& lookup, const verify::CtdbDiscChecksums& checksums,
                           const std::atomic<bool>* stop) {
    // Only comparable entries with a parity address can repair.
    std::vector<std::size_t> candidates;
    for (std::size_t e = 0; e < lookup.entries.size(); ++e)
        if (Comparable(lookup.entries[e], toc_) && !lookup.entries[e].parityUrl.empty()) candidates.push_back(e);
    if (candidates.empty()) {
        repairNote_ = "no entry of the database has parity to repair from";
        return;
    }
    if (!spool_ || !spool_->Usable()) {
        repairNote_ = "the disc's audio could not be kept for a repair";
        return;
    }
    // Highest confidence first; ties keep the database's order.
    std::stable_sort(candidates.begin(), candidates.end(), [&lookup](std::size_t a, std::size_t b) {
        return lookup.entries[a].confidence > lookup.entries[b].confidence;
    });
    // The spool's syndromes are computed once and reused for every candidate.
    const std::optional<verify::CtdbColumnSyndromes> ours = SpoolSyndromes(*spool_, toc_);
    if (!ours) {
        repairNote_ = "the spooled audio could not be read back";
        return;
    }
    net::HttpOptions httpOptions = verify::CtdbHttpOptions(options_.userAgent);
    // Lets `stop` cut off a parity download that is in progress.
    httpOptions.cancel = stop;
    const net::HttpClient http(httpOptions);
    const verify::CtdbClient client(http, options_.ctdbUrl);
    // The first entry that repairs wins. An entry that fails leaves its reason as the note and the
    // next one is tried, so once all have failed, the note holds the last reason.
    for (const std::size_t e : candidates) {
        if (stop && stop->load()) {
            repairNote_ = "stopped";
            return;
        }
        const verify::CtdbEntry& entry = lookup.entries[e];
        verify::CtdbParityFetcher fetcher(client, entry);
        const verify::CtdbRepair repair = verify::RepairAgainstCtdbEntry(
            checksums, *ours, entry, [&fetcher](int parity) { return fetcher.Fetch(parity); }, fetcher.MaxParity());
        if (repair.status != verify::CtdbRepair::Status::Repaired) {
            repairNote_ = repair.reason;
            continue;
        }
        // Failing to write the differences into the spool ends the repair without trying other
        // entries.
        if (!ApplyToSpool(repair.fixes)) {
            repairNote_ = "the spooled audio could not be corrected";
            return;
        }
        // Rates the rip again with the repair; clearing the note shows that the repair was made.
        MarkRepaired(lookup, checksums, e, repair);
        repairNote_.clear();
        return;
    }
}

bool TCtdbRipCheck::ApplyToSpool(const std::vector<verify::CtdbFix>& fixes) {
    // fix.word counts 16-bit words from the first audio sector's first byte.
    const int64_t origin = toc_.FirstAudioSector() * kSectorBytes;
    for (const verify::CtdbFix& fix : fixes) {
        uint8_t word[2];
        const int64_t position = origin + 2 * fix.word;
        if (!spool_->Read(position, word, 2)) return false;
        // Words are little-endian: a difference of 0x1234 flips byte 0 by 0x34 and byte 1 by 0x12.
        word[0] ^= static_cast<uint8_t>(fix.difference & 0xFF);
        word[1] ^= static_cast<uint8_t>(fix.difference >> 8);
        // Write's result is not checked here; the outcome rests on Usable after the loop.
        spool_->Write(position, word, 2);
    }
    return spool_->Usable();
}

void TCtdbRipCheck::MarkRepaired(const verify::CtdbLookup& lookup, const verify::CtdbDiscChecksums& checksums,
                                 std::size_t entry, const verify::CtdbRepair& repair) {
    // One slot per entry, with only the repairing entry's slot filled.
    std::vector<std::optional<verify::CtdbRepair>> repairs(lookup.entries.size());
    repairs[entry] = repair;
    verify::CtdbDiscConfidence rated = verify::RateCtdbRip(toc_, lookup, checksums, repairs);
    const std::vector<int32_t> starts = toc_.AudioStarts();
    const std::vector<int64_t> samples = repair.RepairedSamples();
    for (std::size_t t = 0; t < rated.tracks.size(); ++t) {
        // The samples of the track, from its INDEX 01 to the next track's.
        const int64_t first = int64_t{starts[t] - toc_.FirstAudioSector()} * 588;
        // The last track runs to the end of the samples.
        const int64_t end = t + 1 < starts.size() ? int64_t{starts[t + 1] - toc_.FirstAudioSector()} * 588 : INT64_MAX;
        std::vector<int64_t> inTrack;
        std::copy_if(samples.begin(), samples.end(), std::back_inserter(inTrack),
                     [first, end](int64_t sample) { return sample >= first && sample < end; });
        // A track with no repaired sample keeps the rating RateCtdbRip gave it.
        if (inTrack.empty()) continue;
        verify::CtdbTrackConfidence& track = rated.tracks[t];
        track.status = verify::CtdbTrackConfidence::Status::Repaired;
        track.confidence = lookup.entries[entry].confidence;
        // Stretches are counted from the track's first sample.
        track.repaired = Stretches(inTrack, first);
    }
    // The repaired disc is the entry's.
    rated.status = verify::CtdbDiscConfidence::Status::Accurate;
    // The disc's confidence is at least the repairing entry's.
    rated.confidence = std::max(rated.confidence, lookup.entries[entry].confidence);
    rating_ = std::move(rated);
}
