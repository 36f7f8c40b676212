#include "cdaudio/LibcdioAudioDevice.h"

#include <cdio/audio.h>
#include <cdio/mmc.h>

namespace {

msf_t ToCdioMSF(TCDAudioMSF position) {
    msf_t msf{};
    cdio_lba_to_msf(position.ToFrames(), &msf);  // libcdio's msf_t is BCD
    return msf;
}

uint16_t LevelToHalf(uint8_t level) { return static_cast<uint16_t>(level * 257); }
uint8_t HalfToLevel(uint16_t half) { return static_cast<uint8_t>(half >> 8); }

}  // namespace

track_t TLibcdioAudioDevice::DiscTrack(int track) const {
    const track_t first = cdio_get_first_track_num(cdio_.get());
    const track_t count = cdio_get_num_tracks(cdio_.get());
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || track < 1 || track > count)
        return CDIO_INVALID_TRACK;
    return static_cast<track_t>(first + track - 1);
}

std::optional<bool> TLibcdioAudioDevice::MediaPresent() {
    return cdio_get_num_tracks(cdio_.get()) != CDIO_INVALID_TRACK;
}

std::optional<TCDAudioMode> TLibcdioAudioDevice::Mode() {
    cdio_subchannel_t subchannel{};
    if (cdio_audio_read_subchannel(cdio_.get(), &subchannel) != DRIVER_OP_SUCCESS)
        return std::nullopt;
    switch (subchannel.audio_status) {
    case CDIO_MMC_READ_SUB_ST_PLAY:
        return TCDAudioMode::Playing;
    case CDIO_MMC_READ_SUB_ST_PAUSED:
        return TCDAudioMode::Paused;
    default:
        return TCDAudioMode::Stopped;
    }
}

int TLibcdioAudioDevice::TrackCount() {
    const track_t count = cdio_get_num_tracks(cdio_.get());
    return count == CDIO_INVALID_TRACK ? 0 : count;
}

TCDAudioMSF TLibcdioAudioDevice::TrackStart(int track) {
    const track_t discTrack = DiscTrack(track);
    if (discTrack == CDIO_INVALID_TRACK)
        return {};
    const lba_t lba = cdio_get_track_lba(cdio_.get(), discTrack);
    return lba == CDIO_INVALID_LBA ? TCDAudioMSF{} : TCDAudioMSF::FromFrames(lba);
}

TCDAudioMSF TLibcdioAudioDevice::DiscLength() {
    const lba_t lba = cdio_get_track_lba(cdio_.get(), CDIO_CDROM_LEADOUT_TRACK);
    return lba == CDIO_INVALID_LBA ? TCDAudioMSF{} : TCDAudioMSF::FromFrames(lba);
}

bool TLibcdioAudioDevice::IsAudioTrack(int track) {
    const track_t discTrack = DiscTrack(track);
    return discTrack != CDIO_INVALID_TRACK && cdio_get_track_format(cdio_.get(), discTrack) == TRACK_FORMAT_AUDIO;
}

void TLibcdioAudioDevice::Play(TCDAudioMSF from, TCDAudioMSF to) {
    msf_t start = ToCdioMSF(from);
    msf_t end = ToCdioMSF(to);
    cdio_audio_play_msf(cdio_.get(), &start, &end);
}

void TLibcdioAudioDevice::Pause() { cdio_audio_pause(cdio_.get()); }

void TLibcdioAudioDevice::Stop() { cdio_audio_stop(cdio_.get()); }

std::optional<TCDAudioVolume> TLibcdioAudioDevice::Volume() {
    cdio_audio_volume_t volume{};
    if (cdio_audio_get_volume(cdio_.get(), &volume) != DRIVER_OP_SUCCESS)
        return std::nullopt;
    return TCDAudioVolume{LevelToHalf(volume.level[0]), LevelToHalf(volume.level[1])};
}

void TLibcdioAudioDevice::SetVolume(TCDAudioVolume volume) {
    // Ports 2 and 3 (if the drive has them) keep their levels.
    cdio_audio_volume_t levels{};
    if (cdio_audio_get_volume(cdio_.get(), &levels) != DRIVER_OP_SUCCESS)
        return;
    levels.level[0] = HalfToLevel(volume.Left);
    levels.level[1] = HalfToLevel(volume.Right);
    cdio_audio_set_volume(cdio_.get(), &levels);
}
