// Run-time binding of libFLAC's stream decoder: the calls of the FLAC
// reader, typed from libFLAC's own header and resolved by name in the same
// library file the FLAC writer binds. Loaded at program start.
#pragma once

#include <FLAC/stream_decoder.h>

#include "writers/FLAC.h"
#include "libraries/SharedLibrary.h"

#define LORVANE_FLAC_DECODER_ENTRY_POINTS(X)                                                           \
    X(FLAC__stream_decoder_new) X(FLAC__stream_decoder_delete) X(FLAC__stream_decoder_set_md5_checking) \
    X(FLAC__stream_decoder_init_stream) X(FLAC__stream_decoder_finish)                                  \
    X(FLAC__stream_decoder_process_until_end_of_metadata) X(FLAC__stream_decoder_process_single)        \
    X(FLAC__stream_decoder_seek_absolute) X(FLAC__stream_decoder_get_state)

struct TFLACDecoderApi {
    LORVANE_FLAC_DECODER_ENTRY_POINTS(LORVANE_DECLARE_ENTRY)
};

TLibraryBinding<TFLACDecoderApi>& FLACDecoderBinding();
inline bool FLACDecoderLoaded() { return FLACDecoderBinding().Loaded(); }
inline const TFLACDecoderApi& FLACDecoder() { return FLACDecoderBinding().Entries(); }
void LoadFLACDecoderLibrary();
void UnloadFLACDecoderLibrary() noexcept;
