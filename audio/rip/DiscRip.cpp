/*
 * Runs one rip of a CD from plan to log. Plan reads the disc's structure and plans each format's
 * files, either one per track or one for the whole disc. Start makes the folders, starts the
 * AccurateRip lookup on a worker and the CUETools check, builds the session tracks with their
 * checksum, database and loudness sinks, and starts the session. While the session runs, the owner
 * calls Pump, which hands each queued event to HandleEvent; a track's Done event takes its verdict
 * and records it. File completions can take that same verdict earlier through TagVerdict and
 * TrackLoudness, so the per-track states are guarded by mutex_. Finish then rates the rip in the
 * CUETools database, measures the album and writes playlists, cue sheets, covers and the log,
 * after Pump has reported the end.
 */
#include "rip/DiscRip.h"
#include "rip/DiscRipParts.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <set>
#include <system_error>

#include "dsp/LoudnessMeterThread.h"
#include "pipeline/EACSException.h"
#include "rip/HiddenTrack.h"
#include "rip/MetadataTags.h"
#include "rip/RipCueSheet.h"
#include "rip/RipTrackChoice.h"
#include "rip/TrackTags.h"
#include "rip/WholeDiscChecksums.h"
#include "tags/CoverFit.h"
#include "tags/TagWriter.h"
#include "verify/DriveOffsetStore.h"
#include "verify/ProgramIdentity.h"
#include "verify/TrackOverallVerdict.h"

namespace fs = std::filesystem;

namespace {

// The earlier rip's tracks that this one did not rip again join its log, in
// the disc's order.
void KeepEarlierTracks(verify::RipLogContent& log, const verify::RipLogContent& earlier) {
    // A track counts as ripped again when this log already holds its number.
    for (const verify::RipLogTrack& track : earlier.tracks) {
        const bool again = std::any_of(log.tracks.begin(), log.tracks.end(),
                                       [&](const verify::RipLogTrack& ripped) { return ripped.number == track.number; });
        if (!again) log.tracks.push_back(track);
    }
    // A track left out before stays left out unless this rip ripped it or left it out itself.
    for (const verify::RipLogNotRipped& left : earlier.notRipped) {
        const auto same = [&](const auto& entry) { return entry.number == left.number; };
        if (std::none_of(log.tracks.begin(), log.tracks.end(), same) &&
            std::none_of(log.notRipped.begin(), log.notRipped.end(), same))
            log.notRipped.push_back(left);
    }
    // Both lists end up ordered by track number; the stable sort keeps entries with the same
    // number in the order they were added.
    std::stable_sort(log.notRipped.begin(), log.notRipped.end(),
                     [](const verify::RipLogNotRipped& a, const verify::RipLogNotRipped& b) { return a.number < b.number; });
    std::stable_sort(log.tracks.begin(), log.tracks.end(),
                     [](const verify::RipLogTrack& a, const verify::RipLogTrack& b) { return a.number < b.number; });
}

// A failed lookup comes back as a Failed result with the exception's text, instead of being thrown
// through the shared future.
verify::AccurateRipLookup AskDatabase(const verify::AccurateRipDiscId& id, const verify::VerificationOptions& options) {
    try {
        return verify::LookUpAccurateRip(id, options);
    } catch (const std::exception& e) {
        return {verify::AccurateRipLookup::Status::Failed, {}, e.what()};
    }
}

}  // namespace

TDiscRip::TDiscRip(TCDIn& cd, TDiscRipRequest request, TCallbacks callbacks)
    : cd_(cd), request_(std::move(request)), callbacks_(std::move(callbacks)) {}

// The session is stopped and destroyed in the body, before any member is destroyed, since its
// sinks and callbacks point into this object's states.
TDiscRip::~TDiscRip() {
    if (session_) session_->Stop();
    session_.reset();
}

// --- Planning ----------------------------------------------------------------

void TDiscRip::Plan() {
    structure_ = ReadDiscStructure(cd_);
    plan_.Folder = request_.Folder;
    plan_.Tracks = request_.Tracks;
    plan_.Found = request_.Found;
    plan_.AudioTrackCount = AudioTrackCount(cd_);
    plan_.TagChoice = request_.Settings.Tags;
    plan_.Files = request_.Settings.Files;
    plan_.Cover = request_.Cover;
    titles_ = TitlesForLog(plan_.Found);
    // Emptied so that a repeated Plan does not add to an earlier plan's files.
    files_.clear();
    wholeDiscTracks_.clear();
    if (plan_.Files.WholeDisc)
        PlanWholeDisc();
    else
        PlanTracks();
    // Runs after planning, which sets disc_ and with it the cover.
    NoteCoversLeftOut();
}

