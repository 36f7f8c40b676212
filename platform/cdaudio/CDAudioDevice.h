// The CD audio device: plays a range of a disc's audio through the drive's
// own analogue output and controls that output's volume, the way the CD
// player needs it. Two kinds exist behind one interface:
//  - a physical drive (a path under /dev), driven through libcdio's audio
//    control calls;
//  - a simulated drive, for a disc image (a cue sheet) and for tests: it
//    keeps the same state machine (not ready, stopped, playing, paused) and a
//    volume, but produces no sound.
//
// An object of this interface is one open session on a drive; destroying it
// closes the session. Playback belongs to the drive and goes on after the
// session that started it is closed, as a drive's analogue playback does.
//
// Not thread-safe: one thread at a time uses a drive's sessions.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A position on the disc as minutes, seconds and frames (75 frames a
// second), counted from the start of the disc's lead-in, so that the first
// track of a pressed CD starts at 00:02:00.
struct TCDAudioMSF {
    uint8_t Minute = 0;
    uint8_t Second = 0;
    uint8_t Frame = 0;

    static constexpr int FramesPerSecond = 75;

    static TCDAudioMSF FromFrames(int frames);
    int ToFrames() const { return (Minute * 60 + Second) * FramesPerSecond + Frame; }
    friend bool operator==(const TCDAudioMSF&, const TCDAudioMSF&) = default;
};

// The two halves of the drive's output volume, 0 (silent) to 65535 (full).
struct TCDAudioVolume {
    uint16_t Left = 0;
    uint16_t Right = 0;
    friend bool operator==(const TCDAudioVolume&, const TCDAudioVolume&) = default;
};

enum class TCDAudioMode { NotReady, Stopped, Playing, Paused };

class TCDAudioDevice {
public:
    virtual ~TCDAudioDevice() = default;

    // Queries that the drive may fail to answer give nullopt.
    virtual std::optional<bool> MediaPresent() = 0;
    virtual std::optional<TCDAudioMode> Mode() = 0;

    // Tracks are numbered from 1. The data of a track that is not on the disc
    // (or of a disc that is not there) reads as 0 / 00:00:00 / not audio.
    virtual int TrackCount() = 0;
    virtual TCDAudioMSF TrackStart(int track) = 0;
    // Where the lead-out starts: playing up to it plays the last track to its end.
    virtual TCDAudioMSF DiscLength() = 0;
    virtual bool IsAudioTrack(int track) = 0;

    // Starts playback of [from, to) and returns at once.
    virtual void Play(TCDAudioMSF from, TCDAudioMSF to) = 0;
    // Pauses playback; does nothing unless it is playing.
    virtual void Pause() = 0;
    virtual void Stop() = 0;

    // nullopt when the drive has no volume control.
    virtual std::optional<TCDAudioVolume> Volume() = 0;
    virtual void SetVolume(TCDAudioVolume volume) = 0;
};

// Opens the CD audio device at `path`: a physical drive for a device path
// (under /dev), else the simulated drive of the disc image at `path`. An
// empty path, or an image that cannot be read, is a simulated drive with no
// disc. Sessions on the same image share one simulated drive for the whole
// run. Returns nullptr when a physical drive cannot be opened.
std::unique_ptr<TCDAudioDevice> OpenCDAudioDevice(const std::string& path);

// The physical drives the catalogue of disc sources finds, in its order (the
// order in which the CD-ripper library numbers them too).
std::vector<std::string> PhysicalCDDrives();
