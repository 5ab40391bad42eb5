/*
 * Tests language files from raw bytes to the text a caller receives. Most tests share a fixture:
 * Write puts files into a temporary "lang" folder, Start builds a filter and loads it, and Message
 * asks the fixture's TxlmSystem, which passes on what the filter found or gives back the English
 * default. Files must be written before Start, because the candidate list is made while loading.
 * The remaining tests need no folder: they check the locale mapping, Qt's own texts, the template
 * comparison, error lines and message registration.
 */
#include "lang/xlm_object.h"
#include "lang/xlm_qt_language.h"
#include "lang/xlm_template.h"
#include "lang/xlm_xml_filter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace folivo::lang;

namespace {

// The irregular entries each serve a row of the lookup test: two spellings of one attribute, a
// section repeated in another case, an entry nested too deep and one directly under the root.
// Tidying them up would leave those rows testing nothing.
const QByteArray kGerman = R"(<?xml version="1.0" encoding="UTF-8"?>
<XLMPack>
  <General><Language _="Deutsch"/><Charset _="0"/><FontSize _="11"/></General>
  <TfrmMain>
    <self Caption="Hauptfenster"/>
    <ACT_NEWALBUM caption="Neues Album" Caption="zweiter Treffer"/>
    <HelpErr _="Hilfe fehlt!"/>
    <NoText Hint="kein Unterstrich"/>
    <cboScreen Items.0="erste Zeile" Items.1="zweite Zeile"/>
    <Nested><Deep _="zu tief"/></Nested>
  </TfrmMain>
  <tfrmmain><Late _="zweiter Abschnitt"/></tfrmmain>
  <Deep _="nur direkt"/>
  <TfrmTwainImport><ColumnFileName _="Dateiname"/></TfrmTwainImport>
</XLMPack>
)";

// Both arguments go in through one arg call, so a "%2" inside the language name is not replaced in
// turn. Nothing is escaped: the texts must not contain "&", "<" or a double quote. The Unicode
// test cuts off this exact XML declaration by its length, so change both together.
QByteArray Pack(const QString& language, const QString& message) {
    return QStringLiteral("<?xml version=\"1.0\"?><XLMPack><General><Language _=\"%1\"/>"
                          "</General><TFileManager><NewAlbum _=\"%2\"/></TFileManager></XLMPack>")
        .arg(language, message)
        .toUtf8();
}

