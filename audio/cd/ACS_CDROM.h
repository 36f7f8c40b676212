// The CD audio input: delivers a range of tracks of the disc in the current
// drive as 16-bit stereo PCM at 44100 Hz, and answers the drive and disc
// questions of the application. Every drive access goes through the
// CD-ripper library binding (CDRip).
//
// Thread safety: queries, setters and Init from the caller's thread;
// ReadData and Flush from the running output's worker between that Init and
// Flush.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cd/CDRip.h"
#include "cd/DriveReadFacts.h"
#include "cd/ReadOffset.h"
#include "cd/TrackTime.h"
#include "pipeline/ACS_Classes.h"

// Sectors [First, End) of the disc, as the table of contents counts them.
struct TSectorRange {
    int32_t First = 0;
    int32_t End = 0;
    int32_t Sectors() const noexcept { return End - First; }
    bool operator==(const TSectorRange&) const = default;
};

// A place on the disc: a track (1-based) and an offset into it.
struct TrackPosition {
    int32_t Track = 0;
    uint8_t Minute = 0;
    uint8_t Second = 0;
    uint8_t Frame = 0;
};

constexpr int32_t CDSectorBytes = 2352;
// What the input says when it is asked to change while it runs.
constexpr const char* CDInBusyMessage = "The component is buisy";
constexpr int32_t CDFramesPerSecond = 75;
// One library call fetches at most one second of audio: 75 sectors.
constexpr int32_t CDChunkBytes = CDFramesPerSecond * CDSectorBytes;

int32_t MSFToFrames(int32_t minute, int32_t second, int32_t frame);
void FramesToMSF(int32_t frames, int32_t& minute, int32_t& second, int32_t& frame);

class TCDIn : public TACSInput {
public:
    // Loads the program's binding from the executable's folder; throws
    // EACSException "libcdrip.so could not be loaded." when it cannot.
    TCDIn();
    // The same with a given binding and program folder (tests, other hosts).
    TCDIn(TCDRipBinding& binding, const std::string& programFolder);
    ~TCDIn() override;

    int32_t BitsPerSample() override { return 16; }
    int32_t Channels() override { return 2; }
    int32_t SampleRate() override { return 44100; }
    int32_t ReadData(void* buffer, int32_t capacity) override;
    void Init() override;
    void Flush() override;

    int32_t DriveCount();
    std::string DriveName();
    int32_t CurrentDrive() const noexcept { return currentDrive_; }
    // A value outside the drive numbers is ignored.
    void SetCurrentDrive(int32_t drive);
    // 0: no usable disc; 1: ready; 2: playing audio.
    int32_t DriveStatus();
    // Tracks on the disc, or -1 when its table of contents cannot be read.
    int32_t TrackCount();
    // The packed time of a track (TrackTime.h).
    uint32_t TrackTime(int32_t track);
    // Every track's entry, then the lead-out's; empty when the table of
    // contents cannot be read.
    std::vector<CR_TOCENTRY> TableOfContents();
    // CD-TEXT item `item` (CR_TEXT_*) of `track` (0: the disc), UTF-8;
    // nothing when the disc has none.
    std::optional<std::string> CdText(int32_t track, int32_t item);
    // What the disc records about `track` (its gap, pre-emphasis, copy
    // permission); nothing when there is no such track.
    std::optional<CR_TRACKINFO> TrackInfo(int32_t track);
    int32_t StartTrack() const noexcept { return startTrack_; }
    void SetStartTrack(int32_t track);
    int32_t EndTrack() const noexcept { return endTrack_; }
    void SetEndTrack(int32_t track);
    // Reads sectors `range` of the disc instead of whole tracks: a track
    // with or without its gap, the whole disc, or the audio before track 1.
    // The range must lie within the audio of one session. SetStartTrack and
    // SetEndTrack go back to whole tracks.
    void SetSectorRange(TSectorRange range);
    // Bytes of the range StartTrack to EndTrack (or of the sector range).
    int32_t RangeBytes();
    // The drive's read offset in samples (AccurateRip's sign), corrected
    // while reading: the range holds what a zero-offset drive returns, with
    // silence where that would lie outside the disc's audio. At most one
    // second either way.
    int32_t ReadOffset() const noexcept { return readOffset_; }
    void SetReadOffset(int32_t samples);
    void Eject();

