// Run-time binding of the decompression entry points of libMACDll.so, our
// Monkey's Audio library, in the same library file the APE writer binds.
// Loaded at program start.
#pragma once

#include "MACDllApi.h"
#include "writers/MACDll.h"
#include "libraries/SharedLibrary.h"

#define LORVANE_MACDECOMPRESS_ENTRY_POINTS(X)                                              \
    X(c_APEDecompress_Create) X(c_APEDecompress_Destroy) X(c_APEDecompress_GetData)        \
    X(c_APEDecompress_Seek) X(c_APEDecompress_GetInfo)

struct TMACDecompressApi {
    LORVANE_MACDECOMPRESS_ENTRY_POINTS(LORVANE_DECLARE_ENTRY)
};

TLibraryBinding<TMACDecompressApi>& MACDecompressBinding();
inline bool MACDecompressLoaded() { return MACDecompressBinding().Loaded(); }
inline const TMACDecompressApi& MACDecompress() { return MACDecompressBinding().Entries(); }
void LoadMACDecompressLibrary();
void UnloadMACDecompressLibrary() noexcept;
