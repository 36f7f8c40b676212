// The CUETools database's part of a disc rip (DiscRip.h, CtdbRipCheck.h):
// its checksums and spool fed from the copy read, and once the session has
// ended the database's rating, the repaired tracks written again in every
// format and checked again against AccurateRip, and each track's verdict
// from both databases.
#include <algorithm>

#include "rip/DiscRip.h"
#include "rip/DiscRipParts.h"
#include "rip/RepairedTrackFile.h"
#include "rip/RipMessages.h"
#include "rip/TrackTags.h"
#include "verify/CtdbReport.h"
#include "verify/TrackOverallVerdict.h"

namespace {

constexpr int64_t kRecheckBytes = int64_t{CDSectorBytes} * 450;

}  // namespace

// The database's sink is asked for with the read's first sector and the track's own sectors. When
// there is no database check, or it gives no sink, `sink` comes back unchanged. Otherwise each
// piece goes first to `sink` and then to the database, with the same pointer and size.
TPcmSink TDiscRip::WithCtdb(TPcmSink sink, std::size_t index, int32_t readFirst, TSectorRange track) {
    TPcmSink ctdb = ctdb_ ? ctdb_->Sink(index, readFirst, track) : nullptr;
    if (!ctdb) return sink;
    return [sink = std::move(sink), ctdb = std::move(ctdb)](const uint8_t* data, std::size_t bytes) {
        sink(data, bytes);
        ctdb(data, bytes);
    };
}

// Runs once the session has ended and before the log is written. AddCtdbToLog and FinalVerdict
// read what this leaves in `ctdb_`.
void TDiscRip::FinishCtdb(TFailures& failures) {
    if (!ctdb_ || !ctdb_->On()) return;
    // A stopped or failed rip is not rated: its audio is not the whole disc.
    if (!notRipped_.empty()) {
        // With `ctdb_` gone, FinalVerdict gives AccurateRip's text alone and AddCtdbToLog writes
        // no database values.
        ctdb_.reset();
        return;
    }
    // `stopping_` lets Stop end the database's work inside Finish. The second status is raised
    // from within Finish through the callback.
    RaiseStatus(kCheckingCtdbText);
    ctdb_->Finish(&stopping_, [this] { RaiseStatus(kRepairingFromCtdbText); });
    for (const int32_t number : ctdb_->RepairedTracks()) {
        // A whole-disc rip has one file holding every track, so a single rewrite covers every
        // repaired track. The loop ends after it.
        if (wholeChecksums_) {
            RewriteRepairedWholeDisc(failures);
            break;
        }
        const auto state = std::find_if(states_.begin(), states_.end(),
                                        [number](const TTrackState& s) { return s.Track == number; });
        // A repaired track that this rip holds no state for has no files to rewrite.
        if (state == states_.end()) {
            ctdb_->RepairNotWritten(number);
            continue;
        }
        RewriteRepairedTrack(*state, failures);
    }
    // Only a rip of separate tracks reports and tags its verdicts here.
    if (!wholeChecksums_) ReportTrackVerdicts(failures);
    // Dropped last, because the rewrites and the AccurateRip rechecks above all read from the
    // spool.
    ctdb_->DropSpool();
}

