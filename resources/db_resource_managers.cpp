/*
 * Loads pictures, theme images and masks from blobs in the image table of an album database.
 * TDBResourceBinding keeps the database's name and whether it lives in memory; the managers fetch
 * a row by name through its ReadRow and decode the bytes, so SetDatabase has to come before any
 * load. Pictures and theme images are stored as JPEG, masks as bitmaps. Operations that a database
 * can't offer, such as listing themes, throw.
 */
#include "resources/db_resource_managers.h"

#include "album/exe_format.h"
#include "lang/xlm_system.h"
#include "leafdb/leaf_database.h"
#include "resources/file_theme_manager.h"
#include "resources/image_error.h"
#include "resources/jpeg_codec.h"

#include <string_view>

namespace folivo::resources {

namespace {

// The theme asks for its pictures by kThemePictureNames; the album carries them under
// kThemePictureRows.
constexpr bool ThemeRowsMatchPictureNames() {
    // Evaluated at compile time. A row list shorter than the name list would read out of range,
    // which also stops the build.
    for (std::size_t kind = 0; kind < kThemePictureNames.size(); ++kind) {
        const std::string_view row = album::kThemePictureRows[kind];
        const std::string_view prefix = album::kThemeRowPrefix;
        if (!row.starts_with(prefix) || row.substr(prefix.size()) != kThemePictureNames[kind]) {
            return false;
        }
    }
    return true;
}
static_assert(ThemeRowsMatchPictureNames());

} // namespace

void TDBResourceBinding::SetDatabase(const leafdb::TLeafDatabase& database) {
    // Only the name and the memory flag are taken; no reference to the database object is kept.
    SetDatabase(database.DatabaseName(),
                database.MediumType() == leafdb::TLeafDBMediumType::mtMemory);
}

void TDBResourceBinding::SetDatabase(const std::string& databaseName, bool memory) {
    m_databaseName = databaseName;
    m_memory = memory;
}

QByteArray TDBResourceBinding::ReadRow(const QString& rowName) const {
    // Before a database is set each row reads as empty, which the callers report as a picture or
    // mask they can't locate.
    if (m_databaseName.empty())
        return {};
    return ReadNamedBlob(m_databaseName, m_memory, album::kImageTable, rowName);
}

QByteArray TDBImageManager::Picture(const QString& name) const {
    QByteArray bytes = ReadRow(name);
    // A row that is missing and one with an empty blob are treated alike.
    if (bytes.isEmpty())
        throw ImageException(lang::XlmFormat(
            XLM_MSG("TDBImageManager", "CanNotLocateImage", "Can not locate image '%s'!"), {name}));
    return bytes;
}

void TDBImageManager::LoadImage(const QString& name, QImage& bitmap) {
    // Zero for both dimensions sets no minimum size, and the null pointer means the full size is
    // not asked for. The name labels error messages.
    bitmap = DecodeJpeg(Picture(name), 0, 0, nullptr, name);
}

void TDBImageManager::LoadImageForSize(const QString& name, QSize minSize, QImage& bitmap,
                                       QSize* fullSize) {
    bitmap = DecodeJpeg(Picture(name), minSize.width(), minSize.height(), fullSize, name);
}

void TDBThemeManager::GetThemeList(std::vector<const TThemeInfo*>&) {
    throw ThemeException(QStringLiteral("Not support GetThemeList() method!"));
}

void TDBThemeManager::LoadThemeImage(const QString&, const QString& pictureName, QImage& bitmap) {
    // The theme's name is ignored: the row depends on the picture's name alone.
    const QByteArray jpeg = ReadRow(album::ThemePictureRow(pictureName));
    if (jpeg.isEmpty())
        throw ThemeException(lang::XlmFormat(
            XLM_MSG("TDBThemeManager", "CanNotLocateImage", "Can not locate theme image '%s'!"),
            {pictureName}));
    bitmap = DecodeJpeg(jpeg, 0, 0, nullptr, pictureName);
}

void TDBMaskManager::LoadMask(const QString& maskName, QImage& bitmap) {
    const QByteArray bmp = ReadRow(album::MaskRow(maskName));
    if (bmp.isEmpty())
        throw MaskException(lang::XlmFormat(
            XLM_MSG("TDBMaskManager", "CanNotLocateMask", "Can not locate mask '%s'!"),
            {maskName}));
    // Decoded into a local picture, so the caller's bitmap stays as it was when loading or the
    // size check fails.
    QImage mask;
    if (!mask.loadFromData(bmp, "BMP"))
        RaiseDamagedPicture(maskName, QStringLiteral("not a bitmap file"));
    CheckPictureSize(maskName, mask.width(), mask.height());
    bitmap = mask;
}

QString TDBMaskManager::GetMaskFile(const QString&) {
    throw MaskException(QStringLiteral("Not support GetMaskFile() function!"));
}

void TDBMaskManager::GetMaskList(QStringList&) {
    throw MaskException(QStringLiteral("Not support GetMaskList() function!"));
}

} // namespace folivo::resources
