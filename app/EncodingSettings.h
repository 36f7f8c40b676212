// The stored encoder settings: which option of the rip step's format table
// each one holds, and their hand-over to the writers, once, at start-up.
#pragma once

#include <vector>

#include "rip/RipFormat.h"

struct TRipFormatOption;
class TRipComponents;

// The format option whose captions the settings page lists and stores under
// `key` (SettingKey::MP3BitRate, OggMinRate, OggMaxRate or WaveType).
const TRipFormatOption& StoredOption(const char* key);

// Each stored value that is not missing goes to its writer: MP3BitRate to the
// MP3 writer's BitRate, OggMinRate and OggMaxRate to the Ogg Vorbis writer's
// bounds, wtWaveType to the WAV writer's encoding ("RAW PCM" gives PCM, any
// other text IMA ADPCM). A missing value, or a bitrate text that names no
// member, leaves the writer's own value.
void ApplyEncodingSettings(TRipComponents& components);
// The stored values of `format`'s options, for a writer made anew.
TRipFormatSettings StoredFormatSettings(const TRipFormat& format);
