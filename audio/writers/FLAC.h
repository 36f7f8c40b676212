// Run-time binding of libFLAC 1.4: the stream encoder entry points the FLAC
// writer calls, typed from libFLAC's own header and resolved by name. Loaded
// at program start and freed at program end.
#pragma once

#include <FLAC/stream_encoder.h>

#include "libraries/SharedLibrary.h"

inline constexpr const char* kFLACLibraryFile = "libFLAC.so.12";

#define LORVANE_FLAC_ENTRY_POINTS(X)                                                                        \
    X(FLAC__stream_encoder_new) X(FLAC__stream_encoder_delete) X(FLAC__stream_encoder_set_verify)           \
    X(FLAC__stream_encoder_set_channels) X(FLAC__stream_encoder_set_bits_per_sample)                        \
    X(FLAC__stream_encoder_set_sample_rate) X(FLAC__stream_encoder_set_do_mid_side_stereo)                  \
    X(FLAC__stream_encoder_set_loose_mid_side_stereo) X(FLAC__stream_encoder_set_blocksize)                 \
    X(FLAC__stream_encoder_set_max_lpc_order) X(FLAC__stream_encoder_set_qlp_coeff_precision)               \
    X(FLAC__stream_encoder_set_do_qlp_coeff_prec_search)                                                    \
    X(FLAC__stream_encoder_set_min_residual_partition_order)                                                \
    X(FLAC__stream_encoder_set_max_residual_partition_order)                                                \
    X(FLAC__stream_encoder_set_do_exhaustive_model_search) X(FLAC__stream_encoder_set_total_samples_estimate) \
    X(FLAC__stream_encoder_init_stream) X(FLAC__stream_encoder_process_interleaved)                         \
    X(FLAC__stream_encoder_finish)

struct TFLACApi {
    LORVANE_FLAC_ENTRY_POINTS(LORVANE_DECLARE_ENTRY)
};

TLibraryBinding<TFLACApi>& FLACBinding();
inline bool FLACLoaded() { return FLACBinding().Loaded(); }
inline const TFLACApi& FLAC() { return FLACBinding().Entries(); }
void LoadFLACLibrary();
void UnloadFLACLibrary() noexcept;