void TDiscRip::NoteCoversLeftOut() {
    notices_.clear();
    // Nothing to note without a cover or when covers are not embedded.
    if (!disc_.Cover || !plan_.Files.EmbedCover) return;
    for (const TRipFormat* format : request_.Settings.Formats) {
        const std::optional<TTagFormat>& tags = format->TagFormat;
        if (!tags || CoverFits(*tags, *disc_.Cover)) continue;
        std::string message = CoverTooLargeMessage(*tags, *disc_.Cover);
        // One notice per distinct message, however many formats share it.
        if (std::find(notices_.begin(), notices_.end(), message) == notices_.end()) notices_.push_back(std::move(message));
    }
}

void TDiscRip::PlanTracks() {
    TRipPlanRequest plan = plan_;
    TDiscTagValues disc;
    for (const TRipFormat* format : request_.Settings.Formats) {
        plan.Format = format;
        // Each format is planned from the same request with only its format changed, so disc_ ends
        // up holding the last format's disc values.
        TRipPlan planned = PlanRip(plan);
        disc = std::move(planned.Disc);
        files_.push_back(std::move(planned.Files));
    }
    disc_ = std::move(disc);
}

void TDiscRip::PlanWholeDisc() {
    whole_ = WholeDiscSectors(structure_);
    TRipPlanRequest plan = plan_;
    for (const TRipFormat* format : request_.Settings.Formats) {
        plan.Format = format;
        TWholeDiscPlan planned = PlanWholeDiscRip(plan);
        // Here, unlike PlanTracks, disc_ comes from the first format.
        if (files_.empty()) disc_ = planned.Disc;
        files_.push_back({std::move(planned.File)});
        wholeDiscTracks_.push_back(std::move(planned.Tracks));
    }
}

// True as soon as one file of one format is not skipped.
bool TDiscRip::HasWork() const {
    for (const std::vector<TRipFile>& files : files_)
        for (const TRipFile& file : files)
            if (!file.Skip) return true;
    return false;
}

// at() throws for an index past the session's tracks.
int64_t TDiscRip::TrackBytes(std::size_t index) const { return states_.at(index).Bytes; }

std::size_t TDiscRip::SessionTracks() const noexcept { return states_.size(); }

// --- Starting ----------------------------------------------------------------

void TDiscRip::Start() {
    // The output folder is made first; a per-track rip then makes each format's folders and checks
    // them against links.
    MakeOutputFolder();
    if (!plan_.Files.WholeDisc) {
        for (const std::vector<TRipFile>& files : files_) {
            CreateRipFolders(files);
            RefuseLinkedRipFolders(plan_.Folder, files);
        }
    }
    // Verification must come before the session tracks, whose sinks use verification_ and ctdb_.
    StartVerification();
    PrepareDriveReading();
    std::vector<TRipSessionTrack> tracks = plan_.Files.WholeDisc ? WholeDiscSessionTrack() : TrackSessionTracks();
    session_ = std::make_unique<TRipSession>(cd_, std::move(tracks), request_.Settings.Session);
    // The forwarding closure reads OnEventsQueued at each call, so it may be set after Start.
    session_->OnEventsQueued = [this] {
        if (OnEventsQueued) OnEventsQueued();
    };
    session_->Start();
}

// Made only once every other check has passed, so that a refused rip leaves
// no folder behind.
void TDiscRip::MakeOutputFolder() const {
    const fs::path& folder = plan_.Folder;
    std::error_code error;
    // The error_code overload reports instead of throwing; the is_directory test also catches an
    // existing file of that name.
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder))
        throw EACSException("Cannot create the output folder " + folder.string() +
                            (error ? ": " + error.message() : ": a file of that name is in the way") + ".");
}

void TDiscRip::StartVerification() {
    // A read offset in the settings wins; otherwise the one stored for the drive is used,
    // otherwise 0.
    const int32_t offset = request_.Settings.ReadOffset ? *request_.Settings.ReadOffset
                                               : verify::StoredReadOffset(cd_.DriveName()).value_or(0);
    cd_.SetReadOffset(offset);
    verification_ = std::make_unique<verify::RipVerification>(verify::DiscTocFromEntries(cd_.TableOfContents()),
                                                              request_.Settings.Verification);
    ctdb_ = std::make_unique<TCtdbRipCheck>(cd_.TableOfContents(), request_.Settings.Verification, plan_.Folder);
    // When verification already has verdicts, no lookup is made and lookup_ stays invalid, which
    // UseLookup and TagVerdict take as nothing to wait for.
    if (verification_->VerdictsReady()) return;
    // One request for the disc, on a worker: the drive need not wait for it.
    lookup_ = std::async(std::launch::async, AskDatabase, *verification_->DiscId(), request_.Settings.Verification).share();
    sessionLookup_ = lookup_;
    readerLookup_ = lookup_;
}

