#include "cd/CDPlayer.h"

#include "cd/ACS_CDROM.h"
#include "pipeline/EACSException.h"

namespace {

// Drive numbers probed for a volume control, past any machine's drive count.
// Every number is tried: a drive that cannot be opened is passed over.
constexpr int kMaxProbedDrives = 100;

// The highest track number a disc can have.
constexpr int kMaxTrack = 255;

TPlayerStatus StatusOf(TCDAudioDevice& device) {
    // A query the device cannot answer counts as "ready".
    const std::optional<bool> mediaPresent = device.MediaPresent();
    if (!mediaPresent)
        return psReady;
    if (!*mediaPresent)
        return psNotReady;
    const std::optional<TCDAudioMode> mode = device.Mode();
    if (!mode)
        return psReady;
    switch (*mode) {
    case TCDAudioMode::NotReady:
        return psNotReady;
    case TCDAudioMode::Playing:
        return psPlaying;
    case TCDAudioMode::Paused:
        return psPaused;
    case TCDAudioMode::Stopped:
        break;
    }
    return psReady;
}

}  // namespace

TCDAudioOpener CDAudioOpenerFor(std::vector<std::string> devicePaths) {
    return [paths = std::move(devicePaths)](int drive) -> std::unique_ptr<TCDAudioDevice> {
        if (drive < 0 || drive >= static_cast<int>(paths.size()))
            return nullptr;
        return OpenCDAudioDevice(paths[drive]);
    };
}

TCDAudioOpener CDAudioOpenerFor(const TCDIn& input) {
    return [&input](int drive) -> std::unique_ptr<TCDAudioDevice> {
        const std::optional<std::string> source = input.DriveSource(drive);
        return source ? OpenCDAudioDevice(*source) : nullptr;
    };
}

TCDPlayer::TCDPlayer(TCDAudioOpener opener) : opener_(std::move(opener)) {
    for (int drive = 0; drive < kMaxProbedDrives; ++drive) {
        const std::unique_ptr<TCDAudioDevice> device = opener_(drive);
        if (device && device->Volume()) {
            AuxDevice = drive;
            break;
        }
    }
}

TCDPlayer::~TCDPlayer() {
    while (DeviceOpenCount > 0)
        CloseDevice();
}

void TCDPlayer::OpenDevice() {
    if (DeviceOpenCount == 0) {
        Device = opener_(PlayDrive);
        if (!Device)
            throw EACSException("Cannot open audiocd device");
    }
    ++DeviceOpenCount;
}

void TCDPlayer::CloseDevice() {
    if (DeviceOpenCount <= 1)
        Device.reset();
    // A nested ForceClose may already have ended the nesting; the count
    // never goes below 0, so the next OpenDevice really opens the device.
    if (DeviceOpenCount > 0)
        --DeviceOpenCount;
}

void TCDPlayer::ForceClose() {
    Device.reset();
    DeviceOpenCount = 0;
}

TPlayerStatus TCDPlayer::PlayerStatus() {
    OpenDevice();
    const TPlayerStatus status = StatusOf(*Device);
    CloseDevice();
    return status;
}

int TCDPlayer::PlayerTrackCount() {
    OpenDevice();
    if (PlayerStatus() == psNotReady) {
        ForceClose();
        return 0;
    }
    const int count = Device->TrackCount();
    CloseDevice();
    return count;
}

TCDAudioMSF TCDPlayer::TrackStartMSF(int track) {
    OpenDevice();
    const bool pastLastTrack = track > PlayerTrackCount();
    TCDAudioMSF position;
    if (Device)  // closed when the drive stopped being ready meanwhile
        position = pastLastTrack ? Device->DiscLength() : Device->TrackStart(track);
    CloseDevice();
    return position;
}

bool TCDPlayer::IsDataTrack(int track) { return !Device->IsAudioTrack(track); }

void TCDPlayer::PlayTrack(int track) {
    OpenDevice();
    if (PlayerStatus() == psNotReady) {
        ForceClose();
        throw EACSException("Device is not ready");
    }
    // A drive that stopped being ready since the status check has no tracks:
    // the track is then out of range.
    if (track < 1 || track > kMaxTrack || track > PlayerTrackCount()) {
        ForceClose();
        throw EACSException("Track out of range.");
    }
    if (IsDataTrack(track)) {
        ForceClose();
        throw EACSException("Trying to play a data track.");
    }
    const TCDAudioMSF from = TrackStartMSF(track);
    const TCDAudioMSF to = TrackStartMSF(track + 1);
    if (Device)
        Device->Play(from, to);
    CloseDevice();
}

void TCDPlayer::Pause() {
    OpenDevice();
    if (PlayerStatus() == psPlaying)
        Device->Pause();
    CloseDevice();
}

void TCDPlayer::StopPlaying() {
    OpenDevice();
    Device->Stop();
    CloseDevice();
}

std::unique_ptr<TCDAudioDevice> TCDPlayer::OpenVolumeControl() const {
    return AuxDevice < 0 ? nullptr : opener_(AuxDevice);
}

std::optional<TCDAudioVolume> TCDPlayer::CurrentVolume() const {
    const std::unique_ptr<TCDAudioDevice> control = OpenVolumeControl();
    return control ? control->Volume() : std::nullopt;
}

uint16_t TCDPlayer::LVolume() const {
    const std::optional<TCDAudioVolume> volume = CurrentVolume();
    return volume ? volume->Left : 0;
}

uint16_t TCDPlayer::RVolume() const {
    const std::optional<TCDAudioVolume> volume = CurrentVolume();
    return volume ? volume->Right : 0;
}

void TCDPlayer::ChangeVolume(const std::function<void(TCDAudioVolume&)>& change) {
    const std::unique_ptr<TCDAudioDevice> control = OpenVolumeControl();
    if (!control)
        return;
    std::optional<TCDAudioVolume> volume = control->Volume();
    if (!volume)
        return;
    change(*volume);
    control->SetVolume(*volume);
}

void TCDPlayer::SetLVolume(uint16_t value) {
    ChangeVolume([value](TCDAudioVolume& volume) { volume.Left = value; });
}

void TCDPlayer::SetRVolume(uint16_t value) {
    ChangeVolume([value](TCDAudioVolume& volume) { volume.Right = value; });
}
