#include "writers/Codec.h"

#include "writers/ogg.h"

namespace {

bool ResolveVorbis(const TSharedLibrary& library, TVorbisApi& api) {
    bool ok = true;
    LORVANE_VORBIS_ENTRY_POINTS(LORVANE_RESOLVE_ENTRY)
    return ok;
}

}  // namespace

TLibraryBinding<TVorbisApi>& VorbisBinding() {
    static TLibraryBinding<TVorbisApi> binding(kVorbisLibraryFile, ResolveVorbis);
    return binding;
}

void LoadVorbisLibrary() {
    LoadOggLibrary();
    VorbisBinding().Load();
}

void UnloadVorbisLibrary() noexcept { VorbisBinding().Unload(); }
