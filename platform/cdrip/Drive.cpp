#include "Drive.h"

#include <cdio/audio.h>
#include <cdio/mmc.h>

#include <cctype>
#include <cstdlib>
#include <fstream>

#include "CueStandIn.h"

namespace {

std::string Trimmed(const char* text) {
    std::string value(text);
    const auto first = value.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return value.substr(first, value.find_last_not_of(' ') - first + 1);
}

bool HoldsDisc(CdIo_t* cdio) {
    const discmode_t mode = cdio_get_discmode(cdio);
    return mode != CDIO_DISC_MODE_NO_INFO && mode != CDIO_DISC_MODE_ERROR;
}

class TPhysicalDrive : public TDrive {
public:
    explicit TPhysicalDrive(std::string device) : device_(std::move(device)) {}

    std::string IdentificationText() const override {
        CdIo_t* cdio = cdio_.get();
        TCdioHandle probe;
        if (cdio == nullptr) {
            probe.reset(cdio_open(device_.c_str(), DRIVER_DEVICE));
            cdio = probe.get();
        }
        cdio_hwinfo_t info{};
        if (cdio == nullptr || !cdio_get_hwinfo(cdio, &info)) return device_;
        std::string text = Trimmed(info.psz_vendor);
        for (const char* part : {info.psz_model, info.psz_revision}) {
            const std::string piece = Trimmed(part);
            if (!piece.empty()) text += (text.empty() ? "" : " ") + piece;
        }
        return text.empty() ? device_ : text;
    }

    bool IsImage() const override { return false; }

    CdIo_t* Disc(bool recheck) override {
        if (recheck || !cdio_) {
            cdio_.reset(cdio_open(device_.c_str(), DRIVER_DEVICE));
            if (cdio_ && !HoldsDisc(cdio_.get())) cdio_.reset();
        }
        return cdio_.get();
    }

    std::unique_ptr<TSectorReader> OpenReader(int32_t first) override {
        CdIo_t* cdio = Disc(false);
        return cdio ? MakeParanoiaReader(cdio, first) : nullptr;
    }

    void Eject() override {
        cdio_.reset();
        cdio_eject_media_drive(device_.c_str());
    }

    bool IsPlaying() override {
        cdio_subchannel_t subchannel{};
        CdIo_t* cdio = Disc(false);
        return cdio && cdio_audio_read_subchannel(cdio, &subchannel) == DRIVER_OP_SUCCESS &&
               subchannel.audio_status == CDIO_MMC_READ_SUB_ST_PLAY;
    }

    const std::string& Source() const override { return device_; }

private:
    std::string device_;
    TCdioHandle cdio_;
};

// libcdio's BIN/CUE driver reads the .bin of the cue sheet's base name,
// whatever its FILE line says.
std::string BinPathOf(const std::string& cuePath) {
    const auto dot = cuePath.find_last_of('.');
    const auto slash = cuePath.find_last_of('/');
    const bool extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (extension ? cuePath.substr(0, dot) : cuePath) + ".bin";
}

class TImageDrive : public TDrive {
public:
    TImageDrive(std::string cuePath, std::unique_ptr<TCueStandIn> standIn, TCdioHandle cdio)
        : cuePath_(std::move(cuePath)), standIn_(std::move(standIn)), cdio_(std::move(cdio)) {}

    std::string IdentificationText() const override {
        const auto slash = cuePath_.find_last_of('/');
        return "Disc image: " + (slash == std::string::npos ? cuePath_ : cuePath_.substr(slash + 1));
    }
    bool IsImage() const override { return true; }
    CdIo_t* Disc(bool) override { return cdio_.get(); }
    std::unique_ptr<TSectorReader> OpenReader(int32_t) override {
        return MakeDirectReader(cdio_.get(), BinPath());
    }
    void Eject() override {}
    bool IsPlaying() override { return false; }
    const std::string& Source() const override { return cuePath_; }

private:
    std::string BinPath() const { return BinPathOf(cuePath_); }

    std::string cuePath_;
    std::unique_ptr<TCueStandIn> standIn_;  // null when libcdio reads the sheet itself; outlives cdio_
    TCdioHandle cdio_;
};

}  // namespace

std::vector<std::unique_ptr<TDrive>> FindPhysicalDrives() {
    std::vector<std::unique_ptr<TDrive>> drives;
    char** devices = cdio_get_devices(DRIVER_DEVICE);
    for (char** device = devices; device != nullptr && *device != nullptr; ++device)
        drives.push_back(std::make_unique<TPhysicalDrive>(*device));
    cdio_free_device_list(devices);
    return drives;
}

namespace {

constexpr int kMaxTracks = 99;

// libcdio's cue parser writes past its track table when a sheet has more
// TRACK lines than a disc can hold, so such a sheet never reaches it.
bool HasTooManyTracks(const std::string& cuePath) {
    std::ifstream cue(cuePath);
    int tracks = 0;
    for (std::string word; cue >> word;) {
        for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (word == "TRACK" && ++tracks > kMaxTracks) return true;
    }
    return false;
}

}  // namespace

std::unique_ptr<TDrive> OpenImageDrive(const std::string& cuePath) {
    if (HasTooManyTracks(cuePath)) return nullptr;
    auto standIn = TCueStandIn::ForSheet(cuePath, BinPathOf(cuePath));
    const std::string parsed = standIn ? standIn->CuePath() : cuePath;
    TCdioHandle cdio(cdio_open(parsed.c_str(), DRIVER_BINCUE));
    if (!cdio || cdio_get_num_tracks(cdio.get()) == CDIO_INVALID_TRACK) return nullptr;
    return std::make_unique<TImageDrive>(cuePath, std::move(standIn), std::move(cdio));
}
