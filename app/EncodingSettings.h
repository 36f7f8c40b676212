// Hands the stored encoder settings to the writers, once, at start-up.
#pragma once

class TMP3Out;
class TVorbisOut;
class TWaveOut;

// Each stored value that is not missing goes to its writer: MP3BitRate to the
// MP3 writer's BitRate, OggMinRate and OggMaxRate to the Ogg Vorbis writer's
// bounds, wtWaveType to the WAV writer's encoding ("RAW PCM" gives PCM, any
// other text IMA ADPCM). A missing value, or a bitrate text that names no
// member, leaves the writer's own value.
void ApplyEncodingSettings(TMP3Out& mp3, TVorbisOut& ogg, TWaveOut& wave);
