// libcdio-paranoia on a physical drive. Paranoia reports trouble only through
// a callback without a user pointer, so the callback raises a per-thread flag
// that each read clears first; its messages are logged and drained, never printed.
#include <cstring>

#include "SectorReader.h"

namespace {

// Retries of one sector before paranoia gives up on it.
constexpr int MaxRetries = 20;

thread_local bool sectorLost = false;

void ParanoiaCallback(long, paranoia_cb_mode_t mode) {
    if (mode == PARANOIA_CB_SKIP || mode == PARANOIA_CB_READERR) sectorLost = true;
}

void DrainMessages(cdrom_drive_t* drive) {
    cdio_cddap_free_messages(cdio_cddap_messages(drive));
    cdio_cddap_free_messages(cdio_cddap_errors(drive));
}

class TParanoiaReader : public TSectorReader {
public:
    TParanoiaReader(TCddaHandle drive, TParanoiaHandle paranoia, int32_t first)
        : drive_(std::move(drive)), paranoia_(std::move(paranoia)), next_(first) {
        cdio_paranoia_modeset(paranoia_.get(), PARANOIA_MODE_FULL);
        cdio_paranoia_seek(paranoia_.get(), first, SEEK_SET);
    }

    int32_t Read(int32_t first, int32_t count, uint8_t* out) override {
        if (first != next_) {
            cdio_paranoia_seek(paranoia_.get(), first, SEEK_SET);
            next_ = first;
        }
        for (int32_t i = 0; i < count; ++i) {
            sectorLost = false;
            const int16_t* sector = cdio_paranoia_read_limited(paranoia_.get(), ParanoiaCallback, MaxRetries);
            DrainMessages(drive_.get());
            if (sector == nullptr || sectorLost) {
                // Paranoia has moved past the lost sector: seek back before a retry.
                next_ = -1;
                return i;
            }
            std::memcpy(out + static_cast<std::ptrdiff_t>(i) * SectorBytes, sector, SectorBytes);
            ++next_;
        }
        return count;
    }

private:
    TCddaHandle drive_;
    TParanoiaHandle paranoia_;
    int32_t next_;
};

}  // namespace

std::unique_ptr<TSectorReader> MakeParanoiaReader(CdIo_t* cdio, int32_t first) {
    char* messages = nullptr;
    TCddaHandle drive(cdio_cddap_identify_cdio(cdio, CDDA_MESSAGE_LOGIT, &messages));
    cdio_cddap_free_messages(messages);
    if (!drive) return nullptr;
    cdio_cddap_verbose_set(drive.get(), CDDA_MESSAGE_LOGIT, CDDA_MESSAGE_LOGIT);
    if (cdio_cddap_open(drive.get()) != 0) return nullptr;
    DrainMessages(drive.get());
    TParanoiaHandle paranoia(cdio_paranoia_init(drive.get()));
    if (!paranoia) return nullptr;
    return std::make_unique<TParanoiaReader>(std::move(drive), std::move(paranoia), first);
}