std::vector<TRipSessionTrack> TDiscRip::TrackSessionTracks() {
    const std::vector<CR_TOCENTRY> toc = cd_.TableOfContents();
    const TRipFileChoices& choices = plan_.Files;
    std::vector<TRipSessionTrack> tracks;
    states_.clear();
    // Reserving the file count, which bounds the number of states, keeps every pointer and
    // reference taken below valid while the session runs.
    states_.reserve(files_.front().size());  // the sinks below keep pointers into it
    // i walks the first format's files; each other format's list is indexed at the same position
    // for the same track.
    for (std::size_t i = 0; i < files_.front().size(); ++i) {
        TRipSessionTrack track;
        track.Track = files_.front()[i].Track;
        // The state's index, which the session files are also given, is its position in states_,
        // not the file index i, since a track whose files are all skipped gets no state.
        const std::size_t index = states_.size();
        std::vector<std::string> logNames;
        for (std::size_t format = 0; format < files_.size(); ++format) {
            const TRipFile& target = files_[format][i];
            if (target.Skip) continue;
            track.Files.push_back(SessionFile(index, *request_.Settings.Formats[format], target));
            logNames.push_back(target.FinalPath.filename().string());
        }
        if (track.Files.empty()) continue;  // an existing file stays in every format
        track.Deemphasis = request_.Settings.Files.Deemphasis && structure_.IsPreEmphasised(track.Track);
        TTrackState& state = states_.emplace_back();
        state.Track = track.Track;
        state.FileIndex = i;
        state.Deemphasis = track.Deemphasis;
        const auto number = static_cast<std::size_t>(track.Track);
        // A track's bytes run from its TOC entry to the next one: with entries starting at 0,
        // 15000 and 30000, track 2 spans 15000 sectors. A number outside the TOC leaves Bytes
        // unset here.
        if (number > 0 && number < toc.size())
            state.Bytes = int64_t{toc[number].StartSector - toc[number - 1].StartSector} * CDSectorBytes;
        state.FileNames = std::move(logNames);
        if (request_.Settings.ReplayGain != TReplayGainMode::Off) MeasureLoudness(track, state);
        if (track.Track == kHiddenTrack) {
            // No database knows the hidden track: it is read, not checked.
            if (!request_.HiddenTrack) throw EACSException("Track 0 is not on the disc: it has no audio hidden before track 1.");
            track.Sectors = request_.HiddenTrack;
            state.Bytes = int64_t{request_.HiddenTrack->Sectors()} * CDSectorBytes;
            // Its read strategy gets no track window.
            if (ReadsThroughDrive()) UseReadStrategy(track, std::nullopt, KeepReport(state));
            tracks.push_back(std::move(track));
            continue;
        }
        // A file with its gap moved is read with the track's own sectors too;
        // the checksums see only those, as the database counts the track.
        const std::optional<TTrackRead> read = choices.Gaps == TRipGapMode::Appended
                                                   ? std::nullopt
                                                   : std::optional(TrackReadFor(structure_, track.Track, choices.Gaps));
        // Wraps a checksum sink so that, when a TrackRead exists, it sees only the track's own
        // bytes.
        const auto checked = [&read](TPcmSink sink) { return read ? WindowedSink(std::move(sink), read->Track) : sink; };
        if (read) {
            track.Sectors = read->Sectors;
            track.FileWindow = read->File;
            // HoldsTrack is true only when the file's window is exactly the track's.
            state.HoldsTrack = read->File.Skip == read->Track.Skip && read->File.Keep == read->Track.Keep;
            state.FileWindow = read->File;
            state.TrackWindow = read->Track;
        }
        state.Copy = verification_->NewChecksummer(track.Track);
        track.OnRead = checked([sums = state.Copy.get()](const uint8_t* data, std::size_t bytes) { sums->Add(data, bytes); });
        const int32_t readFirst = read ? read->Sectors.First : structure_.Start(track.Track);
        // The read may start before the track, so the track's own range is worked out from the
        // window in whole sectors: a Skip of two sectors' bytes puts trackFirst two sectors past
        // readFirst.
        const int32_t trackFirst = read ? readFirst + static_cast<int32_t>(read->Track.Skip / CDSectorBytes) : readFirst;
        const int32_t trackEnd = read ? trackFirst + static_cast<int32_t>(read->Track.Keep / CDSectorBytes)
                                      : toc[static_cast<std::size_t>(track.Track)].StartSector;
        track.OnRead = WithCtdb(std::move(track.OnRead), index, readFirst, {trackFirst, trackEnd});
        // With test and copy, a second checksummer takes the test pass, so the two CRCs can be
        // compared.
        if (request_.Settings.TestAndCopy) {
            state.Test = verification_->NewChecksummer(track.Track);
            track.OnTestRead = checked([sums = state.Test.get()](const uint8_t* data, std::size_t bytes) { sums->Add(data, bytes); });
        }
        if (ReadsThroughDrive()) UseReadStrategy(track, read ? std::optional(read->Track) : std::nullopt, KeepReport(state));
        tracks.push_back(std::move(track));
    }
    return tracks;
}