void TDiscRip::RewriteRepairedTrack(TTrackState& state, TFailures& failures) {
    // The state's place in `states_` is its session track index, so `states_` must stay in session
    // order.
    const std::optional<TCtdbRipCheck::TStretch> stretch = ctdb_->Stretch(static_cast<std::size_t>(&state - states_.data()));
    // A de-emphasised file holds filtered audio, which the spool does not.
    if (!stretch || state.Deemphasis) {
        ctdb_->RepairNotWritten(state.Track);
        return;
    }
    // The files may hold a window of the read stretch. For example, stretch first 1000 with Skip
    // 200 and Keep 500 writes the bytes [1200, 1700). Without a window, the files hold the whole
    // stretch.
    const int64_t fileFirst = stretch->first + (state.FileWindow ? state.FileWindow->Skip : 0);
    const int64_t fileBytes = state.FileWindow ? state.FileWindow->Keep : stretch->bytes;
    bool written = true;
    // The loudness is measured again on the repaired audio, as the first file's writer encodes it.
    std::unique_ptr<TLoudnessMeter> meter = state.Meter ? std::make_unique<TLoudnessMeter>(2, 44100) : nullptr;
    bool measured = false;
    for (std::size_t format = 0; format < files_.size(); ++format) {
        const TRipFile& file = files_[format][state.FileIndex];
        if (file.Skip) continue;
        const TRipFormat& ripFormat = *request_.Settings.Formats[format];
        const TTagChoice choice = plan_.TagChoice;
        // Only the first format that is not skipped feeds the meter, so the audio is counted once.
        // `measured` is set even when there is no meter.
        TLoudnessMeter* measuring = measured ? nullptr : meter.get();
        measured = true;
        try {
            RewriteFromSpool(*ctdb_->Spool(), fileFirst, fileBytes, ripFormat, request_.Settings, file, disc_,
                             [&ripFormat, &file, choice, measuring](TACSFileOut& writer) {
                                 if (ripFormat.ApplyTags) ripFormat.ApplyTags(writer, TagsForTrack(file.Track, file.Title, choice));
                                 if (!measuring) return;
                                 writer.OnPcmChunk = [measuring](TACSFileOut*, const void* pcm, int32_t bytes) {
                                     measuring->Add(pcm, static_cast<std::size_t>(bytes));
                                 };
                             });
        } catch (const EACSException& e) {
            // One format failing does not stop the others. Each failure is kept in `failures`.
            written = false;
            failures.Try([&] { throw e; });
        }
    }
    // If any format failed, the repair is not counted, and the loudness and AccurateRip checksums
    // of the first read stay.
    if (!written) {
        ctdb_->RepairNotWritten(state.Track);
        return;
    }
    if (meter) {
        // The finished meter replaces the first read's meter, and its result replaces the track's
        // loudness.
        std::lock_guard lock(mutex_);
        state.Loudness = meter->Result();
        state.Meter = std::make_unique<TLoudnessMeterThread>(std::move(meter));
    }
    // AccurateRip checks the track's own samples through TrackWindow, which may differ from the
    // files' window.
    RecheckAccurateRip(state, stretch->first + (state.TrackWindow ? state.TrackWindow->Skip : 0),
                       state.TrackWindow ? state.TrackWindow->Keep : stretch->bytes);
}

