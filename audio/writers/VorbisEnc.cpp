#include "writers/VorbisEnc.h"

#include "writers/Codec.h"

namespace {

bool ResolveVorbisEnc(const TSharedLibrary& library, TVorbisEncApi& api) {
    bool ok = true;
    LORVANE_VORBISENC_ENTRY_POINTS(LORVANE_RESOLVE_ENTRY)
    return ok;
}

}  // namespace

TLibraryBinding<TVorbisEncApi>& VorbisEncBinding() {
    static TLibraryBinding<TVorbisEncApi> binding(kVorbisEncLibraryFile, ResolveVorbisEnc);
    return binding;
}

void LoadVorbisEncLibrary() {
    LoadVorbisLibrary();
    VorbisEncBinding().Load();
}

void UnloadVorbisEncLibrary() noexcept { VorbisEncBinding().Unload(); }
