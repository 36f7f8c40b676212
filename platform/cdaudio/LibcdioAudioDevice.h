// A physical drive's analogue audio, through libcdio's audio control calls.
// libcdio's volume has 8 bits per channel: a 16-bit half is stored as its
// high byte and read back as that byte times 257.
#pragma once

#include "cdaudio/CDAudioDevice.h"
#include "cdrip/CdioHandles.h"

class TLibcdioAudioDevice : public TCDAudioDevice {
public:
    explicit TLibcdioAudioDevice(TCdioHandle cdio) : cdio_(std::move(cdio)) {}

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
    // libcdio's number of our track `track` (the disc's first track need not be 1);
    // CDIO_INVALID_TRACK when the disc has no such track.
    track_t DiscTrack(int track) const;

    TCdioHandle cdio_;
};