std::function<void(verify::TrackReadReport)> TDiscRip::KeepReport(TTrackState& state) {
    // The report arrives from the reading side and is stored under mutex_ because the owner's
    // thread reads it; the state is held by reference, which the reserve in TrackSessionTracks
    // keeps valid.
    return [this, &state](verify::TrackReadReport report) {
        std::lock_guard lock(mutex_);
        state.Read = std::move(report);
    };
}

std::vector<TRipSessionTrack> TDiscRip::WholeDiscSessionTrack() {
    TRipSessionTrack track;
    // The whole disc is one session track, read over whole_.Sectors.
    track.Track = whole_.FirstTrack;
    track.Sectors = whole_.Sectors;
    std::vector<std::string> logNames;
    for (std::size_t format = 0; format < files_.size(); ++format) {
        // Only each format's single file counts.
        const TRipFile& file = files_[format].front();
        if (file.Skip) continue;
        track.Files.push_back(SessionFile(0, *request_.Settings.Formats[format], file));
        logNames.push_back(file.FinalPath.filename().string());
    }
    states_.clear();
    std::vector<TRipSessionTrack> tracks;
    // When every format's file is skipped, neither a session track nor the whole-disc checksums
    // are made; Finish then drops the database check.
    if (track.Files.empty()) return tracks;
    wholeChecksums_ = std::make_unique<TWholeDiscChecksums>(*verification_, structure_, whole_, logNames);
    // The database sees the read from the first track's own start onward.
    track.OnRead = WithCtdb(wholeChecksums_->Sink(), 0, whole_.Sectors.First,
                            {structure_.Start(whole_.FirstTrack), whole_.Sectors.End});
    // The single state has index 0, the index the session files were given above.
    TTrackState& state = states_.emplace_back();
    state.Track = whole_.FirstTrack;
    state.Bytes = int64_t{whole_.Sectors.Sectors()} * CDSectorBytes;
    state.FileNames = std::move(logNames);
    if (request_.Settings.ReplayGain != TReplayGainMode::Off) MeasureLoudness(track, state);
    tracks.push_back(std::move(track));
    return tracks;
}

void TDiscRip::MeasureLoudness(TRipSessionTrack& track, TTrackState& state) {
    // Two channels at 44,100 Hz.
    state.Meter = std::make_unique<TLoudnessMeterThread>(std::make_unique<TLoudnessMeter>(2, 44100));
    // Only the first file is measured, so extra formats do not feed the meter twice.
    TRipSessionFile& first = track.Files.front();
    // The file's earlier BeforeRun, which sets the tags, still runs first.
    first.BeforeRun = [before = std::move(first.BeforeRun), &state](TACSFileOut& writer) {
        if (before) before(writer);
        writer.OnPcmChunk = [meter = state.Meter.get()](TACSFileOut*, const void* pcm, int32_t bytes) {
            meter->Add(pcm, static_cast<std::size_t>(bytes));
        };
        writer.OnFileFinished = [&state](TACSFileOut*) {
            state.Meter->Finish();
            // Measured is set only after Finish, and TrackLoudness reads the meter only once it is
            // set.
            state.Measured = true;
        };
    };
}

