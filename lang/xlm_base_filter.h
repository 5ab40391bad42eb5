// TxlmBaseFilter: finds the language files of the program, remembers the user's choice and
// selects a language. A language is named by the extension of its file: the program's file
// name with another extension ("Folivo.DEU") in the language folder.
//
// Life: create with its owner (required), set the properties, call Loaded(), which makes it
// the language system's filter (when Active) and selects the language. Destruction clears the
// system's filter. User-interface thread only.
//
// The choice is kept with QSettings (organisation "Quenby", application "LangManager"), value
// name = the program's file name, value = the extension with its dot. Settings that cannot be
// read or written are skipped silently.
#pragma once

#include "lang/xlm_system.h"

#include <QLocale>
#include <QObject>
#include <QStringList>
#include <functional>

namespace folivo::lang {

// The three-letter language abbreviation of a locale name ("de_DE", "pt-BR", "zh_TW"):
// DEU, FRA, ESP, ITA, PTB, RUS, PLK, NLD, JPN, CHS, CHT, ENU; ENU for unknown locales.
QString LanguageAbbreviation(const QString& localeName);
// The locale a three-letter abbreviation stands for ("DEU" -> de_DE, "CHS" -> zh_CN); the C
// locale for an unknown one.
QLocale LanguageLocale(const QString& abbreviation);

class TxlmBaseFilter : public QObject, public ILangFilter {
    Q_OBJECT
public:
    // owner is required (TxlmException "Can not create the Filter without owner!").
    explicit TxlmBaseFilter(QObject* owner, TxlmSystem& system = TxlmSystem::Instance());
    ~TxlmBaseFilter() override;

    static QString Version() { return QStringLiteral("0.14"); }

    // The owner is complete: take Active's value (activating the filter when true).
    void Loaded();
    bool Active() const { return m_active; }
    // true: become the system's filter; false: stop being it (when it is).
    void SetActive(bool value);

    QString LanguagePath = QStringLiteral("{$APPHOME}");
    bool CustomLanguageFiles = false;
    const QStringList& LanguageFiles() const { return m_languageFiles; }
    void SetLanguageFiles(const QStringList& names); // non-empty sets CustomLanguageFiles
    bool CustomLanguageExt = false;
    const QString& LanguageExt() const { return m_languageExt; }
    void SetLanguageExt(const QString& ext); // non-empty sets CustomLanguageExt
    bool SaveSettings = true;
    std::function<void(TxlmBaseFilter*, QStringList&)> OnLoadLanguageFiles;

    // The program file whose name the language files carry (default: this program), the
    // user's locale name (default: the system's UI language) and the settings file (empty:
    // the native per-user settings). Set before Loaded(); tests use them.
    QString ProgramFile;
    QString LocaleName;
    QString SettingsFile;

    // The valid language files, in folder order.
    const QStringList& FileList() const { return m_fileList; }
    // The language folder: LanguagePath with the macro expanded, ending in "/".
    QString LanguageFolder() const;
    // "{$APPHOME}rest" -> the program's folder + rest; other paths unchanged.
    QString ExpandMacro(const QString& path) const;

    void LoadFileList();
    // Loads the file at index (none when outside the list), saves the choice and lets the
    // windows retranslate; -1 (or a file that fails to load) leaves their texts as they are.
    void SelectLanguage(int index);
    void GetLanguageNames(QStringList& names);

    void Activate() override;
    int GetLanguageIndex() override { return m_index; }
    void GetGeneralInfo(TGeneralInfo& info) override;

protected:
    virtual bool IsLanguageFile(const QString& file) = 0;
    virtual QString GetLanguageName(const QString& file) = 0;
    virtual bool LoadFile(const QString& file) = 0;
    virtual void UnloadFile() = 0;
    // Whether the file is there (a filter that reads from elsewhere overrides it).
    virtual bool FileExists(const QString& file);
    // For derived destructors: stop being active and unload while the derived part lives.
    void Shutdown();

private:
    QString ProgramFileName() const;
    QString SavedExtension() const;
    void SaveExtension(const QString& ext) const;

    TxlmSystem& m_system;
    bool m_active = true;
    bool m_loaded = false;
    QStringList m_languageFiles;
    QString m_languageExt;
    QStringList m_fileList;
    int m_index = -1;
};

} // namespace folivo::lang
