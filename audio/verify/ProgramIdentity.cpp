#include "verify/ProgramIdentity.h"

namespace verify {

std::string ProgramNameAndVersion() { return std::string("Lorvane ") + LORVANE_VERSION; }

std::string ProgramUserAgent() { return std::string("Lorvane/") + LORVANE_VERSION + " ( " + LORVANE_HOME_PAGE + " )"; }

}  // namespace verify
