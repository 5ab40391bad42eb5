// The album's name as a title note on the front cover, as the quick wizard and
// folivo-cli make put it there.
//
// The note is centred across the cover in the upper third, in a large bold font that
// shrinks until the name fits; its colour is black or white, whichever stands out more
// against the middle of the theme's cover picture. Needs a QGuiApplication (the text is
// measured). User-interface thread.
#pragma once

#include <QString>

namespace folivo::album {
class TAlbumManager;
class TRdItem;
} // namespace folivo::album

namespace folivo::pages {

// Adds the note to page 0 of album; nullptr (nothing added) when the album has no pages or
// title is blank.
folivo::album::TRdItem* AddCoverTitle(folivo::album::TAlbumManager& album, const QString& title);

} // namespace folivo::pages