// A program folder with a "lang" folder, a settings file of its own and one filter at a time.
class LanguageFolder : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test works with an invalid
    // folder.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkdir(QStringLiteral("lang"));
    }
    // Replaces a file of the same name, and the bytes are on disk on return because QFile closes
    // when it goes out of scope. A failed ASSERT_TRUE leaves only this helper; the calling test
    // goes on.
    void Write(const QString& name, const QByteArray& bytes) {
        QFile file(m_dir.filePath(QStringLiteral("lang/") + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A started filter; the locale has no language file unless named.
    std::unique_ptr<TxlmXmlFilter> Start(const QString& locale = QStringLiteral("sv_SE"),
                                         const QString& langExt = QString()) {
        auto filter = std::make_unique<TxlmXmlFilter>(&m_owner, m_system);
        // The placeholder stands for the folder of ProgramFile, so this leads to the "lang" folder
        // made in SetUp. The program's base name also decides which files are candidates.
        filter->LanguagePath = QStringLiteral("{$apphome}lang");
        filter->ProgramFile = m_dir.filePath(QStringLiteral("Folivo"));
        filter->SettingsFile = m_dir.filePath(QStringLiteral("LangManager.ini"));
        filter->LocaleName = locale;
        filter->SetLanguageExt(langExt);
        // Loaded comes last: the paths, locale and extension set above decide which files are
        // listed and which one is chosen.
        filter->Loaded();
        return filter;
    }
    // The default equals the English text, so "New Album" as the result means that no translation
    // was found.
    QString Message() {
        return m_system.GetMessage(QStringLiteral("TFileManager"), QStringLiteral("NewAlbum"),
                                   QStringLiteral("New Album"));
    }

    QTemporaryDir m_dir;
    QObject m_owner;
    // Filters and clients refer to this system. Tests keep them as locals, so they are gone before
    // the fixture's members are destroyed.
    TxlmSystem m_system;
};

TEST_F(LanguageFolder, NoLanguageFolderMeansEnglish) {
    QDir(m_dir.path()).rmdir(QStringLiteral("lang"));
    auto filter = Start(QStringLiteral("de_DE"));
    EXPECT_TRUE(filter->FileList().isEmpty());
    EXPECT_EQ(filter->GetLanguageIndex(), -1);
    EXPECT_EQ(Message(), "New Album");
    // The filter is the system's current one even though it has no language to offer.
    EXPECT_EQ(m_system.Filter(), filter.get());
}

TEST_F(LanguageFolder, OffersOnlyWellFormedLanguageFiles) {
    Write("Folivo.DEU", Pack("Deutsch", "Neues Album"));
    // The literal is split after \x7f because the E of "ELF" would otherwise be read as another
    // hex digit. The length is 1 + 3 + 3 = 7 bytes.
    Write("Folivo", QByteArray("\x7f"
                               "ELF\x02\x01\x01",
                               7)); // the program itself
    // The length is given because the zero bytes would otherwise end the array early.
    Write("Folivo.so", QByteArray("\x7f"
                                  "ELF\x02\x01\x01\0\0\0",
                                  11));                  // not XML at all
    Write("Folivo.BAD", "<XLMPack><General></XLMPack>"); // malformed
    Write("Folivo.OTH", "<Other><General/></Other>");    // another root
    Write("Folivo.CAS", "<xlmpack/>");                   // root case matters
    QByteArray deep;
    // 100000 open elements go far beyond kMaxDepth (64), so the reader must give up early instead
    // of following the nesting down.
    for (int i = 0; i < 100000; ++i)
        deep += "<XLMPack>";
    Write("Folivo.DEP", deep);
    // Well formed with the right root, so only its size rules it out: 8388608 blanks plus 19 bytes
    // of tags is just above kMaxFileSize.
    Write("Folivo.BIG", "<XLMPack>" + QByteArray(TxlmDocument::kMaxFileSize, ' ') + "</XLMPack>");
    // Expanded, the name would be a mere 30 letters. The file is refused for declaring entities at
    // all, not for the size they reach.
    Write("Folivo.ENT", R"(<!DOCTYPE XLMPack [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;">]>
<XLMPack><General><Language _="&b;"/></General></XLMPack>)");
    // Valid content, but the name before the extension is not the program's.
    Write("Other.FRA", Pack("Français", "Nouvel album"));
    auto filter = Start();
    // ASSERT rather than EXPECT, since the next line indexes the list.
    ASSERT_EQ(filter->FileList().size(), 1);
    EXPECT_TRUE(filter->FileList()[0].endsWith("lang/Folivo.DEU"));
    QStringList names;
    filter->GetLanguageNames(names);
    EXPECT_EQ(names, QStringList{"Deutsch"});
}

// it_IT stands for ITA, and there is no Folivo.ITA. The German file is offered but not taken as a
// substitute.
TEST_F(LanguageFolder, NoSavedChoiceAndNoFileForTheLocaleLoadsNothing) {
    Write("Folivo.DEU", Pack("Deutsch", "Neues Album"));
    auto filter = Start(QStringLiteral("it_IT"));
    EXPECT_EQ(filter->GetLanguageIndex(), -1);
    EXPECT_EQ(Message(), "New Album");
}

TEST_F(LanguageFolder, TheLocaleChoosesItsLanguageAndTheChoiceIsKept) {
    Write("Folivo.DEU", Pack("Deutsch", "Neues Album"));
    Write("Folivo.FRA", Pack("Français", "Nouvel album"));
    {
        // "fr-CA" maps to FRA, whose file comes second in the list: DEU is 0, FRA is 1.
        auto filter = Start(QStringLiteral("fr-CA"));
        EXPECT_EQ(filter->GetLanguageIndex(), 1);
        EXPECT_EQ(Message(), "Nouvel album");
        filter->SelectLanguage(0);
        EXPECT_EQ(Message(), "Neues Album");
    }
    // Destroying the filter also detaches it from the system, which makes room for the next one.
    EXPECT_EQ(m_system.Filter(), nullptr);
    // The next start takes the saved choice over the locale.
    auto filter = Start(QStringLiteral("fr_FR"));
    // The locale alone would give index 1; 0 can only come from the choice stored in
    // LangManager.ini.
    EXPECT_EQ(filter->GetLanguageIndex(), 0);
    EXPECT_EQ(Message(), "Neues Album");
}

TEST_F(LanguageFolder, ACustomExtensionIsUsedButNotSavedWithoutSaveSettings) {
    Write("Folivo.DEU", Pack("Deutsch", "Neues Album"));
    Write("Folivo.FRA", Pack("Français", "Nouvel album"));
    {
        // Built by hand because SaveSettings has to be off before Loaded runs, and Start offers no
        // way to do that.
        auto filter = std::make_unique<TxlmXmlFilter>(&m_owner, m_system);
        filter->LanguagePath = m_dir.filePath(QStringLiteral("lang"));
        filter->ProgramFile = m_dir.filePath(QStringLiteral("Folivo"));
        filter->SettingsFile = m_dir.filePath(QStringLiteral("LangManager.ini"));
        // Written in lower case, yet it has to find Folivo.FRA.
        filter->SetLanguageExt(QStringLiteral(".fra"));
        filter->SaveSettings = false;
        filter->Loaded();
        EXPECT_EQ(Message(), "Nouvel album");
    }
    // Uses the same settings file. Had ".fra" been saved, it would win over the locale here and
    // the message would be French.
    auto filter = Start(QStringLiteral("de_AT"));
    EXPECT_EQ(Message(), "Neues Album");
}

TEST_F(LanguageFolder, SelectingNoLanguageOrABrokenFileLeavesTheTextsAlone) {
    Write("Folivo.DEU", Pack("Deutsch", "Neues Album"));
    auto filter = Start(QStringLiteral("de"));
    int translations = 0;
    TxlmObject client(&m_owner, QStringLiteral("TFileManager"), m_system);
    client.OnLanguageChanged = [&](TxlmObject*) { ++translations; };
    // Starts the count afresh, so that only the selections below are measured.
    translations = 0;
    filter->SelectLanguage(-1);
    EXPECT_EQ(translations, 0);
    EXPECT_EQ(filter->GetLanguageIndex(), -1);
    filter->SelectLanguage(0);
    EXPECT_EQ(translations, 1);
    // The path is still in the list, but selecting it reads the file again, and the unclosed root
    // now fails to parse. The filter falls back to -1, clients are not told, and lookups return
    // their defaults.
    Write("Folivo.DEU", "<XLMPack>"); // damaged after the list was made
    filter->SelectLanguage(0);
    EXPECT_EQ(filter->GetLanguageIndex(), -1);
    EXPECT_EQ(translations, 1);
    EXPECT_EQ(Message(), "New Album");
}

TEST_F(LanguageFolder, TheOwnerMayChangeTheCandidateList) {
    Write("Folivo.DEU", Pack("Deutsch", "Neues Album"));
    Write("Extra.xml", Pack("Extra", "Extra-Album"));
    auto filter = std::make_unique<TxlmXmlFilter>(&m_owner, m_system);
    filter->LanguagePath = m_dir.filePath(QStringLiteral("lang/"));
    // Bare names are looked up in LanguagePath. Missing.xml drops out, so of three candidates two
    // remain: Extra.xml at 0 and the handler's Folivo.DEU at 1.
    filter->SetLanguageFiles({QStringLiteral("Extra.xml"), QStringLiteral("Missing.xml")});
    // Must be set before Loaded, which calls it while collecting the candidates.
    filter->OnLoadLanguageFiles = [&](TxlmBaseFilter*, QStringList& files) {
        files << m_dir.filePath(QStringLiteral("lang/Folivo.DEU"));
    };
    filter->SetLanguageExt(QStringLiteral(".DEU"));
    filter->SaveSettings = false;
    filter->Loaded();
    EXPECT_EQ(filter->FileList().size(), 2);
    EXPECT_EQ(filter->GetLanguageIndex(), 1);
}

TEST_F(LanguageFolder, LookupsMatchAnyCaseFirstMatchAndDirectChildrenOnly) {
    Write("Folivo.DEU", kGerman);
    auto filter = Start(QStringLiteral("de_DE"));
    ASSERT_EQ(filter->GetLanguageIndex(), 0);
    // "default" as the expected text means the lookup must fail and hand back the caller's
    // default. For act_newalbum both "caption" and "Caption" match without regard to case, and the
    // earlier one wins.
    const struct {
        const char* section;
        const char* name;
        const char* property; // nullptr: a message
        const char* expected;
    } cases[] = {
        {"TfrmMain", "self", "Caption", "Hauptfenster"},
        {"TFRMMAIN", "act_newalbum", "CAPTION", "Neues Album"}, // any case, first match
        {"TfrmMain", "HelpErr", nullptr, "Hilfe fehlt!"},
        {"tfrmmain", "helperr", nullptr, "Hilfe fehlt!"},
        {"TfrmMain", "NoText", nullptr, "default"},            // no "_"
        {"TfrmMain", "cboScreen", "Items[1]", "zweite Zeile"}, // a list line, spelt Items.1
        {"TfrmMain", "Act_NewAlbum", "Hint", "default"},       // no such property
        {"TfrmMain", "Late", nullptr, "default"},              // only the first section counts
        {"TfrmMain", "Deep", nullptr, "default"},              // not a direct child of the section
        {"General", "Deep", nullptr, "default"},
        {"Missing", "self", "Caption", "default"},
        // a renamed window's section, under its former name in older files
        {"TfrmScannerImport", "ColumnFileName", nullptr, "Dateiname"},
    };
    for (const auto& c : cases) {
        const QString got =
            c.property ? m_system.TranslateProperty(c.section, c.name, c.property, "default")
                       : m_system.GetMessage(c.section, c.name, "default");
        EXPECT_EQ(got, QString::fromUtf8(c.expected)) << c.section << "/" << c.name;
    }
    // Filled with values unlike the file's, to show that only settings present there are
    // overwritten: the charset goes from 1 to 0 and the size from 9 to 11, while the font name,
    // absent from the file, stays "Sans".
    TGeneralInfo info{"<Unknown Language>", 1, "Sans", 9};
    m_system.GetGeneralInfo(info);
    EXPECT_EQ(info.Language, "Deutsch");
    EXPECT_EQ(info.Charset, 0);
    EXPECT_EQ(info.FontName, "Sans");
    EXPECT_EQ(info.FontSize, 11);
}

TEST_F(LanguageFolder, UnicodeFilesKeepEveryCharacter) {
    // The last character here and in the Japanese text lies outside the basic plane and takes two
    // UTF-16 units, so a reader that splits or drops surrogates fails.
    const QString chinese = QStringLiteral("新建相册 «ß» 𠀋");
    const QString japanese = QStringLiteral("新しいアルバム ～ 𠮷");
    Write("Folivo.CHS", Pack(QStringLiteral("简体中文"), chinese)); // UTF-8, no declaration
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    // The declaration from Pack is cut off and replaced by one naming UTF-16. The encoder puts the
    // byte-order mark in front.
    Write("Folivo.JPN", utf16(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>") +
                              QString::fromUtf8(Pack(QStringLiteral("日本語"), japanese))
                                  .mid(QStringLiteral("<?xml version=\"1.0\"?>").size())));
    QStringEncoder latin1(QStringEncoder::Latin1);
    // In Latin-1 the accented letters are single bytes that are not valid UTF-8 here, so the
    // declared encoding has to be obeyed. There is no General section, which leaves the language
    // name empty.
    Write("Folivo.FRA", latin1(QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
                                              "<XLMPack><TFileManager><NewAlbum _=\"Nouvel "
                                              "album à côté\"/></TFileManager></XLMPack>")));
    auto filter = Start(QStringLiteral("zh_CN"));
    QStringList names;
    filter->GetLanguageNames(names);
    // The nameless French file keeps its place as an empty string, so that positions in this list
    // still match the indexes SelectLanguage takes.
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("简体中文"), QString(), QStringLiteral("日本語")}));
    EXPECT_EQ(Message(), chinese);
    filter->SelectLanguage(2);
    EXPECT_EQ(Message(), japanese);
    filter->SelectLanguage(1);
    EXPECT_EQ(Message(), QStringLiteral("Nouvel album à côté"));
}

