#include "cdaudio/SimulatedCDAudioDevice.h"

#include "cdrip/DiscCatalogue.h"

void TSimulatedCDDrive::InsertDisc(TSimulatedDisc disc) {
    disc_ = std::move(disc);
    playback_ = TCDAudioMode::Stopped;
}

void TSimulatedCDDrive::RemoveDisc() {
    disc_.reset();
    playback_ = TCDAudioMode::Stopped;
}

void TSimulatedCDDrive::SetQueryFailures(bool mediaQueryFails, bool modeQueryFails) {
    mediaQueryFails_ = mediaQueryFails;
    modeQueryFails_ = modeQueryFails;
}

TCDAudioMode TSimulatedCDDrive::CurrentMode() const {
    return !disc_ || spinningUp_ ? TCDAudioMode::NotReady : playback_;
}

TSimulatedCDAudioDevice::TSimulatedCDAudioDevice(std::shared_ptr<TSimulatedCDDrive> drive)
    : drive_(std::move(drive)) {
    ++drive_->activity_.Opens;
}

TSimulatedCDAudioDevice::~TSimulatedCDAudioDevice() { ++drive_->activity_.Closes; }

std::optional<bool> TSimulatedCDAudioDevice::MediaPresent() {
    if (drive_->mediaQueryFails_)
        return std::nullopt;
    return drive_->disc_.has_value();
}

std::optional<TCDAudioMode> TSimulatedCDAudioDevice::Mode() {
    if (drive_->modeQueryFails_)
        return std::nullopt;
    return drive_->CurrentMode();
}

const TSimulatedTrack* TSimulatedCDAudioDevice::Track(int track) const {
    if (!drive_->disc_ || track < 1 || track > static_cast<int>(drive_->disc_->Tracks.size()))
        return nullptr;
    return &drive_->disc_->Tracks[track - 1];
}

int TSimulatedCDAudioDevice::TrackCount() {
    return drive_->disc_ ? static_cast<int>(drive_->disc_->Tracks.size()) : 0;
}

TCDAudioMSF TSimulatedCDAudioDevice::TrackStart(int track) {
    const TSimulatedTrack* found = Track(track);
    return found ? TCDAudioMSF::FromFrames(found->StartFrame) : TCDAudioMSF{};
}

TCDAudioMSF TSimulatedCDAudioDevice::DiscLength() {
    return drive_->disc_ ? TCDAudioMSF::FromFrames(drive_->disc_->LeadOutFrame) : TCDAudioMSF{};
}

bool TSimulatedCDAudioDevice::IsAudioTrack(int track) {
    const TSimulatedTrack* found = Track(track);
    return found && found->Audio;
}

void TSimulatedCDAudioDevice::Play(TCDAudioMSF from, TCDAudioMSF to) {
    drive_->activity_.Plays.push_back({from, to});
    if (drive_->CurrentMode() != TCDAudioMode::NotReady)
        drive_->playback_ = TCDAudioMode::Playing;
}

void TSimulatedCDAudioDevice::Pause() {
    ++drive_->activity_.Pauses;
    if (drive_->CurrentMode() == TCDAudioMode::Playing)
        drive_->playback_ = TCDAudioMode::Paused;
}

void TSimulatedCDAudioDevice::Stop() {
    ++drive_->activity_.Stops;
    drive_->playback_ = TCDAudioMode::Stopped;
}

std::optional<TCDAudioVolume> TSimulatedCDAudioDevice::Volume() { return drive_->volume_; }

void TSimulatedCDAudioDevice::SetVolume(TCDAudioVolume volume) {
    if (drive_->volume_)
        drive_->volume_ = volume;
}

std::optional<TSimulatedDisc> ReadDiscImage(const std::string& path) {
    const TOpenedImage opened = OpenDiscImage(path);
    if (!opened.Disc)
        return std::nullopt;
    // The drive's frames are absolute: the disc's first sector is at 00:02:00.
    constexpr int LeadInFrames = 150;
    const cue::DiscLayout& layout = opened.Disc->Layout();
    const auto& tracks = opened.Disc->Sheet().tracks;
    TSimulatedDisc disc;
    disc.LeadOutFrame = static_cast<int>(layout.leadOut) + LeadInFrames;
    for (std::size_t i = 0; i < tracks.size(); ++i)
        disc.Tracks.push_back({static_cast<int>(layout.tracks[i].start) + LeadInFrames, tracks[i].IsAudio()});
    return disc;
}
