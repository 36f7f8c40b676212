#include "readers/MACDecompress.h"

namespace {

bool ResolveMACDecompress(const TSharedLibrary& library, TMACDecompressApi& api) {
    bool ok = true;
    LORVANE_MACDECOMPRESS_ENTRY_POINTS(LORVANE_RESOLVE_ENTRY)
    return ok;
}

}  // namespace

TLibraryBinding<TMACDecompressApi>& MACDecompressBinding() {
    static TLibraryBinding<TMACDecompressApi> binding(kMACDllLibraryFile, ResolveMACDecompress);
    return binding;
}

void LoadMACDecompressLibrary() { MACDecompressBinding().Load(); }
void UnloadMACDecompressLibrary() noexcept { MACDecompressBinding().Unload(); }