// An encoding suffix is ignored, and the region or script matters for Chinese: zh_TW and zh-Hant
// give CHT. Locales without a language of their own, such as sv_SE, give ENU, which is why Start
// can use sv_SE to match none of the files.
TEST(LanguageAbbreviation, MapsLocalesToTheThreeLetterNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"de_DE.UTF-8", "DEU"}, {"de", "DEU"},      {"fr_CA", "FRA"}, {"es-MX", "ESP"},
        {"it_IT", "ITA"},       {"pt_BR", "PTB"},   {"ru_RU", "RUS"}, {"pl_PL", "PLK"},
        {"nl_BE", "NLD"},       {"ja_JP", "JPN"},   {"zh_CN", "CHS"}, {"zh-Hans-CN", "CHS"},
        {"zh_TW", "CHT"},       {"zh-Hant", "CHT"}, {"en_GB", "ENU"}, {"C", "ENU"},
        {"sv_SE", "ENU"}};
    for (const auto& [locale, expected] : cases)
        EXPECT_EQ(LanguageAbbreviation(locale), expected) << locale;
}

// The way back, for Qt's own texts and the formats: each abbreviation's locale.
TEST(LanguageAbbreviation, NamesTheLocaleOfEachLanguage) {
    // Goes there and back: CHS gives zh_CN, which must give CHS again.
    for (const char* abbreviation :
         {"DEU", "FRA", "ESP", "ITA", "PTB", "RUS", "PLK", "NLD", "JPN", "CHS", "CHT", "ENU"})
        EXPECT_EQ(LanguageAbbreviation(LanguageLocale(abbreviation).name()), abbreviation)
            << abbreviation;
    EXPECT_EQ(LanguageLocale("chs").name(), "zh_CN");
    // The C locale is the mark for "unknown", and TxlmQtLanguage::Apply relies on it.
    EXPECT_EQ(LanguageLocale("XYZ"), QLocale::c());
}

