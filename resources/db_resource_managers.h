// The player's resource sources: pictures, theme pictures and masks that an exported album
// carries in its table IMAGE (fields NAME and VALUE), read from the album database the
// player opened (on disk or in memory).
//
// Row names as album/exe_format.h lays them out: pictures by their file name, theme pictures
// and masks by ThemePictureRow and MaskRow; names compare without regard to case. Pictures
// and theme pictures are JPEG, masks are bitmap files.
#pragma once

#include "resources/image_source.h"
#include "resources/mask_manager.h"
#include "resources/theme.h"

#include <string>

namespace folivo::leafdb {
class TLeafDatabase;
}

namespace folivo::resources {

// What the three sources share: the database they read.
class TDBResourceBinding {
public:
    // Remembers the database's name and medium; the database must stay connected (or
    // reachable by name) while the source is used.
    void SetDatabase(const leafdb::TLeafDatabase& database);
    void SetDatabase(const std::string& databaseName, bool memory);

protected:
    // The VALUE bytes of the row called rowName; empty when there is none.
    QByteArray ReadRow(const QString& rowName) const;

private:
    std::string m_databaseName;
    bool m_memory = false;
};

class TDBImageManager : public TCustomImageManager, public TDBResourceBinding {
public:
    // "Can not locate image '<name>'!" when the album carries no such picture.
    void LoadImage(const QString& name, QImage& bitmap) override;
    void LoadImageForSize(const QString& name, QSize minSize, QImage& bitmap,
                          QSize* fullSize) override;
    void GetFilter(QString& filter) override { filter = QStringLiteral("*.bmp"); }

private:
    QByteArray Picture(const QString& name) const;
};

class TDBThemeManager : public TCustomThemeManager, public TDBResourceBinding {
public:
    // "Not support GetThemeList() method!"
    void GetThemeList(std::vector<const TThemeInfo*>& list) override;
    // The theme id is not used: an album carries one theme.
    void LoadThemeImage(const QString& themeId, const QString& pictureName,
                        QImage& bitmap) override;
};

class TDBMaskManager : public TCustomMaskManager, public TDBResourceBinding {
public:
    void LoadMask(const QString& maskName, QImage& bitmap) override;
    // The player has no mask files: "Not support GetMaskFile() function!"
    QString GetMaskFile(const QString& maskName) override;
    // "Not support GetMaskList() function!"
    void GetMaskList(QStringList& names) override;
};

} // namespace folivo::resources
