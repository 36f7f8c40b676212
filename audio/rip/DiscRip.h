// One rip of a disc, as the command line and the window both run it: the
// files of every chosen track in every chosen format planned before the
// drive spins (RipPlan.h), the tracks read once through a rip session
// (RipSession.h), each track checked against AccurateRip as it is read, its
// verdict in its files' tags, its loudness measured on the PCM its files
// are encoded from and written as its ReplayGain tags; when the rip covers
// every audio track, the album's loudness goes into every file's tags once
// the last track is done; and at the end the playlist, the cover, the
// cue sheets and the rip log beside the files. With the file choices'
// WholeDisc, the disc goes into one file a format instead, each of its
// tracks still checked on its own.
//
// Nothing is printed: the owner hears of each track through the callbacks,
// and of the rip as a whole through Finish.
//
// Threads. Plan, Start and Pump run on the owner's thread, which is also
// where the callbacks run (inside Pump and Finish). Finish may instead run
// on a worker once Pump has returned true, the owner touching nothing else
// of the rip meanwhile: with HandOverCallbacks set, the callbacks it raises
// are handed to that (which takes them to the owner's thread) rather than
// run. OnEventsQueued is raised on one of the session's threads; Stop and
// WaitForEvents may be called from any thread, Stop also while Finish runs
// (the database's parity download then ends). The CD input belongs to the
// rip from Start until Pump has returned true.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cd/ACS_CDROM.h"
#include "dsp/Loudness.h"
#include "rip/CtdbRipCheck.h"
#include "rip/RipDiscStructure.h"
#include "rip/RipPlan.h"
#include "rip/RipSession.h"
#include "rip/RipSettings.h"
#include "rip/TrackReadStrategy.h"
#include "verify/RipVerification.h"
#include "verify/TrackReadReport.h"

class TFailures;
class TWholeDiscChecksums;

struct TDiscRipRequest {
    // How to rip, as the front end's settings say.
    TRipSettings Settings;
    // What to rip: the folder, the chosen tracks in order with the titles
    // that name their files, what is known of the disc (CD-TEXT, the chosen
    // release, the user's edits) and its cover (nullptr for none; the
    // settings' cover file wins).
    std::filesystem::path Folder;
    std::vector<TRipTrackRequest> Tracks;
    metadata::DiscMetadata Found;
    std::shared_ptr<const TCoverArt> Cover;
    // The sectors of track 0 when it is among the tracks (RipTrackChoice.h).
    std::optional<TSectorRange> HiddenTrack;
    std::string LogName = "Lorvane rip";  // the log's file name in Folder, without extension
    // The log of the same disc's rip into the same folder that this one goes
    // on with (a rip stopped and started again): its tracks that this rip
    // does not rip again stay in the log, which replaces it (LogName then
    // is the earlier outcome's).
    std::optional<verify::RipLogContent> Earlier;
};

struct TDiscRipOutcome {
    // One entry for each track that was not ripped: "3 failed", "5 stopped".
    std::vector<std::string> NotRipped;
    // None of the tracks checked is "not accurate" or differs between test and copy.
    bool Verified = true;
    // The log written, when any track was copied, and its name in the folder
    // without extension (a numbered one when an earlier log was kept).
    std::optional<verify::RipLogContent> Log;
    std::string LogName;
};

class TDiscRip {
public:
    struct TCallbacks {
        // Every event of the session, in order.
        std::function<void(const TRipSessionEvent&)> OnEvent;
        // A track's AccurateRip result (TrackResultText), once it is copied;
        // `verified` as TDiscRipOutcome's.
        std::function<void(int32_t track, const std::string& result, bool verified)> OnVerdict;
        // What Finish is at while it may take seconds (kCheckingCtdbText,
        // kRepairingFromCtdbText).
        std::function<void(const std::string& status)> OnStatus;
    };

    TDiscRip(TCDIn& cd, TDiscRipRequest request, TCallbacks callbacks);
    TDiscRip(const TDiscRip&) = delete;
    TDiscRip& operator=(const TDiscRip&) = delete;
    // Stops the session and waits for its threads and the database's answer.
    ~TDiscRip();

