#include "pages/cover_title.h"

#include "album/album_manager.h"
#include "album/album_types.h"
#include "album/path_macro.h"
#include "album/rd_page.h"
#include "album/text_rd_item.h"
#include "pages/text_photo_item.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <algorithm>
#include <cmath>

namespace folivo::pages {

namespace {

using folivo::album::kReferencePageWidth;

constexpr int kLargestSize = 20;  // stored size: drawn at twice that on a reference page
constexpr int kSmallestSize = 10; // below this a long name wraps instead
constexpr int kMaxWidth = 8400;   // page units the title may span
constexpr int kTop = 2600;        // the title's middle sits in the upper third
constexpr int kSlack = 80;        // page units, so rounding never wraps the last letter

// Black on a light cover, white on a dark one: the mean luminance of the cover's middle
// band, where the title goes.
int TitleColor(const folivo::album::TAlbumManager& album) {
    if (album.Theme() == nullptr)
        return 0;
    QImage cover = album.Theme()->Picture(folivo::album::TPageKind::pkFrontCover);
    if (cover.isNull())
        return 0;
    cover = cover.scaled(32, 40).convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    int count = 0;
    for (int y = 8; y < 20; ++y)
        for (int x = 3; x < 29; ++x) {
            const QRgb p = cover.pixel(x, y);
            sum += 0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p);
            ++count;
        }
    return sum / count < 128 ? folivo::album::kWhite : 0;
}

QFont TitleFont(const folivo::album::TFontInfo& info) {
    QFont font;
    font.setFamilies({info.Name, QStringLiteral("DejaVu Sans")});
    font.setPointSize(TTextPhotoItem::ScaledFontSize(info.Size, kReferencePageWidth));
    font.setBold(info.Bold);
    return font;
}

int ToUnits(double pixels, int pageSize) {
    return static_cast<int>(std::ceil(pixels * 10000 / pageSize));
}

} // namespace

folivo::album::TRdItem* AddCoverTitle(folivo::album::TAlbumManager& album, const QString& title) {
    const QString text = title.simplified();
    if (album.PageCount() == 0 || text.isEmpty())
        return nullptr;
    folivo::album::TFontInfo font;
    font.Name = QStringLiteral("DejaVu Serif");
    font.Bold = true;
    font.Color = TitleColor(album);
    // The page is measured at its reference size (467 x 594 pixels); the note's font and
    // box scale together with the page, so the title keeps its place at any size.
    const int pageHeight = kReferencePageWidth * 594 / 467;
    int width = 0;
    int lines = 1;
    double lineHeight = 0;
    for (font.Size = kLargestSize; font.Size >= kSmallestSize; --font.Size) {
        const QFontMetricsF metrics(TitleFont(font));
        lineHeight = metrics.height();
        width = ToUnits(metrics.horizontalAdvance(text), kReferencePageWidth) + kSlack;
        if (width <= kMaxWidth)
            break;
    }
    if (width > kMaxWidth) { // still too long at the smallest size: wrap at the widest box
        font.Size = kSmallestSize;
        lines = std::min(4, width / kMaxWidth + 1);
        width = kMaxWidth;
    }
    const int height = ToUnits(lineHeight * lines, pageHeight) + kSlack;
    auto* note = dynamic_cast<folivo::album::TTextRdItem*>(
        album.Pages(0)->AddNote(text, (10000 - width) / 2, kTop - height / 2, width, height,
                                folivo::album::kNoLink, font.Color));
    if (note != nullptr) {
        note->Font = font;
        note->SetText(text); // fires the refresh: the view made on AddNote takes the font
    }
    return note;
}

} // namespace folivo::pages
