// libcdio-paranoia over a drive's sector source. Paranoia reads through the
// drive record's read_audio hook, which is pointed at the source here, so
// that it sees exactly what the drive (physical or simulated) returns; it
// learns the disc's layout from the given libcdio handle.
//
// Paranoia's callback has no user pointer, so the reader in progress on this
// thread is found through a per-thread pointer set around each read. Its
// messages are logged and drained, never printed.
#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>
#include <map>
#include <mutex>

#include "SectorReader.h"
#include "drive/SectorSource.h"

namespace {

// Retries of one sector before paranoia gives up on it.
constexpr int MaxRetries = 20;
// Paranoia's own cache model. It is only ever shrunk to a smaller probed
// cache (fewer reads to defeat it): grown, libcdio-paranoia 10.2+2.0.1
// writes before its read buffer (seen with 1501 sectors under valgrind). A
// larger cache is defeated by the read hook instead (CacheDefeatingSector).
constexpr int32_t ParanoiaCacheModelSectors = 1200;

// The source behind each paranoia drive record, with what the read hook
// needs to defeat a cache larger than paranoia's model.
struct THookedSource {
    TSectorSource* Source = nullptr;
    int32_t CacheSectors = 0;  // the probed cache; 0 when none or unknown
    int32_t LastReadEnd = -1;  // the sector after the last one read; -1: none yet
};

class THookedSources {
public:
    void Add(cdrom_drive_t* drive, TSectorSource* source, int32_t cacheSectors) {
        const std::lock_guard lock(mutex_);
        sources_[drive] = {source, cacheSectors, -1};
    }
    void Remove(cdrom_drive_t* drive) {
        const std::lock_guard lock(mutex_);
        sources_.erase(drive);
    }
    // Only the thread reading through `drive` uses what this points at.
    THookedSource* Find(cdrom_drive_t* drive) {
        const std::lock_guard lock(mutex_);
        const auto found = sources_.find(drive);
        return found == sources_.end() ? nullptr : &found->second;
    }

private:
    std::mutex mutex_;
    std::map<cdrom_drive_t*, THookedSource> sources_;
};

THookedSources& HookedSources() {
    static THookedSources sources;
    return sources;
}

// Where paranoia's read meant to push sectors out of the drive's cache goes
// (it asks for `first`, outside its own model of the cache). A probed cache
// larger than the model may still hold `first`: the read then goes past the
// whole cache, before or after the sectors it may hold, or to the disc's
// end farther away.
int32_t CacheDefeatingSector(const THookedSource& hooked, cdrom_drive_t* drive, int32_t first, int32_t sectors) {
    if (hooked.CacheSectors <= ParanoiaCacheModelSectors || hooked.LastReadEnd < 0) return first;
    const int32_t lastSector = cdio_cddap_disc_lastsector(drive);
    const int32_t cachedFirst = hooked.LastReadEnd - hooked.CacheSectors - 1;
    const int32_t cachedEnd = hooked.LastReadEnd + hooked.CacheSectors + 1;
    if (first + sectors <= cachedFirst || first >= cachedEnd) return first;
    if (cachedEnd + sectors - 1 <= lastSector) return cachedEnd;
    if (cachedFirst - sectors >= 0) return cachedFirst - sectors;
    return hooked.LastReadEnd > lastSector / 2 ? 0 : std::max(0, lastSector - sectors + 1);
}

// Paranoia's read_audio: the source's read, timed by the source's clock
// (paranoia takes a fast re-read for a cache hit). Paranoia reads into no
// buffer at all to push sectors out of the drive's cache.
//
// Sectors the drive cannot read come back as silence and the read as whole:
// told of the error, paranoia would retry around it for ever (its reads run
// far ahead of the sector it delivers) and then hand over silence anyway.
// The source's tally knows which sectors failed, and the reader stops at the
// first of them; the error is counted as paranoia's read-error event.
long ReadThroughSource(cdrom_drive_t* drive, void* buffer, lsn_t first, long sectors) {
    THookedSource* hooked = HookedSources().Find(drive);
    if (hooked == nullptr || sectors <= 0 || sectors > INT32_MAX / SourceSectorBytes) return -1;
    TSectorSource* source = hooked->Source;
    std::vector<uint8_t> discarded;
    if (buffer == nullptr) {
        discarded.resize(static_cast<std::size_t>(sectors) * SourceSectorBytes);
        buffer = discarded.data();
        first = CacheDefeatingSector(*hooked, drive, first, static_cast<int32_t>(sectors));
    }
    auto* audio = static_cast<uint8_t*>(buffer);
    const auto count = static_cast<int32_t>(sectors);
    int32_t done = 0;
    double milliseconds = 0;
    while (done < count) {
        done += source->Read(first + done, count - done, audio + static_cast<std::ptrdiff_t>(done) * SourceSectorBytes,
                             nullptr);
        milliseconds += source->LastReadMilliseconds();
        if (done < count) {
            std::memset(audio + static_cast<std::ptrdiff_t>(done) * SourceSectorBytes, 0, SourceSectorBytes);
            ++source->Tally().ParanoiaEvents[PARANOIA_CB_READERR];
            ++done;
        }
    }
    drive->last_milliseconds = static_cast<int>(milliseconds);
    hooked->LastReadEnd = first + count;
    return sectors;
}

struct TReadInProgress {
    TReadTally* Tally = nullptr;
    bool Skipped = false;  // paranoia gave up on data
};
thread_local TReadInProgress readInProgress;

void ParanoiaCallback(long, paranoia_cb_mode_t mode) {
    if (const int kind = static_cast<int>(mode); readInProgress.Tally != nullptr && kind >= 0 && kind < ParanoiaEventKinds)
        ++readInProgress.Tally->ParanoiaEvents[static_cast<std::size_t>(kind)];
    if (mode == PARANOIA_CB_SKIP) readInProgress.Skipped = true;
}

void DrainMessages(cdrom_drive_t* drive) {
    cdio_cddap_free_messages(cdio_cddap_messages(drive));
    cdio_cddap_free_messages(cdio_cddap_errors(drive));
}

// Unhooks the drive record before it is closed.
struct THookedDrive {
    TCddaHandle Drive;
    THookedDrive(TCddaHandle drive, TSectorSource& source, int32_t cacheSectors) : Drive(std::move(drive)) {
        HookedSources().Add(Drive.get(), &source, cacheSectors);
        Drive->read_audio = ReadThroughSource;
    }
    ~THookedDrive() { HookedSources().Remove(Drive.get()); }
    THookedDrive(const THookedDrive&) = delete;
    THookedDrive& operator=(const THookedDrive&) = delete;
};

class TParanoiaReader : public TSectorReader {
public:
    TParanoiaReader(TCddaHandle drive, TSectorSource& source, int32_t first, int32_t cacheSectors)
        : source_(source), drive_(std::move(drive), source, cacheSectors), paranoia_(cdio_paranoia_init(drive_.Drive.get())),
          next_(first) {
        if (!paranoia_) return;
        cdio_paranoia_modeset(paranoia_.get(), PARANOIA_MODE_FULL);
        // The model must cover the whole cache, or a re-read may come from it.
        if (cacheSectors > 0 && cacheSectors < ParanoiaCacheModelSectors)
            cdio_paranoia_cachemodel_size(paranoia_.get(), cacheSectors + 1);
        cdio_paranoia_seek(paranoia_.get(), first, SEEK_SET);
    }

