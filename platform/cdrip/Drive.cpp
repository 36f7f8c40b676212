#include "Drive.h"

#include <cdio/audio.h>
#include <cdio/mmc.h>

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


private:
    std::string device_;
    TCdioHandle cdio_;
};

class TImageDrive : public TDrive {
public:
    TImageDrive(std::string cuePath, CdIo_t* cdio) : cuePath_(std::move(cuePath)), cdio_(cdio) {}

    std::string IdentificationText() const override {
        const auto slash = cuePath_.find_last_of('/');
        return "Disc image: " + (slash == std::string::npos ? cuePath_ : cuePath_.substr(slash + 1));
    }
    bool IsImage() const override { return true; }
    CdIo_t* Disc(bool) override { return cdio_; }
    std::unique_ptr<TSectorReader> OpenReader(int32_t) override {
        return MakeDirectReader(cdio_, BinPath());
    }
    void Eject() override {}
    bool IsPlaying() override { return false; }

private:
    std::string BinPath() const { return BinPathOf(cuePath_); }

    std::string cuePath_;
    CdIo_t* cdio_;  // the catalogue's
};

}  // namespace

std::unique_ptr<TDrive> MakeDrive(const TDiscSource& source) {
    if (source.IsImage()) return std::make_unique<TImageDrive>(source.Path, source.Image.Disc.get());
    return std::make_unique<TPhysicalDrive>(source.Path);
}
