// The names under which the settings page shows and stores the writers'
// choices. The bitrate names are the member names of the writers'
// enumerations in their own order, so a name's position is the member's value.
#pragma once

#include <QStringList>

namespace EncoderNames {

inline QStringList Mp3BitRates() {
    return {"br8",  "br16",  "br24",  "br32",  "br40",  "br48",  "br56",  "br64",  "br80",
            "br96", "br112", "br128", "br144", "br160", "br192", "br224", "br256", "br320"};
}
inline constexpr int Mp3DefaultIndex = 11;  // br128

inline QStringList VorbisBitRates() {
    return {"brAutoSelect", "br45",  "br48",  "br56",  "br64",  "br80",  "br96",  "br112",
            "br128",        "br144", "br160", "br192", "br224", "br256", "br320", "br499"};
}

inline const QString RawPcm = QStringLiteral("RAW PCM");
inline QStringList WaveTypes() { return {RawPcm, QStringLiteral("DVI IMA ADPCM")}; }

}  // namespace EncoderNames
