// The disc lookup's stored choices: whether discs are looked up online, the
// MusicBrainz and gnudb servers, the e-mail address gnudb requires and the
// Cover Art Archive.
#pragma once

#include <QString>

#include "metadata/DiscLookup.h"

struct TDiscLookupChoices {
    bool Online = true;
    QString MusicBrainzUrl;
    QString GnudbUrl;
    QString GnudbEmail;
    QString CoverArtUrl;
};

// From the settings store; a missing value reads as its default (online, the
// public servers, no e-mail address).
TDiscLookupChoices ReadDiscLookupChoices();
void WriteDiscLookupChoices(const TDiscLookupChoices& choices);

// The lookup the choices make: the disc's CD-TEXT and, when online,
// MusicBrainz then gnudb.
metadata::LookupSettings LookupSettingsFrom(const TDiscLookupChoices& choices);