TRipSessionFile TDiscRip::SessionFile(std::size_t index, const TRipFormat& format, const TRipFile& target) {
    TRipSessionFile file;
    // format is held by reference, so it must stay alive as long as the session may make writers.
    file.MakeWriter = [this, &format] { return MakeRipWriter(format, request_.Settings); };
    file.Path = target.PartialPath.string();
    file.Label = format.Name;
    TTagChoice choice = plan_.TagChoice;
    if (target.Track == 0) choice.Track = false;  // a whole-disc file has no track number
    file.BeforeRun = [&format, target, choice](TACSFileOut& writer) {
        if (format.ApplyTags) format.ApplyTags(writer, TagsForTrack(target.Track, target.Title, choice));
    };
    // Tags a copy of the target with the track's verdict and loudness before handing it to
    // CompleteRipFile.
    file.Complete = [this, index, &format, target] {
        TRipFile tagged = target;
        tagged.Tags.AccurateRipResult = TagVerdict(index);
        tagged.Tags.ReplayGain.Track = TrackLoudness(index);
        // One file of the whole disc is the album.
        if (wholeChecksums_ && request_.Settings.ReplayGain == TReplayGainMode::Album)
            tagged.Tags.ReplayGain.Album = tagged.Tags.ReplayGain.Track;
        CompleteRipFile(tagged, format, disc_, plan_.Files);
    };
    return file;
}

// --- Verdicts ----------------------------------------------------------------

std::string TDiscRip::TagVerdict(std::size_t index) {
    if (wholeChecksums_) return {};  // one file holds every track: no single verdict
    // The reader is done with the track: its last file's writer has read it all.
    if (sessionLookup_.valid()) sessionLookup_.wait();  // outside the lock, which Pump takes
    std::lock_guard lock(mutex_);
    TTrackState& state = states_[index];
    if (!state.Copy && !state.Taken) return {};  // the hidden track is not checked
    // The verdict is taken once, by whichever of this call and TrackCopied comes first; the other
    // reuses it.
    if (!state.Taken) TakeVerdict(state);
    return state.TagText;
}

void TDiscRip::TakeVerdict(TTrackState& state) {
    // Callers hold mutex_.
    state.Taken = true;
    state.Sums = state.Copy->Result();
    if (state.Test) state.TestCrc = state.Test->Result().crc32;
    // May block until the AccurateRip answer has arrived.
    UseLookup();
    const verify::TrackVerdict verdict = verification_->VerdictWith(state.Track, state.Sums);
    // A difference needs a test CRC that disagrees; without a test pass there is neither a
    // difference nor a match.
    const bool differ = state.TestCrc && *state.TestCrc != state.Sums.crc32;
    const verify::TrackReadReport* read = state.Read ? &*state.Read : nullptr;
    const verify::OverallVerdict overall =
        verify::TrackOverallVerdict({&verdict, differ, state.TestCrc && !differ, read});
    state.Result = verify::TrackResultText(verdict, differ);
    state.Verified = overall.verified;
    // The tags carry the result only when the verdict judges the track.
    state.TagText = verify::JudgesTheTrack(verdict) ? state.Result : std::string();
    if (overall.name == verify::DamagedVerdict) {
        // A damaged file says so in its tags, and the front ends in its result.
        state.Result = verify::DamagedResultText(state.Result, *read);
        state.TagText = state.Result;
    }
}

std::optional<TLoudness> TDiscRip::TrackLoudness(std::size_t index) {
    std::lock_guard lock(mutex_);
    TTrackState& state = states_[index];
    // Worked out once; later calls return the cached value, which stays empty when the meter never
    // finished.
    if (!state.LoudnessTaken) {
        state.LoudnessTaken = true;
        if (state.Meter && state.Measured) state.Loudness = state.Meter->Meter().Result();
    }
    return state.Loudness;
}

void TDiscRip::UseLookup() {
    // Hands the answer over once; later calls, and rips without a lookup, do nothing.
    if (lookupUsed_ || !lookup_.valid()) return;
    verification_->UseLookup(lookup_.get());
    lookupUsed_ = true;
}

// --- Events ------------------------------------------------------------------

void TDiscRip::Stop() noexcept {
    // stopping_ is set before the session is told to stop.
    stopping_ = true;
    if (session_) session_->Stop();
}

void TDiscRip::Continue() {
    if (session_) session_->Continue();
}

bool TDiscRip::WaitForEvents(std::chrono::milliseconds timeout) {
    // Without a session there is nothing to wait for, so it answers at once.
    return !session_ || session_->WaitForEvents(timeout);
}

bool TDiscRip::Pump() {
    if (!session_) return true;
    const bool ended = session_->Ended();  // asked first: every event before the end is queued
    for (const TRipSessionEvent& event : session_->TakeEvents()) HandleEvent(event);
    return ended;
}

