#include "cdaudio/CDAudioDevice.h"

#include <map>
#include <mutex>

#include "cdaudio/LibcdioAudioDevice.h"
#include "cdaudio/SimulatedCDAudioDevice.h"
#include "cdrip/DiscCatalogue.h"

namespace {

bool IsDevicePath(const std::string& path) { return path.starts_with("/dev/"); }

// One simulated drive per image path for the whole run, so that a playback
// started in one session is still seen by the next. The disc is read when
// the drive is first used.
std::shared_ptr<TSimulatedCDDrive> SimulatedDriveFor(const std::string& imagePath) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<TSimulatedCDDrive>> drives;
    const std::lock_guard lock(mutex);
    auto& drive = drives[imagePath];
    if (!drive)
        drive = std::make_shared<TSimulatedCDDrive>(imagePath.empty() ? std::nullopt : ReadDiscImage(imagePath));
    return drive;
}

}  // namespace

TCDAudioMSF TCDAudioMSF::FromFrames(int frames) {
    if (frames < 0)
        frames = 0;
    const int seconds = frames / FramesPerSecond;
    return {static_cast<uint8_t>(seconds / 60), static_cast<uint8_t>(seconds % 60),
            static_cast<uint8_t>(frames % FramesPerSecond)};
}

std::unique_ptr<TCDAudioDevice> OpenCDAudioDevice(const std::string& path) {
    if (!IsDevicePath(path))
        return std::make_unique<TSimulatedCDAudioDevice>(SimulatedDriveFor(path));
    TCdioHandle drive(cdio_open(path.c_str(), DRIVER_DEVICE));
    if (!drive)
        return nullptr;
    return std::make_unique<TLibcdioAudioDevice>(std::move(drive));
}

std::vector<std::string> PhysicalCDDrives() { return PhysicalDriveDevices(); }
