// Run-time binding of vorbisfile, the Ogg Vorbis decoding library: the
// opening, reading, seeking and closing calls of the Vorbis reader, typed from
// vorbisfile's own header and resolved by name. The Ogg Vorbis writer calls
// none of them but requires the library, like the program does. Loaded at
// program start after vorbisenc.
#pragma once

// Keep the header's static stdio callbacks out: nothing here uses them.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include "libraries/SharedLibrary.h"

inline constexpr const char* kVorbisFileLibraryFile = "libvorbisfile.so.3";

#define LORVANE_VORBISFILE_ENTRY_POINTS(X) \
    X(ov_open_callbacks) X(ov_clear) X(ov_info) X(ov_pcm_total) X(ov_read) X(ov_pcm_seek)

struct TVorbisFileApi {
    LORVANE_VORBISFILE_ENTRY_POINTS(LORVANE_DECLARE_ENTRY)
};

TLibraryBinding<TVorbisFileApi>& VorbisFileBinding();
inline bool VorbisFileLoaded() { return VorbisFileBinding().Loaded(); }
inline const TVorbisFileApi& VorbisFile() { return VorbisFileBinding().Entries(); }
// Loads libogg, libvorbis and vorbisenc first when they are not loaded.
void LoadVorbisFileLibrary();
void UnloadVorbisFileLibrary() noexcept;