void TDiscRip::HandleEvent(const TRipSessionEvent& event) {
    // event.Index is the states_ index the session files were given.
    TTrackState& state = states_[event.Index];
    const bool checked = !wholeChecksums_;  // a whole disc's tracks are reported once it is complete
    switch (event.Kind) {
        case TRipSessionEvent::TKind::Testing:
        case TRipSessionEvent::TKind::Progress:
            break;
        case TRipSessionEvent::TKind::Done:
            break;
        case TRipSessionEvent::TKind::Failed: {
            // Failed only once its read is over, as Done: the reader is done with its checksummers.
            std::lock_guard lock(mutex_);
            // Under the lock, because TagVerdict may be reading these checksummers.
            state.Copy.reset();
            state.Test.reset();
            notRipped_.push_back(std::to_string(event.Track) + " failed");
            leftOut_.push_back({event.Track, "failed"});
            break;
        }
        case TRipSessionEvent::TKind::Stopped:
            // A track stopped before its read was over keeps its
            // checksummers, as the reader may still feed them.
            notRipped_.push_back(std::to_string(event.Track) + " stopped");
            leftOut_.push_back({event.Track, "stopped"});
            break;
    }
    // The caller hears of the event before a Done track's verdict is raised.
    if (callbacks_.OnEvent) callbacks_.OnEvent(event);
    if (event.Kind == TRipSessionEvent::TKind::Done) state.Done = true;
    // Tracks of a whole-disc file are judged in FinishWholeDisc instead.
    if (event.Kind == TRipSessionEvent::TKind::Done && checked) TrackCopied(state);
}

void TDiscRip::TrackCopied(TTrackState& state) {
    {
        std::lock_guard lock(mutex_);
        if (!state.Copy && !state.Taken) return;  // the hidden track is not checked
        if (!state.Taken) TakeVerdict(state);
        // The sums hold windows of the track's edges, and so do the
        // checksummers: kept for every track of a long disc, they would make
        // memory grow with the disc. The verification keeps what it needs.
        verification_->RecordCopy(state.Track, std::move(state.Sums), state.FileNames, std::nullopt, state.HoldsTrack);
        state.Sums = {};
        if (state.TestCrc) verification_->RecordTest(state.Track, *state.TestCrc);
        state.Copy.reset();
        state.Test.reset();
        // copied_ lets WriteLog write a log.
        copied_ = true;
    }
    // verified_ can only fall: a single unverified track leaves the rip unverified.
    verified_ = verified_ && state.Verified;
    // Raised outside the lock.
    if (callbacks_.OnVerdict) callbacks_.OnVerdict(state.Track, state.Result, state.Verified);
}

// --- The end -----------------------------------------------------------------

void TDiscRip::RaiseVerdict(int32_t track, const std::string& result, bool verified) {
    if (!callbacks_.OnVerdict) return;
    // With HandOverCallbacks set, the call is passed on as a closure holding copies of its
    // arguments; otherwise it is made here.
    if (!HandOverCallbacks) return callbacks_.OnVerdict(track, result, verified);
    HandOverCallbacks([call = callbacks_.OnVerdict, track, result, verified] { call(track, result, verified); });
}

void TDiscRip::RaiseStatus(const std::string& status) {
    if (!callbacks_.OnStatus) return;
    if (!HandOverCallbacks) return callbacks_.OnStatus(status);
    HandOverCallbacks([call = callbacks_.OnStatus, status] { call(status); });
}

TDiscRipOutcome TDiscRip::Finish() {
    TDiscRipOutcome outcome;
    // A rip that is not complete is not rated by the CUETools database: its spool goes now.
    if (!notRipped_.empty() || (plan_.Files.WholeDisc && !wholeChecksums_)) ctdb_.reset();
    if (plan_.Files.WholeDisc) {
        FinishWholeDisc(outcome);
        return outcome;
    }
    outcome.NotRipped = notRipped_;
    // The log tells what was ripped even when an extra failed, and a log that
    // cannot be written is reported beside the extras' failures.
    TFailures failures;
    // The CUETools rating comes before the log, which includes it.
    FinishCtdb(failures);
    // The album is measured before the extras, whose album gain tags need it.
    if (request_.Settings.ReplayGain == TReplayGainMode::Album) MeasureAlbum();
    failures.Try([&] { WriteExtras(); });
    failures.Try([&] {
        outcome.Log = WriteLog();
        outcome.LogName = logName_;
    });
    outcome.Verified = verified_;
    // Collected failures are thrown only after the log has been written and the outcome filled.
    failures.Throw();
    return outcome;
}