void TDiscRip::RewriteRepairedWholeDisc(TFailures& failures) {
    // A whole-disc rip has one session track, index 0.
    const std::optional<TCtdbRipCheck::TStretch> stretch = ctdb_->Stretch(0);
    bool written = stretch.has_value();
    // The file's loudness is measured again on the repaired audio, before
    // the files are written: their tags carry it.
    std::optional<TLoudness> loudness;
    if (stretch && !states_.empty() && states_.front().Meter) {
        std::unique_ptr<TLoudnessMeter> meter = std::make_unique<TLoudnessMeter>(2, 44100);
        // When the spool cannot be read back, `loudness` stays empty. The ReplayGain values set
        // below are then empty too.
        if (ReadSpool(stretch->first, stretch->bytes, [&meter](const uint8_t* data, std::size_t bytes) { meter->Add(data, bytes); })) {
            loudness = meter->Result();
            std::lock_guard lock(mutex_);
            states_.front().Loudness = loudness;
            states_.front().Meter = std::make_unique<TLoudnessMeterThread>(std::move(meter));
        }
    }
    for (std::size_t format = 0; stretch && format < files_.size(); ++format) {
        // This is a copy, so the planned file's tags stay as planned. In Album mode the one file
        // is the album, so its album value equals its track value.
        TRipFile file = files_[format].front();
        if (file.Skip) continue;
        file.Tags.ReplayGain.Track = loudness;
        if (request_.Settings.ReplayGain == TReplayGainMode::Album) file.Tags.ReplayGain.Album = loudness;
        const TRipFormat& ripFormat = *request_.Settings.Formats[format];
        TTagChoice choice = plan_.TagChoice;
        choice.Track = false;  // a whole-disc file has no track number
        try {
            RewriteFromSpool(*ctdb_->Spool(), stretch->first, stretch->bytes, ripFormat, request_.Settings, file, disc_,
                             [&ripFormat, &file, choice](TACSFileOut& writer) {
                                 if (ripFormat.ApplyTags) ripFormat.ApplyTags(writer, TagsForTrack(file.Track, file.Title, choice));
                             });
        } catch (const EACSException& e) {
            written = false;
            failures.Try([&] { throw e; });
        }
    }
    // If any format's file failed, no repaired track is counted. Otherwise each is checked again
    // on its own part of the stream.
    for (const int32_t number : ctdb_->RepairedTracks()) {
        if (!written) {
            ctdb_->RepairNotWritten(number);
            continue;
        }
        // The track's own sectors in the whole disc's stream.
        const int64_t first = int64_t{structure_.Start(number) - whole_.Sectors.First} * CDSectorBytes;
        const int32_t end = number < whole_.LastTrack ? structure_.Start(number + 1) : whole_.Sectors.End;
        // This is a stand-alone state carrying the whole-disc file names, so RecordCopy ties the
        // track to that file.
        TTrackState state;
        state.Track = number;
        state.FileNames = states_.empty() ? std::vector<std::string>{} : states_.front().FileNames;
        RecheckAccurateRip(state, stretch->first + first, int64_t{end - structure_.Start(number)} * CDSectorBytes);
    }
}

bool TDiscRip::ReadSpool(int64_t first, int64_t bytes, const TPcmSink& sink) const {
    std::vector<uint8_t> buffer(static_cast<std::size_t>(kRecheckBytes));
    // Bytes are read in pieces of at most `kRecheckBytes`. For example, 1000 sectors' bytes go in
    // pieces of 450, 450 and 100 sectors. One failed read ends the loop with false; the pieces
    // before it have already reached `sink`.
    for (int64_t done = 0; done < bytes;) {
        const auto count = static_cast<std::size_t>(std::min(kRecheckBytes, bytes - done));
        if (!ctdb_->Spool()->Read(first + done, buffer.data(), count)) return false;
        sink(buffer.data(), count);
        done += static_cast<int64_t>(count);
    }
    return true;
}

void TDiscRip::RecheckAccurateRip(const TTrackState& state, int64_t first, int64_t bytes) {
    // A fresh checksummer is used, so nothing of the first read's sums carries over.
    std::unique_ptr<verify::TrackChecksummer> sums = verification_->NewChecksummer(state.Track);
    if (!ReadSpool(first, bytes, [&sums](const uint8_t* data, std::size_t count) { sums->Add(data, count); })) {
        ctdb_->RepairNotWritten(state.Track);
        return;
    }
    std::optional<int64_t> fileOffset;
    // The byte offset divided by 4 gives stereo 16-bit sample frames. For example, a track 10
    // sectors into the range sits at 10 × CDSectorBytes / 4 frames in the file.
    if (wholeChecksums_) fileOffset = int64_t{structure_.Start(state.Track) - whole_.Sectors.First} * CDSectorBytes / 4;
    // `mutex_` guards `verification_`.
    std::lock_guard lock(mutex_);
    verification_->RecordCopy(state.Track, sums->Result(), state.FileNames, fileOffset, state.HoldsTrack);
}

