// Run-time binding of libmpg123, the MP3 decoding library: the calls of the
// MP3 reader, typed from libmpg123's own header and resolved by name. Bound
// like the encoder libraries: loaded at program start, and a missing library
// is reported when an MP3 file is opened.
#pragma once

#include <mpg123.h>

#include "libraries/SharedLibrary.h"

inline constexpr const char* kMpg123LibraryFile = "libmpg123.so.0";

#define LORVANE_MPG123_ENTRY_POINTS(X)                                                      \
    X(mpg123_init) X(mpg123_new) X(mpg123_delete) X(mpg123_param) X(mpg123_format_none)     \
    X(mpg123_format) X(mpg123_open) X(mpg123_close) X(mpg123_read) X(mpg123_seek)           \
    X(mpg123_scan) X(mpg123_length) X(mpg123_getformat) X(mpg123_strerror)                  \
    X(mpg123_plain_strerror)

struct TMpg123Api {
    LORVANE_MPG123_ENTRY_POINTS(LORVANE_DECLARE_ENTRY)
};

TLibraryBinding<TMpg123Api>& Mpg123Binding();
inline bool Mpg123Loaded() { return Mpg123Binding().Loaded(); }
inline const TMpg123Api& Mpg123() { return Mpg123Binding().Entries(); }
void LoadMpg123Library();
void UnloadMpg123Library() noexcept;
