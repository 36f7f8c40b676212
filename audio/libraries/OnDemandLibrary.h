// A library bound the first time it is needed and kept for the rest of the
// process: for the libraries only some commands use (the XML parser of the
// CUETools database's answers, the disc-ID library, the Opus codec), so that
// a program does not load them, and what they bring, before it reads a disc.
//
// Thread-safety: Entries() may be called from any thread; the first call loads.
#pragma once

#include <mutex>
#include <string>

#include "libraries/SharedLibrary.h"

template <class Api>
class TOnDemandLibrary {
public:
    TOnDemandLibrary(std::string file, typename TLibraryBinding<Api>::Resolver resolver)
        : binding_(std::move(file), resolver, /*keepMapped=*/true) {}
    TOnDemandLibrary(const TOnDemandLibrary&) = delete;
    TOnDemandLibrary& operator=(const TOnDemandLibrary&) = delete;

    // The entry points, or nullptr when the library cannot be loaded (or
    // lacks one of them); then NotLoadedMessage() says so.
    const Api* Entries() {
        std::call_once(once_, [this] { binding_.Load(); });
        return binding_.Loaded() ? &binding_.Entries() : nullptr;
    }
    std::string NotLoadedMessage() const { return binding_.NotLoadedMessage(); }

private:
    TLibraryBinding<Api> binding_;
    std::once_flag once_;
};
