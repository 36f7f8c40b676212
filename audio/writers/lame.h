// Run-time binding of LAME (libmp3lame): the entry points the MP3 writer
// calls, typed from LAME's own header and resolved by name. The library is
// loaded by the MP3 writer's constructor and unloaded by its destructor.
#pragma once

#include <lame/lame.h>

#include "libraries/SharedLibrary.h"

inline constexpr const char* kLameLibraryFile = "libmp3lame.so.0";

#define LORVANE_LAME_ENTRY_POINTS(X)                                                               \
    X(lame_init) X(lame_set_num_samples) X(lame_set_in_samplerate) X(lame_set_num_channels)        \
    X(lame_set_brate) X(lame_init_params) X(lame_encode_buffer) X(lame_encode_buffer_interleaved) \
    X(lame_encode_flush) X(lame_close) X(id3tag_init) X(id3tag_set_title) X(id3tag_set_artist)    \
    X(id3tag_set_album) X(id3tag_set_year) X(id3tag_set_track) X(id3tag_set_comment)

struct TLameApi {
    LORVANE_LAME_ENTRY_POINTS(LORVANE_DECLARE_ENTRY)
};

TLibraryBinding<TLameApi>& LameBinding();
inline bool LameLoaded() { return LameBinding().Loaded(); }
inline const TLameApi& Lame() { return LameBinding().Entries(); }
// Loads the library unless it is loaded; `LameLoaded` tells the outcome.
void LoadLameLibrary();
void UnloadLameLibrary() noexcept;
