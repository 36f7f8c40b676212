// Repairs the lossless files of an earlier rip from the CUETools database's
// parity, as the rip itself would have (CtdbRipCheck.h): the files its log
// names are read back (each must still be as the log states), the disc's
// audio gathered in a spool beside them, and the tracks the repair changes
// written again in place: the new file under NAME.EXT.part, the old one
// kept as NAME.damaged.EXT until the new one, read back, holds the repaired
// audio. AccurateRip is asked again for the repaired audio. A new log
// beside the old one states the repaired rip and names the log it repairs;
// the old log is left as it is, so its checksum stays valid. A repaired
// track's lossy files stay as they are (the log does not record the
// settings they were encoded with), named in the new log, which says so.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "verify/RipVerification.h"

struct TRipLogRepair {
    bool Accurate = false;          // the database confirms the rip as it is
    std::vector<int32_t> Repaired;  // the tracks whose files were repaired
    std::string NewLog;             // the new log's name (without extension); empty when none was written
    std::string Message;            // what happened, in words for the user
};

// A rip of the whole disc into one file is repaired too: the file is read
// back and written again whole.
//
// Throws EACSException when the log cannot be used (edited, not the whole
// disc, a track's file not lossless, a track not in a file of its own, a
// whole disc's file with audio outside its tracks), when a
// file is not as the log states, and when a repaired file cannot be
// written (the old file is then back under its name).
TRipLogRepair RepairRipFromLog(const std::string& logPath, const verify::VerificationOptions& options);
