// The editor's theme source: every file directly in <program folder>/themes is a theme file
// (a database with the tables PROPERTIES and IMAGES). The list is read once at start-up.
//
// Also the writer the program needs to make themes at all (SaveThemeFile), used by the
// theme builder of folivo-cli and at build time for the shipped themes.
#pragma once

#include "lang/xlm_object.h"
#include "resources/theme.h"

#include <QByteArray>
#include <functional>
#include <map>
#include <memory>

namespace folivo::resources {

class TFileThemeManager2 : public TCustomThemeManager {
public:
    // themesDir: normally <program folder>/themes; userDir: the user's own themes
    // (UserDataFolder("themes")), listed after them; none when empty.
    explicit TFileThemeManager2(QString themesDir, QString userDir = {});
    ~TFileThemeManager2() override;

    // Clears the list and registers every file of the themes folder, then of the user's
    // folder (a missing folder has none), in the order the file system lists them. The
    // first bad file stops the scan: ThemeException
    // "Error when load theme file [%s] !".
    void LoadThemes();
    // The file of a theme id; empty for an empty id or an id no theme has. An ill-formed id
    // raises ThemeException.
    QString FindThemeFile(const QString& themeId) const;

    void GetThemeList(std::vector<const TThemeInfo*>& list) override;
    void LoadThemeImage(const QString& themeId, const QString& pictureName,
                        QImage& bitmap) override;

    // "Loading <file>" with a pause in milliseconds for the splash window.
    std::function<void(const QString& text, int pauseMs)> OnProgress;

private:
    void RegisterThemeFile(const QString& path);

    QString m_dir;
    QString m_userDir;
    std::vector<std::unique_ptr<TThemeInfo>> m_themes;
    lang::TxlmObject m_xlm;
};

// Writes a theme file: PROPERTIES (NAME, ID) and IMAGES with the given pictures, each the
// bytes of a JPEG file, keyed by picture name (FCover, BCover, LPage, RPage, EPage).
// Replaces fileName only when the new file is complete. Throws ThemeException.
void SaveThemeFile(const QString& fileName, const QString& name, const QString& themeId,
                   const std::map<QString, QByteArray>& jpegPictures);

// Reads one row's blob from a table with fields NAME and VALUE of an open database or file
// (databaseName: a path, or the name of a connected database). Empty when the row is
// missing; throws the engine's error when the table cannot be read.
QByteArray ReadNamedBlob(const std::string& databaseName, bool memory, const char* table,
                         const QString& rowName);

} // namespace folivo::resources
