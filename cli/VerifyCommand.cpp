// `lorvane-cli verify`: decodes lossless files (WAV, FLAC, APE) and checks
// the CRC32 of their audio against the values a rip stated.
#include <charconv>
#include <cstdio>
#include <map>

#include "CliCommand.h"
#include "readers/FileInputs.h"
#include "readers/InputCrc32.h"
#include "readers/WaveIn.h"

namespace {

constexpr int ExitChanged = 3;

struct TVerifyOptions {
    std::vector<std::string> Files;
    std::map<std::size_t, uint32_t> Expected;  // by 1-based file number
    bool Help = false;
};

void AddExpectation(TVerifyOptions& options, const std::string& text) {
    const auto equals = text.find('=');
    std::size_t number = 0;
    uint32_t crc = 0;
    const char* end = text.data() + text.size();
    const bool ok = equals != std::string::npos &&
                    std::from_chars(text.data(), text.data() + equals, number).ptr == text.data() + equals &&
                    equals + 1 < text.size() && text.size() - equals - 1 <= 8 &&
                    std::from_chars(text.data() + equals + 1, end, crc, 16).ptr == end && number >= 1;
    if (!ok) throw TCliUsageError("--expect-crc32 takes N=HEX (file number, 8 hex digits), not \"" + text + "\"");
    options.Expected[number] = crc;
}

TVerifyOptions ParseVerifyOptions(const std::vector<std::string>& args) {
    TVerifyOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            options.Help = true;
            return options;
        }
        if (args[i] == "--expect-crc32") {
            if (i + 1 >= args.size()) throw TCliUsageError("--expect-crc32 needs a value");
            AddExpectation(options, args[++i]);
        } else if (args[i].rfind("--", 0) == 0) {
            throw TCliUsageError("verify does not take \"" + args[i] + "\"");
        } else {
            options.Files.push_back(args[i]);
        }
    }
    if (options.Files.empty()) throw TCliUsageError("Give the files to verify");
    for (const auto& [number, crc] : options.Expected)
        if (number > options.Files.size())
            throw TCliUsageError("--expect-crc32 names file " + std::to_string(number) + ", but only " +
                                 std::to_string(options.Files.size()) + " are given");
    return options;
}

std::string Hex(uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

std::string VerifyHelp() {
    return "Usage: lorvane-cli verify FILE... [--expect-crc32 N=HEX]...\n"
           "Decodes each lossless FILE (.wav PCM, .flac, .ape) and prints the CRC32 of its audio, as a\n"
           "rip log states it (EAC's Copy CRC: CRC-32 over the 16-bit little-endian samples).\n"
           "\n"
           "  --expect-crc32 N=HEX  the CRC32 file number N (counting from 1) must have; repeatable\n"
           "\n"
           "FLAC and APE files are also checked against their own MD5 (and APE frame CRCs) while read.\n"
           "Lossy files (.mp3, .ogg, IMA ADPCM .wav) are reported as not checkable.\n"
           "\n"
           "Exit status: 0 when every expected CRC32 matches; 3 when some file's audio differs; 1 when\n"
           "a file cannot be read; 2 for a command line that cannot be accepted.\n";
}

}  // namespace

int RunVerifyCommand(const std::vector<std::string>& args) {
    const TVerifyOptions options = ParseVerifyOptions(args);
    if (options.Help) {
        std::fputs(VerifyHelp().c_str(), stdout);
        return ExitSuccess;
    }
    bool changed = false, failed = false;
    for (std::size_t n = 1; n <= options.Files.size(); ++n) {
        const std::string& file = options.Files[n - 1];
        const auto expected = options.Expected.find(n);
        std::unique_ptr<TDecodedFileIn> input = MakeFileInput(file);
        const auto* wave = dynamic_cast<TWaveIn*>(input.get());
        try {
            if (!input) throw std::runtime_error(file + ": files of this kind cannot be read");
            if (!IsLosslessFileKind(file) || (wave && (input->Channels(), wave->IsAdpcm()))) {
                std::printf("%zu  %s  not checkable (lossy)\n", n, file.c_str());
                continue;
            }
            const uint32_t crc = InputCrc32(*input);
            std::string verdict;
            if (expected != options.Expected.end()) {
                verdict = crc == expected->second ? "  unchanged" : "  CHANGED (expected " + Hex(expected->second) + ")";
                changed |= crc != expected->second;
            }
            std::printf("%zu  %s  CRC32 %s%s\n", n, file.c_str(), Hex(crc).c_str(), verdict.c_str());
        } catch (const std::exception& e) {
            std::fflush(stdout);
            PrintError(e.what());
            failed = true;
        }
    }
    if (failed) return ExitFailure;
    return changed ? ExitChanged : ExitSuccess;
}
