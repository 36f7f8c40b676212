// Run-time binding of libvorbis: the analysis, header, comment and bit-rate
// management entry points the Ogg Vorbis writer calls, typed from libvorbis's
// own header and resolved by name. Loaded at program start after libogg.
#pragma once

#include <vorbis/codec.h>

#include "libraries/SharedLibrary.h"

inline constexpr const char* kVorbisLibraryFile = "libvorbis.so.0";

#define LORVANE_VORBIS_ENTRY_POINTS(X)                                                            \
    X(vorbis_info_init) X(vorbis_info_clear) X(vorbis_comment_init) X(vorbis_comment_add_tag)     \
    X(vorbis_comment_clear) X(vorbis_analysis_init) X(vorbis_block_init) X(vorbis_block_clear)    \
    X(vorbis_dsp_clear) X(vorbis_analysis_headerout) X(vorbis_analysis_buffer)                    \
    X(vorbis_analysis_wrote) X(vorbis_analysis_blockout) X(vorbis_analysis)                       \
    X(vorbis_bitrate_addblock) X(vorbis_bitrate_flushpacket)

struct TVorbisApi {
    LORVANE_VORBIS_ENTRY_POINTS(LORVANE_DECLARE_ENTRY)
};

TLibraryBinding<TVorbisApi>& VorbisBinding();
inline bool VorbisLoaded() { return VorbisBinding().Loaded(); }
inline const TVorbisApi& Vorbis() { return VorbisBinding().Entries(); }
// Loads libogg first when it is not loaded, keeping the start-up order.
void LoadVorbisLibrary();
void UnloadVorbisLibrary() noexcept;
