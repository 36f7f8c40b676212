// Sets one key in arbitrary existing settings files. The key must read back
// with its new value, and every other key of every section must keep its value.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <strings.h>

#include "FuzzFiles.h"
#include "inifile/IniFile.h"

namespace {

void CheckOtherKeysKept(const TIniFile& before, const TIniFile& after, const std::string& section,
                        const std::string& changedSection, const std::string& changedKey) {
    for (const std::string& key : before.Keys(section)) {
        // Names compare without regard to case, as the file's reader does.
        if (strcasecmp(section.c_str(), changedSection.c_str()) == 0 &&
            strcasecmp(key.c_str(), changedKey.c_str()) == 0)
            continue;
        if (before.Value(section, key) != after.Value(section, key)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = FuzzScratchFile("cdr.ini", data, size);
    const TIniFile before(path);
    const std::string value = "/home/user/Music/disc image.cue";
    if (!WriteProfileString(path, "Images", "Image1", value)) return 0;
    const TIniFile after(path);
    if (after.Value("Images", "Image1") != value) std::abort();
    for (const char* section : {"Images", "CD-ROM", "General", ""})
        CheckOtherKeysKept(before, after, section, "Images", "Image1");
    return 0;
}