// Qt's standard buttons and the date formats follow the language; English and no language
// leave Qt's texts English.
TEST(TxlmQtLanguage, QtsOwnTextsAndFormatsFollowTheLanguage) {
    // Translates anew on each call, so it shows whichever translator is installed at that moment.
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    {
        // The inner scope ends the object's life before the last check, which tests that its
        // destructor restores the system locale.
        TxlmQtLanguage qt;
        qt.Apply("DEU");
        // Needs Qt's German translation file on the machine; the folder is printed on failure to
        // show where it was sought.
        EXPECT_TRUE(qt.Translated()) << qt.Folder.toStdString();
        EXPECT_EQ(QLocale().name(), "de_DE");
        EXPECT_EQ(cancel(), "Abbrechen");
        qt.Apply("JPN");
        EXPECT_TRUE(qt.Translated());
        EXPECT_EQ(QLocale().name(), "ja_JP");
        EXPECT_NE(cancel(), "Cancel");
        qt.Apply("ENU");
        EXPECT_FALSE(qt.Translated());
        EXPECT_EQ(cancel(), "Cancel");
        qt.Apply("CHS");
        EXPECT_EQ(QLocale().name(), "zh_CN");
        // Folder is read on each Apply, so changing it now affects the next switch.
        qt.Folder = QDir::tempPath() + "/no-translations-here";
        qt.Apply("FRA"); // no Qt file for it: English texts, French formats
        EXPECT_FALSE(qt.Translated());
        EXPECT_EQ(cancel(), "Cancel");
        EXPECT_EQ(QLocale().name(), "fr_FR");
    }
    EXPECT_EQ(QLocale(), QLocale::system());
}

