// A simulated CD drive with an analogue output: the stand-in for a disc
// image, which has no drive to play it, and for tests, which can change its
// disc and readiness, make its status queries fail, and read back every
// session and command it received.
//
// Playback does not advance with time: once started it stays "playing" until
// it is paused or stopped, or the disc is removed.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cdaudio/CDAudioDevice.h"

struct TSimulatedTrack {
    int StartFrame = 0;  // absolute, see TCDAudioMSF; 150 for a first track at 00:02:00
    bool Audio = true;
};

struct TSimulatedDisc {
    std::vector<TSimulatedTrack> Tracks;
    int LeadOutFrame = 0;
};

// What the drive received, for tests.
struct TSimulatedActivity {
    struct TPlayRequest {
        TCDAudioMSF From, To;
    };
    int Opens = 0;
    int Closes = 0;
    std::vector<TPlayRequest> Plays;
    int Pauses = 0;
    int Stops = 0;
};

// The drive itself: its state outlives the sessions opened on it.
class TSimulatedCDDrive {
public:
    explicit TSimulatedCDDrive(std::optional<TSimulatedDisc> disc = std::nullopt) : disc_(std::move(disc)) {}

    void InsertDisc(TSimulatedDisc disc);
    void RemoveDisc();
    // A drive that is still spinning up has a disc but reports "not ready".
    void SetSpinningUp(bool spinningUp) { spinningUp_ = spinningUp; }
    void SetQueryFailures(bool mediaQueryFails, bool modeQueryFails);
    void RemoveVolumeControl() { volume_.reset(); }

    TCDAudioMode CurrentMode() const;
    std::optional<TCDAudioVolume> CurrentVolume() const { return volume_; }
    const TSimulatedActivity& Activity() const { return activity_; }
    int OpenSessions() const { return activity_.Opens - activity_.Closes; }

private:
    friend class TSimulatedCDAudioDevice;

    std::optional<TSimulatedDisc> disc_;
    bool spinningUp_ = false;
    bool mediaQueryFails_ = false;
    bool modeQueryFails_ = false;
    TCDAudioMode playback_ = TCDAudioMode::Stopped;  // Stopped, Playing or Paused
    std::optional<TCDAudioVolume> volume_ = TCDAudioVolume{65535, 65535};
    TSimulatedActivity activity_;
};

// One session on a simulated drive.
class TSimulatedCDAudioDevice : public TCDAudioDevice {
public:
    explicit TSimulatedCDAudioDevice(std::shared_ptr<TSimulatedCDDrive> drive);
    ~TSimulatedCDAudioDevice() override;
    TSimulatedCDAudioDevice(const TSimulatedCDAudioDevice&) = delete;
    TSimulatedCDAudioDevice& operator=(const TSimulatedCDAudioDevice&) = delete;

    std::optional<bool> MediaPresent() override;
    std::optional<TCDAudioMode> Mode() override;
    int TrackCount() override;
    TCDAudioMSF TrackStart(int track) override;
    TCDAudioMSF DiscLength() override;
    bool IsAudioTrack(int track) override;
    void Play(TCDAudioMSF from, TCDAudioMSF to) override;
    void Pause() override;
    void Stop() override;
    std::optional<TCDAudioVolume> Volume() override;
    void SetVolume(TCDAudioVolume volume) override;

private:
    const TSimulatedTrack* Track(int track) const;

    std::shared_ptr<TSimulatedCDDrive> drive_;
};

// The table of contents of the disc image at `path`, opened as the
// catalogue of disc sources opens images; nullopt when it cannot be read.
std::optional<TSimulatedDisc> ReadDiscImage(const std::string& path);