    // Decides every file before anything is read or written: throws
    // EACSException for a name that cannot be made safe, ETargetClash and
    // ETargetExists.
    void Plan();
    // After Plan: the files of each format, in the order of the formats
    // (each the chosen tracks', or the one whole-disc file), and the disc's tags.
    const std::vector<std::vector<TRipFile>>& Files() const noexcept { return files_; }
    const TDiscTagValues& Disc() const noexcept { return disc_; }
    // After Plan: what the rip leaves out and the user should hear of, one
    // message each (a cover too large for a format's tags).
    const std::vector<std::string>& Notices() const noexcept { return notices_; }
    // Whether any file is to be written (an existing file may keep a track).
    bool HasWork() const;
    // The bytes of CD audio the session's track `index` reads.
    int64_t TrackBytes(std::size_t index) const;
    std::size_t SessionTracks() const noexcept;

    // Raised on a session thread whenever events wait for Pump; set before Start.
    std::function<void()> OnEventsQueued;
    // When set (before Finish), each callback Finish raises is handed to it
    // as a call to run, in order, instead of being run by Finish.
    std::function<void(std::function<void()>)> HandOverCallbacks;

    // Makes the folders, applies the read offset, asks the database (on a
    // worker) and starts reading. Throws EACSException when the output
    // folder cannot be made.
    void Start();
    void Stop() noexcept;
    // With the settings' Session.Stepped: the next track may be read once
    // the one before has its outcome (TRipSession::Continue).
    void Continue();
    bool WaitForEvents(std::chrono::milliseconds timeout);
    // Handles the events that wait, raising the callbacks; true once the
    // session has ended and its last event was handled.
    bool Pump();
    // Once Pump returned true: each format's playlist and cue sheet, the
    // cover, and the log naming every format's files. The log replaces an
    // earlier one only under the Overwrite policy; otherwise it takes a
    // numbered name ("Lorvane rip (2).log"). Throws EACSException with every
    // failure when any of them cannot be written; the others and the log
    // are then still attempted.
    TDiscRipOutcome Finish();

private:
    struct TTrackState;

    void PlanTracks();
    void PlanWholeDisc();
    void NoteCoversLeftOut();
    void MakeOutputFolder() const;
    void StartVerification();
    std::vector<TRipSessionTrack> TrackSessionTracks();
    std::vector<TRipSessionTrack> WholeDiscSessionTrack();
    TRipSessionFile SessionFile(std::size_t index, const TRipFormat& format, const TRipFile& target);
    // On the session's thread, when a file of track `index` is complete:
    // the track's verdict, taken once, for its tags.
    std::string TagVerdict(std::size_t index);
    void TakeVerdict(TTrackState& state);
    // Keeps a track's read report in `state`, from the reading thread.
    std::function<void(verify::TrackReadReport)> KeepReport(TTrackState& state);
    // Feeds the loudness meter of `state` from the first file's writer.
    void MeasureLoudness(TRipSessionTrack& track, TTrackState& state);
    // On the session's thread, when a file of track `index` is complete: the
    // track's loudness, taken once; nothing when it was not measured whole.
    std::optional<TLoudness> TrackLoudness(std::size_t index);
    // Once the session has ended: the album's loudness when the rip covers
    // every audio track, else why not (albumLoudness_, albumNote_).
    void MeasureAlbum();
    // The album's values into every file of the album's tracks.
    void WriteAlbumGain(TFailures& failures);
    // Lock held: the database's answer handed to the verification.
    void UseLookup();
    void HandleEvent(const TRipSessionEvent& event);
    // Finish's callbacks: run now, or handed over (HandOverCallbacks).
    void RaiseVerdict(int32_t track, const std::string& result, bool verified);
    void RaiseStatus(const std::string& status);
    void TrackCopied(TTrackState& state);
    void FinishWholeDisc(TDiscRipOutcome& outcome);
    // The playlist and cue sheet of each format: ALBUM.m3u8, ALBUM.cue as
    // for one format, with the format's name ("ALBUM (flac).m3u8") where
    // several formats' files share a folder.
    void WriteExtras();
    // Each format's WrittenFilesFolder, looked up once for the labels and covers.
    std::vector<std::optional<std::filesystem::path>> WrittenFolders() const;
    // Each format's label for RipExtraFileName: its name when another
    // format's written files share its folder (`folders`), else empty.
    std::vector<std::string> ExtraLabels(const std::vector<std::optional<std::filesystem::path>>& folders) const;
    // The cover once in each of `folders`.
    void WriteCovers(const std::vector<std::optional<std::filesystem::path>>& folders) const;
    std::optional<verify::RipLogContent> WriteLog();