TEST(TxlmBaseFilter, NeedsAnOwner) {
    EXPECT_THROW(TxlmXmlFilter(nullptr), TxlmException);
}

TEST(TxlmTemplate, CheckFindsMissingUnusedAndWrongPlaceholders) {
    TxlmTemplate english;
    english.Add({"TfrmMain", "self", "Caption", "Folivo"});
    // The German text below has "%s" in place of the second "%d", the one mismatch expected. "%%"
    // is a literal percent sign and does not count as a placeholder.
    english.AddMessage("TAlbumManager", "LoadingPage", "Loading page %d of %d");
    english.AddMessage("TAlbumManager", "FileNotExists", "The file [%s] not exists!");
    english.AddMessage("TAlbumManager", "Percent", "100%% done");
    english.Add({"TfrmExeExport", "cboScreen", "Items[0]", "no optimize"});
    const auto document = TxlmDocument::Parse(R"(<XLMPack>
      <General><Language _="Deutsch"/></General>
      <tfrmmain><SELF caption="Folivo"/><Gone Caption="weg"/></tfrmmain>
      <TAlbumManager><LoadingPage _="Seite %d von %s"/><Percent _="100 %% fertig"/></TAlbumManager>
      <TfrmExeExport><cboScreen Items.0="nicht optimieren"/></TfrmExeExport>
    </XLMPack>)");
    ASSERT_TRUE(document);
    const TxlmCheckResult result = CheckLanguage(english, *document);
    // Missing entries are named as in the template, unused ones in the file's own spelling
    // ("tfrmmain"). A caption equal to the English one is not missing, and the General section is
    // not reported as unused.
    EXPECT_EQ(result.Missing, QStringList{"TAlbumManager/FileNotExists"});
    EXPECT_EQ(result.Unused, QStringList{"tfrmmain/Gone.Caption"});
    ASSERT_EQ(result.Placeholders.size(), 1);
    EXPECT_TRUE(result.Placeholders[0].startsWith("TAlbumManager/LoadingPage"));
    // The template written out reads back as a complete language file (list lines included).
    const auto written = TxlmDocument::Parse(english.ToXml());
    ASSERT_TRUE(written) << english.ToXml().constData();
    EXPECT_TRUE(CheckLanguage(english, *written).Ok());
}

TEST(TxlmDocument, ParseErrorsReportTheirLine) {
    TxlmParseError error;
    EXPECT_FALSE(TxlmDocument::Parse("<XLMPack>\n<General>\n<Language _=\"x>\n</XLMPack>", &error));
    EXPECT_GE(error.Line, 3);
    EXPECT_FALSE(error.Message.isEmpty());
}

TEST(XlmMsg, RegistersTheMessageBeforeItIsShown) {
    const auto registered = [] {
        for (const TxlmMessageId* message : TxlmMessageRegistry::All())
            if (message->Section == "TTestSection" && message->Identifier == "NeverShown")
                return true;
        return false;
    };
    EXPECT_TRUE(registered());
    // This call must stay although it does not run: using XLM_MSG in compiled code instantiates
    // the static member whose initialiser registers the message.
    if (!registered()) // never true: the lookup below is only compiled, the registry has it
        XlmMessage(XLM_MSG("TTestSection", "NeverShown", "Never shown"));
}

} // namespace
