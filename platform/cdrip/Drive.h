// A drive of the library: a physical CD drive or a CUE/BIN disc image.
#pragma once

#include <memory>
#include <string>
#include <vector>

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
    // The device or image file the drive reads.
    virtual const std::string& Source() const = 0;
};

// The CD drives libcdio finds on this machine.
std::vector<std::unique_ptr<TDrive>> FindPhysicalDrives();
// The image at `cuePath` as a drive; null when it cannot be read.
std::unique_ptr<TDrive> OpenImageDrive(const std::string& cuePath);
