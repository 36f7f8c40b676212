// TCDPlayer: plays audio tracks of a disc through the drive's own analogue
// output and sets that output's volume. It takes no part in ripping and
// never uses the CD-ripper library.
//
// Drives. The player knows drives by the CD input's numbers: the physical
// drives, then the disc images. A device opener maps such a number to a CD
// audio device (platform/cdaudio): a physical drive plays through libcdio, a
// disc image through a simulated drive. CDAudioOpenerFor(input) asks the CD
// input what each number reads, so that the player plays the disc the input
// rips under the same number; tests pass an opener of their own.
//
// Nesting. Every operation opens the device and closes it again; nested
// opens are counted, so the device is opened by the outermost one and closed
// when the last closes it (ForceClose ends all nesting at once after an
// error). Playback goes on after the device is closed, until StopPlaying,
// Pause or the end of the range.
//
// Volume. The player's volume control is that of the first drive, in drive
// order, whose device has one, chosen when the player is made (drives that
// cannot be opened are passed over); without one the volumes read 0 and
// writing them does nothing. A physical drive keeps 8 bits per channel: a
// half written there is stored as its high byte and reads back as that byte
// times 257 (32768 reads 32896, 1 reads 0); a disc image's simulated drive
// keeps all 16 bits.
//
// Not thread-safe: used from one thread (the user-interface thread).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cdaudio/CDAudioDevice.h"

// Opens the CD audio device of a drive number; nullptr when there is no
// such drive or it cannot be opened.
using TCDAudioOpener = std::function<std::unique_ptr<TCDAudioDevice>(int drive)>;

// Drive i is devicePaths[i] (see OpenCDAudioDevice).
TCDAudioOpener CDAudioOpenerFor(std::vector<std::string> devicePaths);

class TCDIn;
// Drive i is what drive i of `input` reads, asked at each opening, so that
// images the input adds later are played too. `input` must outlive the opener.
TCDAudioOpener CDAudioOpenerFor(const TCDIn& input);

enum TPlayerStatus { psNotReady = 0, psReady = 1, psPlaying = 2, psPaused = 3 };

class TCDPlayer {
public:
    // Without an opener, only the physical drives can be played.
    explicit TCDPlayer(TCDAudioOpener opener = CDAudioOpenerFor(PhysicalCDDrives()));
    ~TCDPlayer();
    TCDPlayer(const TCDPlayer&) = delete;
    TCDPlayer& operator=(const TCDPlayer&) = delete;

    void SelectDrive(int drive) { PlayDrive = drive; }

    // Raises "Cannot open audiocd device" when the device cannot be opened.
    void OpenDevice();
    void CloseDevice();
    void ForceClose();

    TPlayerStatus PlayerStatus();
    // 0 when the device is not ready.
    int PlayerTrackCount();
    // Where `track` starts; past the last track, the length of the disc.
    TCDAudioMSF TrackStartMSF(int track);
    // Plays one track and returns while it plays. Raises "Device is not
    // ready", "Track out of range." or "Trying to play a data track.", and
    // leaves the device closed when it does.
    void PlayTrack(int track);
    // Pauses while playing; does nothing otherwise.
    void Pause();
    void StopPlaying();

    uint16_t LVolume() const;
    uint16_t RVolume() const;
    void SetLVolume(uint16_t value);
    void SetRVolume(uint16_t value);

private:
    // The volume control's device, opened for one access; nullptr when there is none.
    std::unique_ptr<TCDAudioDevice> OpenVolumeControl() const;
    std::optional<TCDAudioVolume> CurrentVolume() const;
    // Reads the volume, lets `change` set one half and writes it back;
    // nothing when the volume cannot be read.
    void ChangeVolume(const std::function<void(TCDAudioVolume&)>& change);
    bool IsDataTrack(int track);

    TCDAudioOpener opener_;
    int DeviceOpenCount = 0;
    std::unique_ptr<TCDAudioDevice> Device;  // open while DeviceOpenCount > 0
    int AuxDevice = -1;                      // drive number of the volume control, -1 for none
    int PlayDrive = 0;
};
