// Run-time binding of libogg: the entry points the Ogg Vorbis writer calls,
// typed from libogg's own header and resolved by name. Loaded at program
// start, before libvorbis, vorbisenc and vorbisfile; unloaded after them.
#pragma once

#include <ogg/ogg.h>

#include "libraries/SharedLibrary.h"

inline constexpr const char* kOggLibraryFile = "libogg.so.0";

#define LORVANE_OGG_ENTRY_POINTS(X)                                                            \
    X(ogg_stream_init) X(ogg_stream_packetin) X(ogg_stream_pageout) X(ogg_stream_flush)        \
    X(ogg_page_eos) X(ogg_stream_clear)

struct TOggApi {
    LORVANE_OGG_ENTRY_POINTS(LORVANE_DECLARE_ENTRY)
};

TLibraryBinding<TOggApi>& OggBinding();
inline bool OggLoaded() { return OggBinding().Loaded(); }
inline const TOggApi& Ogg() { return OggBinding().Entries(); }
void LoadOggLibrary();
void UnloadOggLibrary() noexcept;
