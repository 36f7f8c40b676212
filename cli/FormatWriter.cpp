#include "FormatWriter.h"

#include "CliCommand.h"

std::unique_ptr<TACSFileOut> MakeFormatWriter(const TRipFormat& format, const TRipFormatSettings& settings) {
    auto writer = format.Make();
    try {
        format.Configure(*writer, settings);
    } catch (const ERipSettingError& e) {
        throw TCliUsageError(std::string("--") + e.what());
    }
    return writer;
}
