// What both front ends tell the user of a rip in the same words: the refusal
// of a file that exists, the release's cover that is no picture, what the
// end of a rip is at, and the disc's verification in a sentence.
#pragma once

#include <string>

#include "verify/RipLog.h"

// A rip refused because a file it would write exists ("Don't overlay file
// when have same name", --no-overwrite).
inline constexpr char kSameFileNameText[] =
    "The found same name on the output folder,\r\nPlease change path of output folder or rename \r\nthe "
    "file(just change the title name).";

// The release's cover, as looked up, is not a picture the tags can carry.
inline constexpr char kCoverNotImageText[] = "The release's cover is neither a JPEG nor a PNG image.";

// What the end of a rip is at while the CUETools database is asked for its
// rating and, for a damaged track, its parity and the repair.
inline constexpr char kCheckingCtdbText[] = "Checking the CUETools database\u2026";
inline constexpr char kRepairingFromCtdbText[] = "Repairing from the CUETools database\u2026";

// The disc's verification in a sentence (verify::RipSummary), with the
// reason when the database could not be reached.
std::string RipVerificationSummary(const verify::RipLogContent& log);
