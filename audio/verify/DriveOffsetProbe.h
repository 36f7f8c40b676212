// Finds the read offset of the drive a CD input reads from: asks the
// AccurateRip database for the disc in it, reads each long enough audio track
// up to a little past its 451st sector without offset correction, and lets
// the offset detector compare.
//
// Runs on one thread (reads the drive synchronously); the input must be idle.
#pragma once

#include <string>

#include "cd/ACS_CDROM.h"
#include "verify/OffsetDetector.h"

namespace verify {

struct DriveOffsetProbe {
    enum class Status { Found, NotFound, NotInDatabase, Failed };
    Status status = Status::Failed;
    OffsetDetection detection;
    std::string discId;
    std::string reason;  // Failed: why
};

DriveOffsetProbe ProbeDriveOffset(TCDIn& cd, const std::string& accurateRipUrl, const std::string& userAgent);

// What the probe found, in one sentence for the user.
std::string DescribeProbe(const DriveOffsetProbe& probe);

}  // namespace verify
