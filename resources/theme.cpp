/*
 * Keeps one process-wide theme source pointer and, through it, fills an album's page pictures,
 * which are then handed out by kind or stretched over a caller's bitmap. SetThemeSource has to run
 * before LoadTheme, which reads the pointer afresh for each picture.
 */
#include "resources/theme.h"

#include "resources/smooth_scale.h"

namespace folivo::resources {

namespace {
TCustomThemeManager* g_themeSource = nullptr;

QImage WhitePicture() {
    QImage img(10, 10, QImage::Format_RGB888);
    img.fill(Qt::white);
    return img;
}
} // namespace

TCustomThemeManager* ThemeSource() {
    return g_themeSource;
}

void SetThemeSource(TCustomThemeManager* source) {
    g_themeSource = source;
}

QUuid ParseThemeId(const QString& text) {
    const QString t = text.trimmed();
    // QUuid::fromString also takes text without braces, so the shape is checked first: 36 digits
    // and hyphens plus two braces make 38.
    if (t.size() != 38 || !t.startsWith(QLatin1Char('{')) || !t.endsWith(QLatin1Char('}')))
        return {};
    return QUuid::fromString(t);
}

TTheme::TTheme() = default;

void TTheme::LoadTheme(const QString& themeId) {
    for (std::size_t kind = 0; kind < m_pictures.size(); ++kind) {
        QImage picture;
        try {
            if (!g_themeSource)
                throw ThemeException(QStringLiteral("no theme source"));
            g_themeSource->LoadThemeImage(themeId, QLatin1String(kThemePictureNames[kind]),
                                          picture);
            if (picture.isNull())
                throw ThemeException(QStringLiteral("empty theme picture"));
        } catch (const std::exception&) {
            // Also replaces whatever a source left in picture before it threw; the loop then goes
            // on with the next kind.
            picture = WhitePicture();
        }
        m_pictures[kind] = picture;
    }
}

QImage TTheme::Picture(album::TPageKind kind) const {
    QImage img;
    GetPicture(static_cast<int>(kind), img);
    return img;
}

void TTheme::GetPicture(int kind, QImage& bitmap) const {
    // Cleared first, so a kind out of range does not leave the caller's old image.
    bitmap = QImage();
    if (kind >= 0 && kind < static_cast<int>(m_pictures.size()))
        bitmap = m_pictures[kind];
}

void TTheme::DrawPicture(int kind, QImage& bitmap) const {
    if (kind < 0 || kind >= static_cast<int>(m_pictures.size()))
        throw ThemeException(QStringLiteral("Wrong theme type!"));
    if (bitmap.isNull() || m_pictures[kind].isNull())
        return;
    // The caller's bitmap keeps its size and pixel format.
    bitmap = SmoothScale(m_pictures[kind], bitmap.size()).convertToFormat(bitmap.format());
}

} // namespace folivo::resources
