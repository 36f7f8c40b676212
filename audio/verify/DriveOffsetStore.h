// Each drive's read offset, kept by the drive's identification text in one
// small text file that the application and the command line share:
// $XDG_CONFIG_HOME/Bramwick/read-offsets (default ~/.config/...), one line
// per drive: the offset in samples, a tab, the identification text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace verify {

std::string DriveOffsetStorePath();

// The stored offset of `drive`, or nothing; an unreadable store reads as empty.
std::optional<int32_t> StoredReadOffset(const std::string& drive);
// Throws std::runtime_error when the store cannot be written.
void StoreReadOffset(const std::string& drive, int32_t offset);

}  // namespace verify
