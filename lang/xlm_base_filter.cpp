/*
 * Finds the language files belonging to a program, picks one by its extension and has a derived
 * filter load it. Loaded() applies the stored active flag and so offers the filter to the language
 * system. Activate() rebuilds the file list, settles the wanted extension and passes the matching
 * index to SelectLanguage(), which loads the file, saves the choice and notifies the clients. An
 * index has meaning only against the current m_fileList, so the list has to be built before a
 * language is selected.
 */
#include "lang/xlm_base_filter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <memory>

namespace folivo::lang {
namespace {

const QString kOrganisation = QStringLiteral("Quenby");
const QString kApplication = QStringLiteral("LangManager");

// QSettings can be neither copied nor moved, so it is handed out through a pointer. Closing it at
// the end of the caller's scope also writes pending changes.
std::unique_ptr<QSettings> OpenSettings(const QString& file) {
    if (!file.isEmpty())
        return std::make_unique<QSettings>(file, QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, kOrganisation,
                                       kApplication);
}

// A settings key may not hold "/" or "\"; a program name never does, but be sure.
QString SettingsKey(QString name) {
    // QSettings takes a slash as a group separator, so "a/b" would land in a group "a"; here it
    // becomes "a_b".
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return name;
}

// The languages by their three-letter abbreviation, with the locale each stands for. The
// Chinese and Portuguese variants are told apart by region; the others by language alone.
const std::pair<const char*, const char*> kLanguages[] = {
    {"de_DE", "DEU"}, {"fr_FR", "FRA"}, {"es_ES", "ESP"}, {"it_IT", "ITA"}, {"ru_RU", "RUS"},
    {"pl_PL", "PLK"}, {"nl_NL", "NLD"}, {"ja_JP", "JPN"}, {"en_US", "ENU"}, {"zh_CN", "CHS"},
    {"zh_TW", "CHT"}, {"pt_BR", "PTB"}, {"pt_PT", "PTG"}};

} // namespace

// Example: "de_DE.UTF-8@euro" becomes "de_DE.UTF_8@euro", is cut at the dot to "de_DE", and then
// splits into language "de" and rest "DE", which gives DEU.
QString LanguageAbbreviation(const QString& localeName) {
    QString name = localeName;
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    name = name.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    const QString language = name.section(QLatin1Char('_'), 0, 0).toLower();
    // Holds all that follows the first underscore: "zh-Hant-HK" gives "HANT_HK". That is why the
    // script is searched for inside it, while the regions must equal the whole rest; "HANS_HK"
    // therefore stays CHS.
    const QString rest = name.section(QLatin1Char('_'), 1).toUpper();
    if (language == QLatin1String("zh")) {
        // Traditional script in Taiwan, Hong Kong and Macau, or when named.
        if (rest.contains(QLatin1String("HANT")) || rest == QLatin1String("TW") ||
            rest == QLatin1String("HK") || rest == QLatin1String("MO"))
            return QStringLiteral("CHT");
        return QStringLiteral("CHS");
    }
    // A bare "pt" and regions other than BR count as European Portuguese.
    if (language == QLatin1String("pt"))
        return rest == QLatin1String("BR") ? QStringLiteral("PTB") : QStringLiteral("PTG");
    // Only the first two letters of the table's locale count, so "fr_CA" finds FRA. The zh and pt
    // rows are not reached here, because both languages have returned above.
    for (const auto& [locale, abbreviation] : kLanguages)
        if (language == QLatin1String(locale).left(2))
            return QString::fromLatin1(abbreviation);
    return QStringLiteral("ENU");
}

// Walks the whole table, regional variants included, and ignores case: "ptb" gives pt_BR.
QLocale LanguageLocale(const QString& abbreviation) {
    for (const auto& [locale, known] : kLanguages)
        if (abbreviation.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return QLocale(QString::fromLatin1(locale));
    return QLocale::c();
}

TxlmBaseFilter::TxlmBaseFilter(QObject* owner, TxlmSystem& system)
    : QObject(nullptr), m_system(system) {
    // The parent is set after this check. From then on the owner deletes the filter, so it must be
    // created with new or destroyed before its owner.
    if (!owner)
        throw TxlmException(QStringLiteral("Can not create the Filter without owner!"));
    setParent(owner);
    setObjectName(QStringLiteral("xlmFilter"));
}

// The derived part is gone by now, so UnloadFile() can't be called from here; a derived destructor
// has to run Shutdown() first. The system is held by reference and must outlive the filter.
TxlmBaseFilter::~TxlmBaseFilter() {
    // A derived filter has already shut down; this covers a filter that never loaded a file.
    if (m_system.Filter() == this)
        m_system.SetFilter(nullptr);
}

void TxlmBaseFilter::Shutdown() {
    // Leaves the system before unloading, so that the system no longer points to this filter when
    // its texts go away.
    SetActive(false);
    UnloadFile();
    m_index = -1;
}

void TxlmBaseFilter::Loaded() {
    // Must be set before SetActive(), which does not touch the system while this flag is false.
    m_loaded = true;
    SetActive(m_active);
}

void TxlmBaseFilter::SetActive(bool value) {
    // Before Loaded() the value is merely stored. Switching off clears the system's filter just
    // when it is this one, so an idle filter can't unseat another.
    if (m_loaded && (value || m_system.Filter() == this))
        m_system.SetFilter(value ? this : nullptr);
    m_active = value;
}

// An empty list leaves CustomLanguageFiles as it was; to return to the folder search, clear the
// flag itself.
void TxlmBaseFilter::SetLanguageFiles(const QStringList& names) {
    m_languageFiles = names;
    if (!names.isEmpty())
        CustomLanguageFiles = true;
}

// Give the extension with its dot: Activate() compares it with ".DEU", so "DEU" would match no
// file.
void TxlmBaseFilter::SetLanguageExt(const QString& ext) {
    m_languageExt = ext;
    if (!ext.isEmpty())
        CustomLanguageExt = true;
}

QString TxlmBaseFilter::ProgramFileName() const {
    const QString program =
        ProgramFile.isEmpty() ? QCoreApplication::applicationFilePath() : ProgramFile;
    return QFileInfo(program).fileName();
}

// Example: "{$APPHOME}lang" with the program "/opt/folivo/Folivo" has its braces at 0 and 9, the
// name between them matches, and the result is "/opt/folivo/lang".
QString TxlmBaseFilter::ExpandMacro(const QString& path) const {
    const int open = path.indexOf(QLatin1String("{$"));
    if (open < 0)
        return path;
    const int close = path.indexOf(QLatin1Char('}'), open);
    // compare() returns nonzero for a different name, so an unknown macro leaves the path
    // unchanged.
    if (close < 0 ||
        path.mid(open + 2, close - open - 2).compare(QLatin1String("APPHOME"), Qt::CaseInsensitive))
        return path;
    const QString program =
        ProgramFile.isEmpty() ? QCoreApplication::applicationFilePath() : ProgramFile;
    return QFileInfo(program).absolutePath() + QLatin1Char('/') + path.mid(close + 1);
}

QString TxlmBaseFilter::LanguageFolder() const {
    QString folder = ExpandMacro(LanguagePath).trimmed();
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

bool TxlmBaseFilter::FileExists(const QString& file) {
    return QFileInfo(file).isFile();
}

void TxlmBaseFilter::LoadFileList() {
    m_fileList.clear();
    const QString folder = LanguageFolder();
    if (CustomLanguageFiles) {
        for (const QString& name : m_languageFiles)
            m_fileList << folder + name;
    } else {
        // The program's name with any extension: "Folivo.*" (the program's own extension, if
        // it has one, replaced).
        const QString pattern =
            QFileInfo(ProgramFileName()).completeBaseName() + QStringLiteral(".*");
        // The pattern can match the program file itself, for instance "Folivo.exe";
        // IsLanguageFile() decides below whether it stays.
        const QDir dir(folder);
        const QStringList names = dir.entryList({pattern}, QDir::Files, QDir::Name);
        for (const QString& name : names)
            m_fileList << folder + name;
    }
    // The handler gets full paths and runs before the check below, so entries it adds must pass
    // the same test.
    if (OnLoadLanguageFiles)
        OnLoadLanguageFiles(this, m_fileList);
    // Goes backwards because removeAt() shifts the later entries, which have been checked by then.
    for (int i = static_cast<int>(m_fileList.size()) - 1; i >= 0; --i)
        if (!FileExists(m_fileList[i]) || !IsLanguageFile(m_fileList[i]))
            m_fileList.removeAt(i);
}

QString TxlmBaseFilter::SavedExtension() const {
    auto settings = OpenSettings(SettingsFile);
    return settings->value(SettingsKey(ProgramFileName())).toString();
}

void TxlmBaseFilter::SaveExtension(const QString& ext) const {
    auto settings = OpenSettings(SettingsFile);
    settings->setValue(SettingsKey(ProgramFileName()), ext);
    settings->sync();
}

// The extension comes from the first source that has one: the fixed extension, the saved choice,
// then the locale. The custom extension is used even when empty, and then no saved choice is read.
void TxlmBaseFilter::Activate() {
    LoadFileList();
    QString ext;
    if (CustomLanguageExt) {
        ext = m_languageExt;
    } else {
        ext = SavedExtension();
        if (ext.isEmpty()) {
            QString locale = LocaleName;
            if (locale.isEmpty()) {
                // The first UI language is the preferred display language, which may differ from
                // the locale used for number and date formats; that one is the fallback.
                const QStringList ui = QLocale::system().uiLanguages();
                locale = ui.isEmpty() ? QLocale::system().name() : ui.first();
            }
            ext = QLatin1Char('.') + LanguageAbbreviation(locale);
        }
    }
    int index = -1;
    for (int i = 0; i < m_fileList.size(); ++i) {
        // suffix() is the part after the last dot, so "Folivo.DEU" gives ".DEU". The first match
        // wins.
        const QString fileExt = QLatin1Char('.') + QFileInfo(m_fileList[i]).suffix();
        if (fileExt.compare(ext, Qt::CaseInsensitive) == 0) {
            index = i;
            break;
        }
    }
    SelectLanguage(index);
}

// The old file is unloaded even when the index is outside the list or the new file fails to load;
// m_index is then -1. The extension is saved after a successful load, so a file that fails never
// replaces the saved choice.
void TxlmBaseFilter::SelectLanguage(int index) {
    const bool inside = index >= 0 && index < m_fileList.size();
    UnloadFile();
    if (inside && LoadFile(m_fileList[index])) {
        m_index = index;
        if (SaveSettings)
            SaveExtension(QLatin1Char('.') + QFileInfo(m_fileList[index]).suffix());
    } else {
        m_index = -1;
    }
    // Clients take their texts from the system's filter, so a change in another filter gives them
    // nothing new.
    if (m_system.Filter() == this)
        m_system.NotifyClients();
}

// The names follow m_fileList one for one, so a position in names can be passed to
// SelectLanguage().
void TxlmBaseFilter::GetLanguageNames(QStringList& names) {
    names.clear();
    for (const QString& file : m_fileList)
        names << GetLanguageName(file);
}

// The caller's values go in as defaults. A charset or font size that is not a number leaves the
// caller's value in place.
void TxlmBaseFilter::GetGeneralInfo(TGeneralInfo& info) {
    const QString general = QStringLiteral("General");
    info.Language = GetMessage(general, QStringLiteral("Language"), info.Language);
    bool ok = false;
    const int charset =
        GetMessage(general, QStringLiteral("Charset"), QString::number(info.Charset)).toInt(&ok);
    if (ok)
        info.Charset = charset;
    info.FontName = GetMessage(general, QStringLiteral("FontName"), info.FontName);
    const int size =
        GetMessage(general, QStringLiteral("FontSize"), QString::number(info.FontSize)).toInt(&ok);
    if (ok)
        info.FontSize = size;
}

} // namespace folivo::lang
