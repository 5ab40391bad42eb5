/*
 * Tests lookups, client notification and filter switching with a filter whose index, messages and
 * font are set by hand. Each test builds its own TxlmSystem instead of using the process-wide
 * instance, so no clients or filters carry over between tests. RecordingClient writes its name to
 * a shared log, which turns translation order into a list that can be compared. The last test
 * covers TxlmObject, whose registration follows its lifetime.
 */
#include "lang/test_filter.h"
#include "lang/xlm_object.h"
#include "lang/xlm_system.h"

#include <gtest/gtest.h>

using namespace folivo::lang;
using folivo::lang::testing::TestFilter;

namespace {

// Records the order in which clients are asked to translate.
class RecordingClient : public ILangClient {
public:
    // The log is held by reference: several clients write to the same list, and it must outlive
    // them.
    RecordingClient(QStringList& log, QString name) : m_log(log), m_name(std::move(name)) {}
    void Translate() override { m_log << m_name; }
    QString TranslateProperty(const QString&, const QString&, const QString& def) override {
        return def;
    }
    QString GetMessage(const QString&, const QString& def) override { return def; }
    QString FormatMessage(const QString&, const QString& def, const QVariantList&) override {
        return def;
    }

private:
    QStringList& m_log;
    QString m_name;
};

TEST(TxlmSystem, WithoutFilterEveryLookupIsTheDefault) {
    TxlmSystem system;
    EXPECT_EQ(system.GetLanguageIndex(), -1);
    EXPECT_EQ(system.GetMessage("TAlbumManager", "FileNotExists", "The file [%s] not exists!"),
              "The file [%s] not exists!");
    EXPECT_EQ(system.TranslateProperty("TfrmMain", "self", "Caption", "Folivo"), "Folivo");
    EXPECT_EQ(system.FormatMessage("TAlbumManager", "FileNotExists", "The file [%s] not exists!",
                                   {QStringLiteral("a.fvl")}),
              "The file [a.fvl] not exists!");
    // Filled beforehand because GetGeneralInfo without a filter leaves the struct as it came.
    TGeneralInfo info{"<Unknown Language>", 1, "Sans", 9};
    system.GetGeneralInfo(info);
    EXPECT_EQ(info.FontName, "Sans");
    EXPECT_EQ(info.FontSize, 9);
}

TEST(TxlmSystem, RegisterTranslatesAtOnceOnlyWhenALanguageIsLoaded) {
    TxlmSystem system;
    TestFilter filter;
    QStringList log;
    RecordingClient a(log, "a"), b(log, "b");

    system.RegisterClient(&a); // no filter: not translated
    EXPECT_TRUE(log.isEmpty());
    system.NotifyClients();
    EXPECT_TRUE(log.isEmpty());

    filter.Index = -1; // filter without a loaded language
    system.SetFilter(&filter);
    system.NotifyClients();
    EXPECT_TRUE(log.isEmpty());

    // The system asks the filter for its index at every call, so this change counts without
    // another SetFilter.
    filter.Index = 2;
    system.RegisterClient(&b); // translated at once
    // Only b is logged: registering one client does not translate the others, and a came in while
    // no language was loaded.
    EXPECT_EQ(log, QStringList({"b"}));
    log.clear();
    system.NotifyClients(); // registration order
    EXPECT_EQ(log, QStringList({"a", "b"}));

    system.UnregisterClient(&a);
    log.clear();
    system.NotifyClients();
    EXPECT_EQ(log, QStringList({"b"}));
    system.UnregisterClient(&b);
    system.SetFilter(nullptr);
}

TEST(TxlmSystem, FilterActivationRules) {
    TxlmSystem system;
    TestFilter first, second;
    system.SetFilter(&first);
    EXPECT_EQ(first.Activations, 1);
    system.SetFilter(&first); // the current filter: nothing happens
    EXPECT_EQ(first.Activations, 1);
    try {
        system.SetFilter(&second);
        // FAIL leaves the test at once, so the checks after the catch run only when the exception
        // came.
        FAIL() << "a second filter was accepted";
    } catch (const TxlmException& e) {
        EXPECT_EQ(e.Message(),
                  "Can not active the filter when there are already have an activated filter!");
    }
    // The refused call must leave no trace: first is still active and second was never activated.
    EXPECT_EQ(system.Filter(), &first);
    EXPECT_EQ(second.Activations, 0);
    system.SetFilter(nullptr);
    EXPECT_EQ(system.GetLanguageIndex(), -1);
    // The same filter that was refused above is accepted once the place is empty.
    system.SetFilter(&second);
    EXPECT_EQ(second.Activations, 1);
    system.SetFilter(nullptr);
}

TEST(TxlmSystem, LookupsGoThroughTheFilterAndFallBackToTheDefault) {
    TxlmSystem system;
    TestFilter filter;
    filter.Messages["TAlbumManager/IndexOutOfRange"] = "Index %d hors limites !";
    filter.Messages["TAlbumManager/Broken"] = "Fichier %d introuvable"; // wrong placeholder
    // Each copy asks for argument 0 padded to 1000 characters, so with the brackets the whole text
    // would be 100 * 1002 = 100200 characters long.
    filter.Messages["TAlbumManager/Huge"] = QString("[%0:1000s]").repeated(100);
    filter.Info.FontName = "DejaVu Serif";
    system.SetFilter(&filter);

    EXPECT_EQ(
        system.FormatMessage("TAlbumManager", "IndexOutOfRange", "Index %d out of range!", {7}),
        "Index 7 hors limites !");
    // An entry the language lacks: the English default.
    EXPECT_EQ(system.GetMessage("TAlbumManager", "Missing", "English"), "English");
    // The same identifier under another section is another message.
    EXPECT_EQ(system.GetMessage("TPrintManager", "IndexOutOfRange", "x"), "x");
    // A translated format that does not fit the arguments, or that would make a huge text,
    // gives way to the English one.
    EXPECT_EQ(system.FormatMessage("TAlbumManager", "Broken", "The file [%s] not exists!",
                                   {QStringLiteral("a.fvl")}),
              "The file [a.fvl] not exists!");
    EXPECT_EQ(system.FormatMessage("TAlbumManager", "Huge", "The file [%s] not exists!",
                                   {QStringLiteral("a.fvl")}),
              "The file [a.fvl] not exists!");
    // General info: a missing field keeps its value.
    TGeneralInfo info{"<Unknown Language>", 1, "Sans", 9};
    // Only the font name was set in the filter's info, so the size of 9 passed in must come back.
    system.GetGeneralInfo(info);
    EXPECT_EQ(info.FontName, "DejaVu Serif");
    EXPECT_EQ(info.FontSize, 9);
    system.SetFilter(nullptr);
}

TEST(TxlmObject, RegistersLooksUpUnderItsOwnerAndFiresWhenActive) {
    TxlmSystem system;
    TestFilter filter;
    filter.Messages["TPrintManager/NoPrinter"] = "Kein Drucker";
    system.SetFilter(&filter);
    // Any non-null address serves as the owner here; the section comes from the class name passed
    // beside it.
    int owner = 0;
    int fired = 0;
    {
        // The inner scope ends the object's life before the system's, so that the client count can
        // be checked after its destructor.
        TxlmObject object(&owner, "TPrintManager", system);
        EXPECT_TRUE(system.IsRegistered(&object));
        object.OnLanguageChanged = [&](TxlmObject*) { ++fired; };
        EXPECT_EQ(object.GetMessage("NoPrinter", "No printer"), "Kein Drucker");
        // The filter has no "Pages" entry, so this formats the default: "%d pages" with 3.
        EXPECT_EQ(object.FormatMessage("Pages", "%d pages", {3}), "3 pages");
        system.NotifyClients();
        EXPECT_EQ(fired, 1);
        // An inactive object must not fire its callback; the count stays at 1 although the system
        // notifies again.
        object.Active = false;
        system.NotifyClients();
        EXPECT_EQ(fired, 1);
    }
    // The destructor has to unregister the object, or the system would keep a pointer to a dead
    // client.
    EXPECT_EQ(system.ClientCount(), 0);
    try {
        TxlmObject orphan(nullptr, "TPrintManager", system);
        FAIL() << "an object without owner was created";
    } catch (const TxlmException& e) {
        EXPECT_EQ(e.Message(), "Can not create a Language Object without owner!");
    }
    // C++ runs no destructor for an object whose constructor threw, so a registration made before
    // the throw would never be removed.
    EXPECT_EQ(system.ClientCount(), 0);
    system.SetFilter(nullptr);
}

} // namespace
