// The writer of an output format for the commands that write files.
#pragma once

#include <memory>

#include "rip/RipFormat.h"

// Makes the writer of `format` and applies the options given; a value an
// option does not take is a usage error (TCliUsageError).
std::unique_ptr<TACSFileOut> MakeFormatWriter(const TRipFormat& format, const TRipFormatSettings& settings);
