/*
 * Checks the controller on a small dialog, with a test filter whose Properties map supplies the
 * translations. The keys read section/object/property, as in "QDialog/btnOk/Hint". Each test has
 * its own TxlmSystem, so registrations don't leak from one test to the next. Translations are
 * triggered either by Loaded() with a filter already set or by NotifyClients().
 */
#include "lang/test_filter.h"
#include "lang/xlm_controller.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace folivo::lang;
using folivo::lang::testing::TestFilter;

namespace {

// A small form like the editor's dialogs: a caption, a label, a button with a hint, a combo
// box, an action, and a line edit holding what the user typed.
class TfrmSample : public QDialog {
public:
    // The class has no Q_OBJECT, so its meta-object is that of QDialog and the controller's
    // section is "QDialog". The object names must match the keys in French(), and the parent makes
    // each child reachable for findChildren().
    TfrmSample() {
        setObjectName("frmSample");
        setWindowTitle("Sample");
        label = new QLabel("Name:", this);
        label->setObjectName("lbl1_1");
        ok = new QPushButton("OK", this);
        ok->setObjectName("btnOk");
        ok->setToolTip("Accept");
        combo = new QComboBox(this);
        combo->setObjectName("cbo1_1");
        combo->addItems({"Solid", "Dash", "Dot"});
        action = new QAction("&Open", this);
        action->setObjectName("Act_Open");
        edit = new QLineEdit("typed by the user", this);
        edit->setObjectName("edt1_1");
    }
    QLabel* label;
    QPushButton* ok;
    QComboBox* combo;
    QAction* action;
    QLineEdit* edit;
};

class TxlmControllerTest : public ::testing::Test {
protected:
    // The filter is declared after the system and so is destroyed first; clearing it here keeps
    // the system from holding a dead pointer.
    void TearDown() override { system.SetFilter(nullptr); }
    // Has no entry for "Items[1]" either, so the middle line of the combo box must keep its text.
    void French() {
        filter.Properties["QDialog/self/Caption"] = "Exemple";
        filter.Properties["QDialog/lbl1_1/Caption"] = "Nom :";
        filter.Properties["QDialog/btnOk/Hint"] = "Accepter"; // Caption of btnOk missing
        filter.Properties["QDialog/cbo1_1/Items[0]"] = "Plein";
        filter.Properties["QDialog/cbo1_1/Items[2]"] = "Pointillé";
        filter.Properties["QDialog/Act_Open/Caption"] = "&Ouvrir";
        filter.Properties["QDialog/edt1_1/Caption"] = "must not be used";
        filter.Info.FontName = "DejaVu Serif";
        filter.Info.FontSize = 13;
    }
    TxlmSystem system;
    TestFilter filter;
};

TEST_F(TxlmControllerTest, WithoutLanguageTheFormKeepsItsTexts) {
    TfrmSample form;
    // Created with new and never deleted here, because the form becomes its parent and frees it.
    auto* xlm = new TxlmController(&form, system);
    xlm->Loaded();
    EXPECT_TRUE(system.IsRegistered(xlm));
    system.NotifyClients();
    EXPECT_EQ(form.windowTitle(), "Sample");
    EXPECT_EQ(form.label->text(), "Name:");
    // With no filter set, the lookup returns the default.
    EXPECT_EQ(xlm->GetMessage("Saved", "Saved."), "Saved.");
}

TEST_F(TxlmControllerTest, RegisteringTranslatesTheFormAtOnce) {
    French();
    system.SetFilter(&filter);
    TfrmSample form;
    QStringList events;
    auto* xlm = new TxlmController(&form, system);
    xlm->OnLanguageChanging = [&](TxlmController*) { events << "changing:" + form.windowTitle(); };
    xlm->OnLanguageChanged = [&](TxlmController*) { events << "changed:" + form.windowTitle(); };
    // The handlers have to be in place before this call, since it translates at once.
    xlm->Loaded();

    // The titles recorded in the events prove the order: the first handler still sees the old
    // text, the second the new one.
    EXPECT_EQ(events, QStringList({"changing:Sample", "changed:Exemple"}));
    EXPECT_EQ(form.windowTitle(), "Exemple");
    EXPECT_EQ(form.label->text(), "Nom :");
    EXPECT_EQ(form.ok->text(), "OK"); // entry missing: unchanged
    EXPECT_EQ(form.ok->toolTip(), "Accepter");
    EXPECT_EQ(form.combo->itemText(0), "Plein");
    EXPECT_EQ(form.combo->itemText(1), "Dash");
    EXPECT_EQ(form.combo->itemText(2), "Pointillé");
    EXPECT_EQ(form.action->text(), "&Ouvrir");
    EXPECT_EQ(form.edit->text(), "typed by the user");
    // Needs this family on the test system, because TranslateFont() keeps the window's own family
    // when the named one is not installed.
    EXPECT_EQ(form.font().family(), "DejaVu Serif");
    EXPECT_EQ(form.font().pointSize(), 13);
    // The redraw lock has given back the state it found.
    EXPECT_TRUE(form.updatesEnabled());
}

TEST_F(TxlmControllerTest, IgnoredControlsAndInactiveControllersKeepTheirTexts) {
    French();
    TfrmSample form;
    auto* xlm = new TxlmController(&form, system);
    xlm->IgnoreControls = {"LBL1_1"}; // names compare without regard to case
    // No filter is set yet, so this registers without changing a text; NotifyClients() below does
    // the translating.
    xlm->Loaded();
    system.SetFilter(&filter);
    system.NotifyClients();
    EXPECT_EQ(form.label->text(), "Name:");
    EXPECT_EQ(form.windowTitle(), "Exemple");

    TfrmSample other;
    auto* idle = new TxlmController(&other, system);
    // An inactive controller still registers, but its Translate() returns before touching the
    // form.
    idle->Active = false;
    idle->Loaded();
    system.NotifyClients();
    EXPECT_EQ(other.windowTitle(), "Sample");
}

TEST_F(TxlmControllerTest, CurrentTextsAreTheDefaultsOfTheNextLanguage) {
    French();
    system.SetFilter(&filter);
    TfrmSample form;
    (new TxlmController(&form, system))->Loaded();
    EXPECT_EQ(form.label->text(), "Nom :");

    // Switch to a language that lacks the label: it keeps the previous language's text.
    filter.Properties.clear();
    // The label's text is now "Nom :" and goes into the lookup as the default, so without an entry
    // it comes back unchanged instead of as "Name:".
    filter.Properties["QDialog/self/Caption"] = "Beispiel";
    filter.Index = 1;
    system.NotifyClients();
    EXPECT_EQ(form.windowTitle(), "Beispiel");
    EXPECT_EQ(form.label->text(), "Nom :");
}

TEST_F(TxlmControllerTest, OwnerRules) {
    try {
        TxlmController orphan(nullptr, system);
        FAIL();
    } catch (const TxlmException& e) {
        EXPECT_EQ(e.Message(), "Can not create the Language Controller without owner!");
    }
    TfrmSample form;
    // Never calls Loaded(), so this also covers destroying a controller that was not registered.
    new TxlmController(&form, system);
    try {
        new TxlmController(&form, system);
        FAIL();
    } catch (const TxlmException& e) {
        EXPECT_EQ(e.Message(),
                  "Can not create more than one Language Controller on the container!");
    }
    // The second constructor threw before setParent(), so the form still has just the first
    // controller.
    EXPECT_EQ(form.findChildren<TxlmController*>().size(), 1);
}

TEST_F(TxlmControllerTest, DestroyedFormsLeaveTheSystem) {
    {
        TfrmSample form;
        (new TxlmController(&form, system))->Loaded();
        EXPECT_EQ(system.ClientCount(), 1);
    }
    // Destroying the form deletes its child controller, whose destructor unregisters it.
    EXPECT_EQ(system.ClientCount(), 0);
    system.SetFilter(&filter);
    system.NotifyClients(); // must not touch the freed controller
}

} // namespace
