#include "metadata/CdTextMetadata.h"

#include "cd/ACS_CDROM.h"
#include "metadata/LookupResult.h"

namespace metadata {

DiscMetadata CdTextMetadata(int32_t trackCount, const CdTextItem& item) {
    auto text = [&item](int32_t track, int32_t field) {
        return Text::From(OneLine(item(track, field).value_or("")), Source::CdText);
    };
    DiscMetadata disc;
    disc.album = text(0, CR_TEXT_TITLE);
    disc.albumArtist = text(0, CR_TEXT_PERFORMER);
    disc.genre = text(0, CR_TEXT_GENRE);
    disc.message = text(0, CR_TEXT_MESSAGE);
    disc.barcode = text(0, CR_TEXT_UPC_EAN);
    bool any = !disc.album.Empty() || !disc.albumArtist.Empty() || !disc.genre.Empty() || !disc.message.Empty();
    for (int32_t number = 1; number <= trackCount; ++number) {
        TrackMetadata& track = disc.TrackForEdit(number);
        track.title = text(number, CR_TEXT_TITLE);
        track.artist = text(number, CR_TEXT_PERFORMER);
        track.songwriter = text(number, CR_TEXT_SONGWRITER);
        track.composer = text(number, CR_TEXT_COMPOSER);
        track.message = text(number, CR_TEXT_MESSAGE);
        track.isrc = text(number, CR_TEXT_ISRC);
        any = any || !track.title.Empty() || !track.artist.Empty();
    }
    // A disc's codes alone (media catalogue number, ISRCs) are not CD-TEXT
    // worth naming as the source, but they are kept.
    if (any) disc.source = Source::CdText;
    return disc;
}

DiscMetadata ReadCdTextMetadata(TCDIn& cd, int32_t trackCount) {
    return CdTextMetadata(trackCount, [&cd](int32_t track, int32_t item) { return cd.CdText(track, item); });
}

}  // namespace metadata