    bool Opened() const noexcept { return paranoia_ != nullptr; }

    int32_t Read(int32_t first, int32_t count, uint8_t* out) override {
        if (first != next_) {
            cdio_paranoia_seek(paranoia_.get(), first, SEEK_SET);
            next_ = first;
        }
        for (int32_t i = 0; i < count; ++i) {
            // A sector the drive failed to read is lost when its turn comes
            // (paranoia holds silence in its place); it is not asked for again.
            const int16_t* sector = nullptr;
            if (!FailedToRead(first + i)) {
                readInProgress = {&source_.Tally(), false};
                sector = cdio_paranoia_read_limited(paranoia_.get(), ParanoiaCallback, MaxRetries);
            }
            const bool lost = sector == nullptr || readInProgress.Skipped || FailedToRead(first + i);
            readInProgress = {};
            DrainMessages(drive_.Drive.get());
            if (lost) {
                source_.Tally().Sectors[first + i].Lost = true;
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
    // Whether a read of `sector` failed since the tally was last reset.
    bool FailedToRead(int32_t sector) const {
        const auto found = source_.Tally().Sectors.find(sector);
        return found != source_.Tally().Sectors.end() && found->second.FailedReads > 0;
    }

    TSectorSource& source_;
    THookedDrive drive_;
    TParanoiaHandle paranoia_;
    int32_t next_;
};

}  // namespace

std::unique_ptr<TSectorReader> MakeParanoiaReader(CdIo_t* toc, TSectorSource& source, int32_t first,
                                                  int32_t cacheSectors) {
    char* messages = nullptr;
    TCddaHandle drive(cdio_cddap_identify_cdio(toc, CDDA_MESSAGE_LOGIT, &messages));
    cdio_cddap_free_messages(messages);
    if (!drive) return nullptr;
    cdio_cddap_verbose_set(drive.get(), CDDA_MESSAGE_LOGIT, CDDA_MESSAGE_LOGIT);
    if (cdio_cddap_open(drive.get()) != 0) return nullptr;
    DrainMessages(drive.get());
    // Audio comes as the disc holds it, little-endian; paranoia would
    // otherwise guess the byte order from reads of its own.
    drive->bigendianp = 0;
    auto reader = std::make_unique<TParanoiaReader>(std::move(drive), source, first, cacheSectors);
    if (!reader->Opened()) return nullptr;
    return reader;
}