void TDiscRip::WriteExtras() {
    const TRipFileChoices& choices = plan_.Files;
    const std::vector<std::optional<fs::path>> folders = WrittenFolders();
    // A format's label is its name only when another format writes into the same folder: two
    // formats in one folder are both labelled, while formats in separate folders get none.
    const std::vector<std::string> labels = ExtraLabels(folders);
    TFailures failures;
    // Album gain tags go first, then each format's playlist and, if chosen, its cue sheet; each
    // failure is collected and the rest still run.
    WriteAlbumGain(failures);
    for (std::size_t format = 0; format < files_.size(); ++format) {
        failures.Try([&] { WriteRipPlaylist(files_[format], disc_, choices, labels[format]); });
        if (choices.CueSheet)
            failures.Try([&] { WriteRipCueSheet(structure_, files_[format], disc_, choices, labels[format]); });
    }
    failures.Try([&] { WriteCovers(folders); });
    failures.Throw();
}

// --- The album's loudness ----------------------------------------------------

void TDiscRip::MeasureAlbum() {
    const int32_t last = plan_.AudioTrackCount;
    std::vector<const TLoudnessMeter*> meters;
    std::string missing;
    {
        std::lock_guard lock(mutex_);
        // Every audio track from 1 to the count must be done and measured; states are searched by
        // track number, because their index is not the track number.
        for (int32_t number = 1; number <= last; ++number) {
            const auto found = std::find_if(states_.begin(), states_.end(),
                                            [number](const TTrackState& state) { return state.Track == number; });
            if (found != states_.end() && found->Done && found->Loudness)
                meters.push_back(&found->Meter->Meter());
            else
                missing += (missing.empty() ? "" : ", ") + std::to_string(number);
        }
    }
    if (!missing.empty()) {
        albumNote_ = "the rip does not cover every audio track from 1 to " + std::to_string(last) + " (not measured: " +
                     missing + ")";
        return;
    }
    albumLoudness_ = TLoudnessMeter::Together(meters);
    // When Together gives nothing, the album is noted as silent.
    if (!albumLoudness_) albumNote_ = "the album is silent";
}

void TDiscRip::WriteAlbumGain(TFailures& failures) {
    // Written only when MeasureAlbum found a loudness.
    if (!albumLoudness_) return;
    for (std::size_t format = 0; format < files_.size(); ++format) {
        const std::optional<TTagFormat> tagFormat = request_.Settings.Formats[format]->TagFormat;
        if (!tagFormat) continue;
        for (const TRipFile& file : files_[format]) {
            // Skipped files and any track outside 1 to the audio count get no album gain.
            if (file.Skip || file.Track < 1 || file.Track > plan_.AudioTrackCount) continue;
            std::optional<TLoudness> track;
            {
                std::lock_guard lock(mutex_);
                // The track's own loudness comes from the state with its number.
                for (const TTrackState& state : states_)
                    if (state.Track == file.Track) track = state.Loudness;
            }
            failures.Try([&] { WriteReplayGainTags(file.FinalPath, *tagFormat, {track, albumLoudness_}); });
        }
    }
}

std::vector<std::optional<fs::path>> TDiscRip::WrittenFolders() const {
    std::vector<std::optional<fs::path>> folders;
    for (const std::vector<TRipFile>& files : files_) folders.push_back(WrittenFilesFolder(files));
    return folders;
}

std::vector<std::string> TDiscRip::ExtraLabels(const std::vector<std::optional<fs::path>>& folders) const {
    std::vector<std::string> labels(files_.size());
    for (std::size_t format = 0; format < folders.size(); ++format)
        for (std::size_t other = 0; other < folders.size(); ++other)
            if (other != format && folders[format] && folders[format] == folders[other])
                labels[format] = request_.Settings.Formats[format]->Name;
    return labels;
}

void TDiscRip::WriteCovers(const std::vector<std::optional<fs::path>>& folders) const {
    std::set<fs::path> written;
    // A folder shared by several formats gets only one cover.
    for (const std::optional<fs::path>& folder : folders)
        if (folder && written.insert(*folder).second) WriteRipCover(*folder, disc_, plan_.Files);
}

