// The CD input's questions about how its drive reads: the read mode, the
// read facts the library tallied, and the drive probe.
#include <cstring>

#include "cd/ACS_CDROM.h"
#include "pipeline/EACSException.h"

namespace {

constexpr std::array<const char*, ParanoiaEventCount> ParanoiaEventNames{
    "read",    "verify", "fixup_edge", "fixup_atom",    "scratch",       "repair", "skip",  "drift",
    "backoff", "overlap", "fixup_dropped", "fixup_duped", "read_error", "cache_error", "wrote", "finished"};

template <std::size_t Size>
std::string FieldText(const char (&field)[Size]) {
    return std::string(field, strnlen(field, Size));
}

}  // namespace

std::string DriveCacheText(const std::optional<int32_t>& sectors) {
    if (!sectors) return "could not be measured";
    if (*sectors == 0) return "none (the drive does not cache audio)";
    return std::to_string(*sectors) + " sectors";
}

const char* ParanoiaEventName(int kind) {
    return kind >= 0 && kind < ParanoiaEventCount ? ParanoiaEventNames[static_cast<std::size_t>(kind)] : "";
}

void TCDIn::SetReadMode(TCDReadMode mode) {
    readMode_ = mode;
    Ripper().CR_SetReadMode(mode == TCDReadMode::Burst ? CR_READ_BURST : CR_READ_PARANOIA);
}

std::optional<TDriveReadFacts> TCDIn::ReadFacts() {
    CR_READSTATS stats{};
    ActivateDrive();
    const int32_t result = Ripper().CR_GetReadStats(&stats);
    ReleaseDrive();
    if (result != CR_OK) return std::nullopt;
    TDriveReadFacts facts;
    facts.SectorReads = stats.SectorReads;
    facts.SectorsRead = stats.SectorsRead;
    facts.RereadSectors = stats.RereadSectors;
    facts.C2Sectors = stats.C2Sectors;
    facts.FailedReads = stats.FailedReads;
    facts.LostSectors = stats.LostSectors;
    std::copy(std::begin(stats.ParanoiaEvents), std::end(stats.ParanoiaEvents), facts.ParanoiaEvents.begin());
    if (stats.DriveSeconds >= 0) facts.DriveSeconds = stats.DriveSeconds;
    return facts;
}

std::vector<TSectorReadFacts> TCDIn::SectorReadFacts(TSectorRange range) {
    const auto count = static_cast<std::size_t>(std::max(0, range.Sectors()));
    std::vector<int32_t> reads(count), c2Reads(count);
    std::vector<uint8_t> lost(count);
    ActivateDrive();
    const int32_t result =
        Ripper().CR_GetSectorReads(range.First, range.Sectors(), reads.data(), c2Reads.data(), lost.data());
    ReleaseDrive();
    std::vector<TSectorReadFacts> facts;
    if (result != CR_OK) return facts;
    for (std::size_t i = 0; i < count; ++i) facts.push_back({reads[i], c2Reads[i], lost[i] != 0});
    return facts;
}

void TCDIn::ResetReadFacts() {
    ActivateDrive();
    Ripper().CR_ResetReadStats();
    ReleaseDrive();
}

TDriveCapabilities TCDIn::ProbeDrive() {
    CR_DRIVEINFO info{};
    const std::string name = DriveName();
    ActivateDrive();
    const int32_t result = Ripper().CR_ProbeDrive(&info);
    ReleaseDrive();
    if (result == CR_NO_DISC) throw EACSException("The drive holds no disc to probe.");
    if (result != CR_OK)
        throw EACSException("A disc image is read directly, not through a drive: there is no drive to probe "
                            "(lorvane-mkdisc --simulate gives an image a simulated drive).");
    TDriveCapabilities drive;
    drive.Name = name;
    drive.Vendor = FieldText(info.Vendor);
    drive.Model = FieldText(info.Model);
    drive.Firmware = FieldText(info.Firmware);
    drive.ReportsC2 = info.C2 != 0;
    if (info.CacheSectors >= 0) drive.CacheSectors = info.CacheSectors;
    drive.Overreads = info.Overread != 0;
    drive.Simulated = info.Simulated != 0;
    return drive;
}
