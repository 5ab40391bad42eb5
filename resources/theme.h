// Themes: the five page pictures that give an album its look, one per page kind.
//
// TTheme holds the pictures of the open album and serves them to the page views; it is
// filled through the process's theme source, which is the theme files beside the program
// in the editor and the album database in the player. User-interface thread only.
#pragma once

#include "album/album_collaborators.h"

#include <QImage>
#include <QString>
#include <QUuid>
#include <array>
#include <stdexcept>
#include <vector>

namespace folivo::resources {

// Raised by theme sources and by TTheme::DrawPicture.
class ThemeException : public std::runtime_error {
public:
    explicit ThemeException(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& Message() const { return m_message; }

private:
    QString m_message;
};

// Picture names by page kind, as theme files and album databases store them.
inline constexpr std::array<const char*, 5> kThemePictureNames = {"FCover", "BCover", "LPage",
                                                                  "RPage", "EPage"};
// The theme of new albums.
inline constexpr const char* kDefaultThemeId = "{56805784-1F0D-4CA1-B46C-9B25F1418A10}";

struct TThemeInfo {
    QString Name;
    QUuid ID;
    QString FileName;
};

class TCustomThemeManager {
public:
    virtual ~TCustomThemeManager() = default;
    // The known themes; the records stay owned by the source.
    virtual void GetThemeList(std::vector<const TThemeInfo*>& list) = 0;
    // Loads one picture of a theme; raises ThemeException (or the picture's error).
    virtual void LoadThemeImage(const QString& themeId, const QString& pictureName,
                                QImage& bitmap) = 0;
};

// The process's theme source, set by the program's loader (not owned); nullptr when none.
TCustomThemeManager* ThemeSource();
void SetThemeSource(TCustomThemeManager* source);

// The braced registry form of a theme id ("{56805784-...}"), or a null id when the text is
// not one.
QUuid ParseThemeId(const QString& text);

class TTheme : public album::ITheme {
public:
    TTheme();

    // Loads the five pictures through the theme source. Never fails: a picture that cannot
    // be loaded becomes a 10 x 10 white bitmap.
    void LoadTheme(const QString& themeId) override;
    QImage Picture(album::TPageKind kind) const override;

    // bitmap becomes a copy of the kind's picture; empty for kinds outside 0..4.
    void GetPicture(int kind, QImage& bitmap) const;
    // Stretches the kind's picture smoothly over the bitmap's current size; a kind outside
    // 0..4 raises "Wrong theme type!".
    void DrawPicture(int kind, QImage& bitmap) const;

private:
    std::array<QImage, 5> m_pictures;
};

} // namespace folivo::resources
