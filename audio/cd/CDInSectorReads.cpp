// The CD input's raw reads, for a read strategy: the plan of the range set,
// single reads of any sectors with their C2 error pointers, and paranoia
// over a few sectors in doubt.
#include <algorithm>

#include "cd/ACS_CDROM.h"
#include "pipeline/EACSException.h"

namespace {

const char* const NoDriveMessage = "A disc image read directly has no drive to read sectors from.";

}  // namespace

TReadOffsetPlan TCDIn::RangeReadPlan() {
    if (Busy()) throw EACSException(CDInBusyMessage);
    CheckRange();
    ActivateDrive();
    Ripper().CR_ReadToc();
    int32_t start = 0, end = 0;
    RangeSectors(start, end);
    const TReadOffsetPlan plan = PlanRange(start, end);
    ReleaseDrive();
    return plan;
}

TSectorRange TCDIn::DiscSectors() {
    ActivateDrive();
    Ripper().CR_ReadToc();
    const int32_t leadOut = Ripper().CR_GetTocEntry(Ripper().CR_GetNumTocEntries()).StartSector;
    ReleaseDrive();
    return {0, leadOut};
}

int32_t TCDIn::ReadSectors(int32_t first, int32_t count, uint8_t* audio, uint8_t* c2) {
    if (Busy()) throw EACSException(CDInBusyMessage);
    int32_t read = 0;
    ActivateDrive();
    const int32_t result = Ripper().CR_ReadSectors(first, count, audio, c2, &read);
    ReleaseDrive();
    if (result != CR_OK) throw EACSException(NoDriveMessage);
    return std::clamp(read, 0, count);
}

void TCDIn::ReadWithParanoia(TSectorRange range, const TSectorSink& take, const std::function<bool()>& stopped) {
    if (Busy()) throw EACSException(CDInBusyMessage);
    ActivateDrive();
    Ripper().CR_SetReadMode(CR_READ_PARANOIA);
    std::vector<uint8_t> chunk(CDChunkBytes);
    // The drive's read mode comes back however the read ends.
    struct TModeBack {
        TCDIn& Input;
        ~TModeBack() {
            Input.Ripper().CR_SetReadMode(Input.readMode_ == TCDReadMode::Burst ? CR_READ_BURST : CR_READ_PARANOIA);
            Input.ReleaseDrive();
        }
    } back{*this};
    // Sectors [from, to) could not be delivered: silence, marked lost.
    const std::vector<uint8_t> silence(CDSectorBytes, 0);
    auto markLost = [&](int32_t from, int32_t to) {
        for (int32_t sector = from; sector < to; ++sector) take(sector, 1, silence.data(), true);
    };
    for (int32_t next = range.First; next < range.End;) {
        int32_t chunkBytes = CDChunkBytes;
        if (Ripper().CR_OpenRipper(&chunkBytes, next, range.End) != CR_OK) {
            // Paranoia could not start here: this sector is lost, the rest is tried after it.
            Ripper().CR_CloseRipper();
            markLost(next, next + 1);
            ++next;
            continue;
        }
        try {
            for (;;) {
                if (stopped && stopped()) throw EACSException("Stopped.");
                int32_t bytes = 0, cancel = 0;
                const int32_t result = Ripper().CR_RipChunk(chunk.data(), &bytes, &cancel);
                const int32_t sectors = std::min(bytes / CDSectorBytes, range.End - next);
                if (sectors > 0) take(next, sectors, chunk.data(), false);
                next += sectors;
                if (result != CR_OK && next < range.End) {
                    markLost(next, next + 1);
                    ++next;
                    break;  // the range stays at the lost sector: opened again after it
                }
                if (sectors == 0 && next < range.End) {
                    // The library ended the range early: what it did not deliver is lost.
                    markLost(next, range.End);
                    next = range.End;
                }
                if (next >= range.End) break;
            }
        } catch (...) {
            Ripper().CR_CloseRipper();  // a stop, or `take` failed
            throw;
        }
        Ripper().CR_CloseRipper();
    }
}
