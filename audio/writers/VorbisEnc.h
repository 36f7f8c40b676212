// Run-time binding of vorbisenc: the encoder set-up calls of the Ogg Vorbis
// writer (managed bit rate and quality mode), typed from vorbisenc's own
// header and resolved by name. Loaded at program start after libvorbis.
#pragma once

#include <vorbis/vorbisenc.h>

#include "libraries/SharedLibrary.h"

inline constexpr const char* kVorbisEncLibraryFile = "libvorbisenc.so.2";

#define LORVANE_VORBISENC_ENTRY_POINTS(X) X(vorbis_encode_init) X(vorbis_encode_init_vbr)

struct TVorbisEncApi {
    LORVANE_VORBISENC_ENTRY_POINTS(LORVANE_DECLARE_ENTRY)
};

TLibraryBinding<TVorbisEncApi>& VorbisEncBinding();
inline bool VorbisEncLoaded() { return VorbisEncBinding().Loaded(); }
inline const TVorbisEncApi& VorbisEnc() { return VorbisEncBinding().Entries(); }
// Loads libogg and libvorbis first when they are not loaded.
void LoadVorbisEncLibrary();
void UnloadVorbisEncLibrary() noexcept;