    // Adds a disc image (a cue sheet with its BIN, WAV, FLAC or APE files) as
    // a drive for this run; returns its drive number, or -1 when the image
    // cannot be read, ImageError() then saying why.
    int32_t OpenImage(const std::string& cuePath);
    std::string ImageError() const;  // after a successful open: what the sheet's reader noted
    // What drive `drive` reads: a physical drive's device or an image's cue
    // sheet (by its canonical path); nullopt when there is no such drive.
    // Leaves the drive selection alone, so it may be asked during a rip.
    std::optional<std::string> DriveSource(int32_t drive) const;

    // How drives read from now on (the library's one setting, for every
    // input over it); images without a simulated drive are read directly.
    void SetReadMode(TCDReadMode mode);
    // How the current drive's reads went since ResetReadFacts; nothing for
    // an image read directly, which makes no drive reads.
    std::optional<TDriveReadFacts> ReadFacts();
    // Each sector's reads of `range`; empty for an image read directly.
    std::vector<TSectorReadFacts> SectorReadFacts(TSectorRange range);
    void ResetReadFacts();
    // Probes the current drive (C2, cache by timed re-reads, overread);
    // throws EACSException when there is no disc, or the drive is an image
    // read directly.
    TDriveCapabilities ProbeDrive();

    // Raw reads, for a read strategy that decides itself how often each
    // sector is read (CDInSectorReads.cpp). None of them may be called while
    // the input is running (between Init and Flush).
    //
    // The sectors Init would read for the range set, and where its audio
    // lies in them, with the read offset applied.
    TReadOffsetPlan RangeReadPlan();
    // The sectors around the range set that lie on the disc: [0, lead-out).
    TSectorRange DiscSectors();
    // One read of each sector of [first, first + count) through the current
    // drive, no paranoia: audio into `audio` (CDSectorBytes each) and C2
    // error pointers into `c2` when not null (CDSectorBytes / 8 each, zero
    // where the drive reports none). Returns how many sectors were read
    // before the first that could not be. Throws EACSException for an image
    // read directly, which has no drive to read.
    int32_t ReadSectors(int32_t first, int32_t count, uint8_t* audio, uint8_t* c2);
    // Sectors `range` read with full paranoia, handed to `take` in order as
    // they come (`count` sectors from `first`, CDSectorBytes each); `lost`:
    // paranoia could not deliver them, and their bytes are silence.
    // `stopped` is asked between chunks: once true, throws EACSException "Stopped.".
    using TSectorSink = std::function<void(int32_t first, int32_t count, const uint8_t* bytes, bool lost)>;
    void ReadWithParanoia(TSectorRange range, const TSectorSink& take, const std::function<bool()>& stopped = {});

    const std::string& ProgramFolder() const noexcept { return programFolder_; }
    // The library binding, for another input over the same drives.
    TCDRipBinding& Binding() const noexcept { return binding_; }

private:
    void ActivateDrive();
    void ReleaseDrive();
    // The range's first and end (exclusive) sectors from the table read last.
    void RangeSectors(int32_t& start, int32_t& end);
    // Throws EACSException unless the chosen range can be read as audio.
    void CheckRange();
    // The audio run around [start, end): from the first sector after the
    // data track before it (or 0) to the data track after it (or the lead-out).
    void AudioRun(int32_t start, int32_t end, int32_t& first, int32_t& last);
    // The read of sectors [start, end) with the read offset; drive activated.
    TReadOffsetPlan PlanRange(int32_t start, int32_t end);
    int32_t FetchRaw(uint8_t* buffer, int32_t capacity);
    void FetchChunk();

    const TCDRipEntries& Ripper() const noexcept { return binding_.Entries(); }

    TCDRipBinding& binding_;
    std::string programFolder_;
    // Changed by one thread at a time (queries and Init on the caller's
    // thread, Flush on the worker); atomic so that a query made meanwhile
    // reads a whole value.
    std::atomic<int32_t> driveActivations_{0};
    int32_t currentDrive_ = 0;
    int32_t startTrack_ = 0;
    int32_t endTrack_ = 0;
    TrackPosition startPosition_;
    TrackPosition endPosition_;
    std::optional<TSectorRange> sectorRange_;
    int32_t rangeSize_ = 0;
    int32_t rangeStartSector_ = 0;
    int32_t readOffset_ = 0;
    TCDReadMode readMode_ = TCDReadMode::Paranoia;  // as the library was last told
    int32_t rawSector_ = 0;  // the next sector the library delivers
    bool ripperOpen_ = false;
    std::unique_ptr<TOffsetCorrectedReader> reader_;
    std::array<uint8_t, CDChunkBytes> chunkBuffer_{};
    int32_t chunkBufferSize_ = 0;
};