void TDiscRip::FinishWholeDisc(TDiscRipOutcome& outcome) {
    outcome.NotRipped = notRipped_;
    if (!wholeChecksums_) return;  // nothing was ripped
    // The whole-disc checksums are finished before anything is judged or written.
    wholeChecksums_->Finish();
    // An incomplete whole-disc rip writes no sheet, playlist, cover or log.
    if (!notRipped_.empty()) return;
    const TRipFileChoices& choices = plan_.Files;
    const std::vector<std::optional<fs::path>> folders = WrittenFolders();
    const std::vector<std::string> labels = ExtraLabels(folders);
    TFailures failures;
    for (std::size_t format = 0; format < files_.size(); ++format) {
        const TRipFile& file = files_[format].front();
        if (file.Skip) continue;
        failures.Try([&] {
            WriteWholeDiscCueSheet(structure_, whole_, wholeDiscTracks_[format], disc_, file, choices, labels[format]);
        });
        failures.Try([&] { WriteRipPlaylist(files_[format], disc_, choices, labels[format]); });
    }
    failures.Try([&] { WriteCovers(folders); });
    // Runs after the sheets and before the log, which includes the CUETools rating.
    FinishCtdb(failures);
    std::map<int, verify::TrackVerdict> verdicts;
    {
        std::lock_guard lock(mutex_);
        UseLookup();
        verdicts = verification_->Verdicts();
        // copied_ is set only when the verification holds some verdict, so without one WriteLog
        // writes nothing.
        copied_ = !verdicts.empty();
    }
    // Verdicts are raised in track order, for the tracks of the whole-disc span that have one.
    for (int32_t number = whole_.FirstTrack; number <= whole_.LastTrack; ++number) {
        const auto found = verdicts.find(number);
        if (found == verdicts.end()) continue;
        const bool differ = verification_->TestAndCopyDiffer(number);
        const verify::TrackReadReport* read = nullptr;  // the session is over: nothing writes it now
        for (const TTrackState& state : states_)
            if (!wholeChecksums_ && state.Track == number && state.Read) read = &*state.Read;
        const auto [text, verified] = FinalVerdict(number, found->second, differ, read);
        verified_ = verified_ && verified;
        RaiseVerdict(number, text, verified);
    }
    // The log tells what was ripped even when a sheet or the playlist failed.
    failures.Try([&] {
        outcome.Log = WriteLog();
        outcome.LogName = logName_;
    });
    outcome.Verified = verified_;
    failures.Throw();
}

std::optional<verify::RipLogContent> TDiscRip::WriteLog() {
    // No log without verification or without a copied track.
    if (!verification_ || !copied_) return std::nullopt;
    verify::RipLogContent log;
    {
        std::lock_guard lock(mutex_);
        UseLookup();
        // Under the lock, because the log reads what the verification holds.
        log = verification_->Log(verify::ProgramNameAndVersion(), verify::RipLogDateNow(), cd_.DriveName(), cd_.ReadOffset(),
                                 request_.Settings.TestAndCopy);
    }
    log.titles = titles_;
    // The tracks left out because they failed or were stopped.
    log.notRipped = leftOut_;
    AddDriveToLog(log);
    {
        std::lock_guard lock(mutex_);
        // Read reports are attached by track number, for per-track rips only.
        for (verify::RipLogTrack& track : log.tracks)
            for (const TTrackState& state : states_)
                if (!wholeChecksums_ && state.Track == track.number) track.read = state.Read;
    }
    AddCtdbToLog(log);
    // Merged after this rip's own tracks are in, so a track ripped again replaces its earlier
    // entry.
    if (request_.Earlier) KeepEarlierTracks(log, *request_.Earlier);
    // There is nothing to write when neither rip has a track.
    if (log.tracks.empty()) return std::nullopt;
    {
        // A whole disc's file measures the album, not its tracks.
        std::lock_guard lock(mutex_);
        if (wholeChecksums_ && !states_.empty()) albumLoudness_ = states_.front().Loudness;
        for (verify::RipLogTrack& track : log.tracks)
            for (const TTrackState& state : states_)
                if (!wholeChecksums_ && state.Track == track.number) track.loudness = state.Loudness;
    }
    log.albumLoudness = albumLoudness_;
    log.albumLoudnessNote = albumNote_;
    // An earlier rip's log stays unless the user lets files be replaced, or
    // this rip goes on with it.
    const bool replace = plan_.Files.Existing == TExistingFilePolicy::Overwrite || request_.Earlier.has_value();
    // logName_ keeps the name WriteRipLog gives back, for the outcome.
    logName_ = verify::WriteRipLog(log, plan_.Folder.string(), request_.LogName, replace);
    return log;
}