    // Reading through a drive (DiscRipReading.cpp). At Start: whether the
    // disc is read through a drive, which is then probed (its cache for the
    // read strategy, its facts for the log) and told how to read.
    void PrepareDriveReading();
    bool ReadsThroughDrive() const noexcept { return drive_.has_value(); }
    // Has `track` read by the read strategy; `window` is the track's part of
    // what is read (its gap moved), `keep` gets the read's report on the
    // reading thread.
    void UseReadStrategy(TRipSessionTrack& track, std::optional<TPcmWindow> window,
                         std::function<void(verify::TrackReadReport)> keep);
    // What the database says of `audio` as CD track `track`; waits for its answer.
    TTrackProof Prove(int32_t track, const TTrackSpool& audio, const std::optional<TPcmWindow>& window);
    // The track's report, its unsettled samples refused when the settings
    // write no damaged track (throws EACSException).
    void CheckDamage(const verify::TrackReadReport& report) const;
    void AddDriveToLog(verify::RipLogContent& log);

    // The CUETools database's part (DiscRipCtdb.cpp). The copy read of a
    // session track `index`, from sector `readFirst` on, with `track` the
    // sectors that are the audio track's own: `sink` and the database's
    // checksums and spool.
    TPcmSink WithCtdb(TPcmSink sink, std::size_t index, int32_t readFirst, TSectorRange track);
    // Once the session has ended: the database's rating, the repaired
    // tracks' files written again and checked again, and each track's final
    // verdict reported and tagged.
    void FinishCtdb(TFailures& failures);
    void RewriteRepairedTrack(TTrackState& state, TFailures& failures);
    void RewriteRepairedWholeDisc(TFailures& failures);
    // Hands the spool's bytes [first, first + bytes) to `sink` in pieces;
    // false when they cannot be read back.
    bool ReadSpool(int64_t first, int64_t bytes, const TPcmSink& sink) const;
    // AccurateRip's checksums of the track again, from the spooled audio.
    void RecheckAccurateRip(const TTrackState& state, int64_t first, int64_t bytes);
    void ReportTrackVerdicts(TFailures& failures);
    // The verdict of `number` from both databases, and whether it counts as verified.
    // Samples the reads left unsettled (`read`) keep it a failure unless the database repaired them.
    std::pair<std::string, bool> FinalVerdict(int32_t number, const verify::TrackVerdict& accurateRip, bool differ,
                                              const verify::TrackReadReport* read) const;
    // The log's CUETools database values.
    void AddCtdbToLog(verify::RipLogContent& log) const;

    TCDIn& cd_;
    TDiscRipRequest request_;
    TRipPlanRequest plan_;  // the request as the planning takes it
    TCallbacks callbacks_;
    TRipDiscStructure structure_;
    TWholeDiscRange whole_;
    std::vector<std::vector<TRipFile>> files_;
    std::vector<std::vector<TRipFile>> wholeDiscTracks_;  // each format's tracks, for its cue sheet
    TDiscTagValues disc_;
    std::vector<std::string> notices_;
    std::string logName_;  // the name the log was written under
    verify::RipLogTitles titles_;
    std::vector<TTrackState> states_;
    bool verified_ = true;
    std::vector<std::string> notRipped_;
    std::vector<verify::RipLogNotRipped> leftOut_;  // the same, for the log
    std::optional<TLoudness> albumLoudness_;
    std::string albumNote_;  // why the album has no loudness

    mutable std::mutex mutex_;  // guards verification_ and the states' verdicts
    std::unique_ptr<verify::RipVerification> verification_;
    std::shared_future<verify::AccurateRipLookup> lookup_;         // the owner's
    std::shared_future<verify::AccurateRipLookup> sessionLookup_;  // the session thread's copy
    std::shared_future<verify::AccurateRipLookup> readerLookup_;   // the reading thread's copy
    bool lookupUsed_ = false;
    bool copied_ = false;  // a track's checksums were recorded
    std::unique_ptr<TWholeDiscChecksums> wholeChecksums_;
    std::optional<TDriveCapabilities> drive_;  // probed at Start; nothing for an image read directly
    std::atomic<bool> stopping_{false};       // asked by the read strategy between reads
    std::unique_ptr<TCtdbRipCheck> ctdb_;
    std::unique_ptr<TRipSession> session_;  // last: its threads end before the rest goes
};
