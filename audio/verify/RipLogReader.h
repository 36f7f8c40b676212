// Reads back the JSON twin of a rip log (RipLog.h): the disc's AccurateRip
// ID and each track's files and checksums, for checking the files later.
#pragma once

#include <string>

#include "verify/RipLog.h"

namespace verify {

// Reads `path` (NAME.json); throws std::runtime_error naming the file and
// what is wrong with it.
RipLogContent ReadRipLogJson(const std::string& path);

// The number of audio tracks the AccurateRip ID states ("NNN-…"), 0 when
// the ID does not state it.
int AudioTrackCount(const std::string& accurateRipId);

}  // namespace verify
