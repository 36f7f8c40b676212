// Owners of libcdio's C handles.
#pragma once

#include <memory>

#include <cdio/cdio.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

struct TCdioDeleter {
    void operator()(CdIo_t* cdio) const noexcept { cdio_destroy(cdio); }
};
// Closes paranoia's drive record without destroying the CdIo_t it reads,
// which belongs to the drive.
struct TCddaDeleter {
    void operator()(cdrom_drive_t* drive) const noexcept { cdio_cddap_close_no_free_cdio(drive); }
};
struct TParanoiaDeleter {
    void operator()(cdrom_paranoia_t* paranoia) const noexcept { cdio_paranoia_free(paranoia); }
};

using TCdioHandle = std::unique_ptr<CdIo_t, TCdioDeleter>;
using TCddaHandle = std::unique_ptr<cdrom_drive_t, TCddaDeleter>;
using TParanoiaHandle = std::unique_ptr<cdrom_paranoia_t, TParanoiaDeleter>;
