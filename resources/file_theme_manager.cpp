/*
 * Keeps a list of themes found in two folders and serves their pictures, and also writes new theme
 * files. LoadThemes fills the list and has to run before a theme can be found; each entry holds
 * just name, id and path. LoadThemeImage turns an id into a path, opens that database afresh for
 * each picture and decodes the JPEG blob it finds. SaveThemeFile goes the other way: it builds a
 * database with the same two tables at a temporary path and commits it as the last step.
 */
#include "resources/file_theme_manager.h"

#include "album/safe_file.h"
#include "leafdb/leaf_database.h"
#include "leafdb/leaf_table.h"
#include "resources/jpeg_codec.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

namespace folivo::resources {

namespace lf = folivo::leafdb;

namespace {

const QString kSection = QStringLiteral("TFileThemeManager2");

std::string Local(const QString& path) {
    return path.toStdString();
}

// The VALUE text of the PROPERTIES row whose NAME is name; empty when there is none.
QString PropertyValue(lf::TLeafTable& table, const char* name) {
    // The table must already be open. A hit leaves the cursor on the matching row, which is the
    // row FieldByName reads next.
    if (!table.Locate("NAME", {lf::TLeafValue(std::string(name))}, lf::loCaseInsensitive))
        return {};
    return QString::fromStdString(table.FieldByName("VALUE").AsString());
}

[[noreturn]] void RaiseInvalidThemeId(const QString& themeId) {
    throw ThemeException(lang::XlmFormat(
        XLM_MSG("TFileThemeManager2", "InvalidThemeId", "'%s' is not a valid theme id"),
        {themeId}));
}

} // namespace

QByteArray ReadNamedBlob(const std::string& databaseName, bool memory, const char* table,
                         const QString& rowName) {
    lf::TLeafTable cursor;
    // The medium, the names and the read-only flag are all set before Open, which acts on them.
    if (memory)
        cursor.SetMediumType(lf::TLeafDBMediumType::mtMemory);
    cursor.SetDatabaseName(databaseName);
    cursor.SetTableName(table);
    cursor.SetReadOnly(true);
    cursor.Open();
    // A missing row and a row with an empty blob look the same to the caller: both give an empty
    // array.
    if (!cursor.Locate("NAME", {lf::TLeafValue(rowName.toStdString())}, lf::loCaseInsensitive))
        return {};
    const std::vector<uint8_t> bytes = cursor.FieldByName("VALUE").AsBytes();
    // This QByteArray constructor copies the data, which is needed because the vector is gone
    // after the return.
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

// Only stores the folders; no theme is known until LoadThemes is called.
TFileThemeManager2::TFileThemeManager2(QString themesDir, QString userDir)
    : m_dir(std::move(themesDir)), m_userDir(std::move(userDir)), m_xlm(this, kSection) {}

TFileThemeManager2::~TFileThemeManager2() = default;

void TFileThemeManager2::LoadThemes() {
    // Destroys the old entries, so pointers handed out earlier by GetThemeList are invalid from
    // here on. If a bad file stops the scan, the themes registered before it stay in the list.
    m_themes.clear();
    for (const QString& dir : {m_dir, m_userDir}) {
        if (dir.isEmpty())
            continue;
        // Subfolders are not entered, but hidden files are taken, so a stray hidden file in the
        // folder is read as a theme too.
        const QFileInfoList files = QDir(dir).entryInfoList(
            QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QFileInfo& file : files)
            RegisterThemeFile(file.absoluteFilePath());
    }
}

void TFileThemeManager2::RegisterThemeFile(const QString& path) {
    // Reported before the file is opened, so the text also appears for a file that then fails.
    if (OnProgress)
        OnProgress(m_xlm.FormatMessage(XLM_MSG("TFileThemeManager2", "LoadingTheme", "Loading %s"),
                                       {QFileInfo(path).fileName()}),
                   5);
    try {
        lf::TLeafTable table;
        table.SetDatabaseName(Local(path));
        table.SetTableName("PROPERTIES");
        table.SetReadOnly(true);
        table.Open();
        auto info = std::make_unique<TThemeInfo>();
        info->Name = PropertyValue(table, "NAME");
        // A theme without a usable id could never be found, so a null id rejects the file. A
        // missing NAME row is accepted and leaves the name empty.
        info->ID = ParseThemeId(PropertyValue(table, "ID"));
        if (info->ID.isNull())
            throw ThemeException(QStringLiteral("no theme id"));
        info->FileName = path;
        // The entry joins the list only after every read has succeeded, so the list holds no
        // half-filled themes.
        m_themes.push_back(std::move(info));
    } catch (const std::exception&) {
        // Engine errors and the missing id end up in the same message, which names the file.
        throw ThemeException(m_xlm.FormatMessage(
            XLM_MSG("TFileThemeManager2", "LoadThemeError", "Error when load theme file [%s] !"),
            {path}));
    }
}

QString TFileThemeManager2::FindThemeFile(const QString& themeId) const {
    if (themeId.isEmpty())
        return {};
    // Ids are compared as QUuid values and not as text, so a difference in letter case does not
    // matter.
    const QUuid id = ParseThemeId(themeId);
    if (id.isNull())
        RaiseInvalidThemeId(themeId);
    // The first match wins. If two files share an id, one in the themes folder is found before one
    // in the user's folder, because LoadThemes lists that folder first.
    for (const auto& theme : m_themes)
        if (theme->ID == id)
            return theme->FileName;
    return {};
}

void TFileThemeManager2::GetThemeList(std::vector<const TThemeInfo*>& list) {
    list.clear();
    // The list receives plain pointers that the manager goes on owning. They last until the next
    // LoadThemes or the manager's end.
    for (const auto& theme : m_themes)
        list.push_back(theme.get());
}

void TFileThemeManager2::LoadThemeImage(const QString& themeId, const QString& pictureName,
                                        QImage& bitmap) {
    const QString file = FindThemeFile(themeId);
    // An empty or unknown id arrives here as an empty path, which the message shows as "[]". The
    // isFile check catches a theme file removed since the scan.
    if (file.isEmpty() || !QFileInfo(file).isFile())
        throw ThemeException(m_xlm.FormatMessage(
            XLM_MSG("TFileThemeManager2", "ThemeFileNotExists", "Theme file [%s] not exists!"),
            {file}));
    const QByteArray jpeg = ReadNamedBlob(Local(file), false, "IMAGES", pictureName);
    if (jpeg.isEmpty())
        throw ThemeException(m_xlm.FormatMessage(
            XLM_MSG("TFileThemeManager2", "CanNotLocateImage", "Can not locate theme image [%s]!"),
            {pictureName}));
    // Assigned only once decoding has succeeded, so the caller's bitmap is unchanged when any step
    // throws.
    bitmap = DecodeJpeg(jpeg, 0, 0);
}

void SaveThemeFile(const QString& fileName, const QString& name, const QString& themeId,
                   const std::map<QString, QByteArray>& jpegPictures) {
    // Checked before any file is created. RegisterThemeFile refuses a theme without a valid id,
    // and one such file would stop the whole scan.
    if (ParseThemeId(themeId).isNull())
        RaiseInvalidThemeId(themeId);
    // The optional lets the object be constructed inside the try block and still live until the
    // Commit at the end.
    std::optional<album::TSafeFileReplace> replace;
    try {
        replace.emplace(fileName);
    } catch (const album::AlbumManagerException& e) {
        throw ThemeException(e.Message());
    }
    const std::string path = Local(replace->TempPath());
    try {
        lf::TLeafDatabase db;
        db.SetDatabaseName(path);
        if (!db.CreateDatabase(path))
            throw ThemeException(
                QStringLiteral("Can not write the theme file [%1]!").arg(fileName));
        lf::TLeafFieldDefs props(2), images(2);
        lf::MakeFieldItem("NAME", lf::TFieldType::ftString, 50, props[0]);
        lf::MakeFieldItem("VALUE", lf::TFieldType::ftString, 255, props[1]);
        lf::MakeFieldItem("NAME", lf::TFieldType::ftString, 50, images[0]);
        lf::MakeFieldItem("VALUE", lf::TFieldType::ftBlob, 0, images[1]);
        db.CreateTable("PROPERTIES", props);
        db.CreateTable("IMAGES", images);
        // Covers the rows of both tables, which are committed together below.
        lf::TLeafBatch batch(db);
        lf::TLeafTable table;
        table.SetDatabaseName(path);
        table.SetTableName("PROPERTIES");
        table.Open();
        // The keys are values of the NAME field: one row holds "NAME" and the theme's name, the
        // other "ID" and its id. RegisterThemeFile looks up these same two keys.
        for (const auto& [key, value] : {std::pair{"NAME", name}, std::pair{"ID", themeId}}) {
            table.Append();
            table.FieldByName("NAME").SetAsString(key);
            table.FieldByName("VALUE").SetAsString(value.toStdString());
            table.Post();
        }
        // The same table object serves both tables, so it is closed before it gets the other name.
        table.Close();
        table.SetTableName("IMAGES");
        table.Open();
        for (const auto& [picture, jpeg] : jpegPictures) {
            table.Append();
            table.FieldByName("NAME").SetAsString(picture.toStdString());
            table.FieldByName("VALUE").SetAsBytes(std::vector<uint8_t>(jpeg.begin(), jpeg.end()));
            table.Post();
        }
        table.Close();
        // The order matters: the rows are committed, the cache is flushed and the database closed
        // before the temporary file takes its final place below.
        batch.Commit();
        db.FlushCache();
        db.Close();
    } catch (const ThemeException&) {
        // Passed on unchanged, so its message stays as it was raised; other errors are rewrapped
        // below so that callers meet only ThemeException.
        throw;
    } catch (const std::exception& e) {
        throw ThemeException(QString::fromStdString(e.what()));
    }
    try {
        replace->Commit();
    } catch (const album::AlbumManagerException& e) {
        throw ThemeException(e.Message());
    }
}

} // namespace folivo::resources
