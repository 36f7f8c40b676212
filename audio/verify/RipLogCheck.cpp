#include "verify/RipLogCheck.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "verify/Sha256.h"

namespace verify {

LogCheck CheckRipLog(std::string_view text) {
    std::string_view body = text;
    if (!body.empty() && body.back() == '\n') body.remove_suffix(1);
    const std::size_t lineStart = body.rfind('\n') == std::string_view::npos ? 0 : body.rfind('\n') + 1;
    const std::string_view lastLine = body.substr(lineStart);
    const std::string_view label = LogChecksumLabel;
    if (lastLine.substr(0, label.size()) != label) return LogCheck::NoChecksum;
    const std::string_view written = lastLine.substr(label.size());
    return Sha256Hex(text.substr(0, lineStart)) == written ? LogCheck::Intact : LogCheck::Edited;
}

LogCheck CheckRipLogFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("Cannot read " + path + ".");
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) throw std::runtime_error("Cannot read " + path + ".");
    return CheckRipLog(text);
}

}  // namespace verify
