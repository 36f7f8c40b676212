// A drive of the library: a physical CD drive or a CUE/BIN disc image.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "DiscCatalogue.h"
#include "SectorReader.h"

class TDrive {
public:
    virtual ~TDrive() = default;

    virtual std::string IdentificationText() const = 0;
    virtual bool IsImage() const = 0;
    // The disc's handle, or null when the drive holds no disc. With `recheck`
    // a physical drive looks at its tray again (the disc may have changed).
    virtual CdIo_t* Disc(bool recheck) = 0;
    // A reader positioned at `first`; null when reading cannot start.
    virtual std::unique_ptr<TSectorReader> OpenReader(int32_t first) = 0;
    virtual void Eject() = 0;
    virtual bool IsPlaying() = 0;
};

// The drive that reads `source`. An image's drive reads through the
// catalogue's handle, which must outlive it.
std::unique_ptr<TDrive> MakeDrive(const TDiscSource& source);