std::pair<std::string, bool> TDiscRip::FinalVerdict(int32_t number, const verify::TrackVerdict& accurateRip, bool differ,
                                                     const verify::TrackReadReport* read) const {
    const std::optional<verify::CtdbTrackConfidence> ctdb = ctdb_ ? ctdb_->Track(number) : std::nullopt;
    // Whether the track counts as verified is the overall verdict's rule; the
    // text says what each database found.
    const bool verified =
        verify::TrackOverallVerdict({&accurateRip, differ, false, read, ctdb ? &*ctdb : nullptr}).verified;
    const bool repaired = ctdb && ctdb->status == verify::CtdbTrackConfidence::Status::Repaired;
    // Unsettled samples mark the track damaged only when the database did not repair it.
    const bool damaged = read && read->unrecoveredSamples > 0 && !repaired;
    // Where the CUETools database adds nothing, AccurateRip's result is the text.
    std::string text = ctdb ? verify::CombinedVerdictText(accurateRip, ctdb, ctdb_->Rating()->total)
                            : verify::VerdictText(accurateRip);
    // When the database changes nothing in the text, TrackResultText folds in the test-and-copy
    // difference. Otherwise the difference is appended.
    if (text == verify::VerdictText(accurateRip)) text = verify::TrackResultText(accurateRip, differ);
    else if (differ) text += "; test and copy differ";
    // A damaged track never counts as verified, whatever the rule above gives.
    if (damaged) return {verify::DamagedResultText(text, *read), false};
    return {text, verified};
}

void TDiscRip::ReportTrackVerdicts(TFailures& failures) {
    // Without a rating, the verdicts given during the session stand.
    if (!ctdb_->Rating()) return;
    std::map<int, verify::TrackVerdict> verdicts;
    {
        std::lock_guard lock(mutex_);
        // The database's answer goes into the verification before the verdicts are taken from it.
        UseLookup();
        verdicts = verification_->Verdicts();
    }
    const verify::CtdbDiscConfidence& disc = *ctdb_->Rating();
    bool verified = true;
    for (TTrackState& state : states_) {
        const auto found = verdicts.find(state.Track);
        if (found == verdicts.end() || !state.Done) continue;
        const bool differ = verification_->TestAndCopyDiffer(state.Track);
        const auto [text, trackVerified] =
            FinalVerdict(state.Track, found->second, differ, state.Read ? &*state.Read : nullptr);
        // Every done track with a verdict counts toward `verified_`, even one the database has
        // nothing for.
        verified = verified && trackVerified;
        const std::optional<verify::CtdbTrackConfidence> ctdb = ctdb_->Track(state.Track);
        // A track the database has nothing for keeps the verdict and tags it got while it was
        // copied.
        if (!ctdb) continue;
        RaiseVerdict(state.Track, text, trackVerified);
        for (std::size_t format = 0; format < files_.size(); ++format) {
            TRipFile tagged = files_[format][state.FileIndex];
            if (tagged.Skip) continue;
            tagged.Tags.AccurateRipResult = text;
            tagged.Tags.CtdbDiscConfidence = verify::CtdbConfidenceTag(disc.confidence, disc.total);
            tagged.Tags.CtdbTrackConfidence = verify::CtdbConfidenceTag(ctdb->confidence, disc.total);
            tagged.Tags.ReplayGain.Track = state.Loudness;
            // Only the tags are written again, through a copy of the planned file.
            failures.Try([&] { RewriteRipFileTags(tagged, *request_.Settings.Formats[format], disc_, plan_.Files); });
        }
    }
    verified_ = verified;
}

void TDiscRip::AddCtdbToLog(verify::RipLogContent& log) const {
    // The note set last wins: a repair note over the database's own note, and either over the note
    // for a missing rating.
    if (!ctdb_ || !ctdb_->On()) return;
    log.ctdb = ctdb_->Rating();
    log.ctdbNote = ctdb_->Rating() ? std::string() : "not checked, the rip does not cover every audio track";
    if (!ctdb_->Note().empty()) log.ctdbNote = ctdb_->Note();
    if (!ctdb_->RepairNote().empty()) log.ctdbNote = "no repair: " + ctdb_->RepairNote();
    for (verify::RipLogTrack& track : log.tracks) track.ctdb = ctdb_->Track(track.number);
}
