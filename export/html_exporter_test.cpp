// The web-export host: loading the exporter plug-ins, the pages it paints and describes.
#include "album/text_rd_item.h"
#include "export/html_exporter.h"
#include "lang/test_shipped_language.h"
#include "pages/pages_test_support.h"
#include "pages/photo_page.h"
#include "shell/progress_window.h"

#include <QPushButton>
#include <QSpinBox>
#include <QWidget>

namespace folivo::exporting {
namespace {

using folivo::pages::testing::KindColor;
using folivo::pages::testing::PagesTest;

class HtmlExporterTest : public PagesTest {};

// The folder mixes working and unusable files, so a count of two shows both that loading continues
// past a bad file and that the bad ones leave no empty entry.
TEST_F(HtmlExporterTest, LoadsExportersOfThisVersionByFileNameAndSkipsTheRest) {
    MakeAlbum(4);
    // alpha.flt and beta.flt work; oldversion.flt is for another interface version and
    // broken.flt is no library: both are left out without a word.
    THtmlExporter exporter(m_album, QStringLiteral(FOLIVO_TEST_HTMLXPTS_DIR));
    ASSERT_EQ(exporter.Count(), 2);
    EXPECT_EQ(FilterName(*exporter.Exporter(0)), "Alpha");
    EXPECT_EQ(FilterDescription(*exporter.Exporter(1)), "Beta test exporter");
    // The same pointer must come back, not just an exporter of equal name. The lower-case "beta"
    // below finds nothing because names are compared exactly.
    EXPECT_EQ(exporter.FindByName(QStringLiteral("Beta")), exporter.Exporter(1));
    EXPECT_EQ(exporter.FindByName(QStringLiteral("beta")), nullptr);

    // A folder that does not exist gives an exporter list of length zero instead of an exception.
    THtmlExporter none(m_album, m_dir.filePath(QStringLiteral("no-htmlxpts")));
    EXPECT_EQ(none.Count(), 0);
}

TEST_F(HtmlExporterTest, AnExporterReadsTheAlbumThroughBothHostInterfaces) {
    MakeAlbum(4);
    THtmlExporter exporter(m_album, QStringLiteral(FOLIVO_TEST_HTMLXPTS_DIR));
    // Exporter(0) goes through at(), which would throw on an empty list; the assertion stops the
    // test with a clearer message.
    ASSERT_GE(exporter.Count(), 1);
    THtmlExportFilter* alpha = exporter.Exporter(0);
    alpha->Export(&exporter.Host());
    // The test plug-in leaves what it read from the host as dynamic properties on its options
    // form. A property it never set would read as 0, an empty size or false, so the checks below
    // fail if a host call was skipped.
    QWidget* form = alpha->GetOptionsForm();
    EXPECT_EQ(form->property("pageCount").toInt(), 4);
    EXPECT_EQ(form->property("renderedSize").toSize(), QSize(20, 30));
    EXPECT_TRUE(form->property("hasHost2").toBool());
    // An unknown interface is answered with null, which lets a plug-in probe for a newer host.
    EXPECT_EQ(exporter.Host().QueryInterface("IHtmlExportHost4"), nullptr);
}

// Covers the painted picture, the return of the borrowed page to the editor's views, and the
// refusal of bad indexes and sizes.
TEST_F(HtmlExporterTest, RenderPagePaintsThePageAndGivesTheShownPagesBack) {
    MakeAlbum(4);
    pages::TPhotoPage left(nullptr), right(nullptr);
    left.resize(100, 127);
    right.resize(100, 127);
    m_album.SetLeftView(&left);
    m_album.SetRightView(&right);
    // Puts page 1 in the left view and page 2 in the right one, the state that must be found again
    // after rendering.
    m_album.ShowPages(1);
    THtmlExporterAdapter host(m_album);

    QImage bitmap;
    host.RenderPage(0, 47, 59, bitmap);
    EXPECT_EQ(bitmap.size(), QSize(47, 59));
    EXPECT_EQ(bitmap.depth(), 24);
    // The sampled point lies in the middle across and about two thirds down the 47 x 59 picture,
    // where the front cover shows the plain colour of its kind.
    EXPECT_EQ(QColor(bitmap.pixel(23, 40)), KindColor(folivo::album::TPageKind::pkFrontCover));

    // Rendering page 1 borrowed the shown left record; a note added to it afterwards must
    // still reach the editor's page view.
    host.RenderPage(1, 47, 59, bitmap);
    // The renderer's destructor refreshes the album's views, which is what binds the shown records
    // to them again.
    EXPECT_EQ(left.RdPage(), m_album.Pages(1));
    EXPECT_EQ(right.RdPage(), m_album.Pages(2));
    m_album.Pages(1)->AddNote(QStringLiteral("after"), 0, 0, 2000, 1000, QStringLiteral("<$N>"), 0);
    // The left view gets an item only if it is really attached to the record, so this catches a
    // view that merely still points to the page.
    EXPECT_EQ(left.Items().Count(), 1);

    // The nearest indexes on either side of the valid range 0 to 3.
    for (int bad : {-1, 4}) {
        try {
            host.RenderPage(bad, 47, 59, bitmap);
            ADD_FAILURE() << "page " << bad << " rendered";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "Page index out of bound!");
        }
    }
    // Page 0 exists, so it is the size that is refused: 0 is below the minimum of 1, and 100000 is
    // above 16384.
    EXPECT_THROW(host.RenderPage(0, 0, 59, bitmap), HtmlExportException);
    EXPECT_THROW(host.RenderPage(0, 47, 100000, bitmap), HtmlExportException);
    // The views are locals while the album belongs to the fixture; it must let go of them before
    // they are destroyed.
    m_album.SetLeftView(nullptr);
    m_album.SetRightView(nullptr);
}

// The host's own key for a page outside the album, the one the language files translate.
TEST_F(HtmlExporterTest, APageOutsideTheAlbumIsRefusedInTheEditorsLanguage) {
    // Comparing the whole German sentence shows that the adapter's own check fires before the
    // renderer's, whose message has a different key. The language object has to stay alive until
    // the message has been looked up.
    MakeAlbum(4);
    lang::testing::ShippedLanguage german(QStringLiteral(FOLIVO_LANG_DIR "/Folivo.DEU"));
    ASSERT_TRUE(german.Loaded());
    THtmlExporterAdapter host(m_album);
    QImage bitmap;
    try {
        host.RenderPage(4, 47, 59, bitmap);
        ADD_FAILURE() << "page 4 rendered";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Seitenindex außerhalb des Bereichs!");
    }
}

TEST_F(HtmlExporterTest, CancelInTheProgressWindowIsRequestedUntilTheNextShow) {
    MakeAlbum(4);
    THtmlExporterAdapter host(m_album);
    auto* host3 = static_cast<IHtmlExportHost3*>(host.QueryInterface(kHtmlExportHost3Id));
    // The untyped result must equal the address of the IHtmlExportHost3 base; the address of
    // another base would make the calls below go wrong.
    ASSERT_EQ(host3, static_cast<IHtmlExportHost3*>(&host));
    QWidget owner;
    owner.show();
    host.ShowProgress(&owner);
    ASSERT_NE(shell::ProgressForm(), nullptr);
    QPushButton* cancel = shell::ProgressForm()->CancelButton();
    EXPECT_TRUE(cancel->isVisibleTo(shell::ProgressForm()));
    EXPECT_FALSE(host3->CancelRequested());
    cancel->click();
    EXPECT_TRUE(host3->CancelRequested());
    // A progress report must not clear the request, since an exporter may report several times
    // before it asks.
    host.UpdateProgress(QStringLiteral("still going"), 50);
    EXPECT_TRUE(host3->CancelRequested());
    host.HideProgress();
    // Showing the window again starts a new run, and only this resets the flag.
    host.ShowProgress(&owner);
    EXPECT_FALSE(host3->CancelRequested());
    host.HideProgress();

    // Without a window there is nothing to press.
    THtmlExporterAdapter cli(m_album);
    // The sink does nothing, but being set is enough to keep the adapter away from the progress
    // window.
    cli.SetProgressSink([](const QString&, int) {});
    cli.ShowProgress(nullptr);
    EXPECT_EQ(shell::ProgressForm(), nullptr);
    EXPECT_FALSE(cli.CancelRequested());
    cli.HideProgress();
}

TEST_F(HtmlExporterTest, AlbumInfoSaysWhetherTheAlbumIsProtected) {
    MakeAlbum(4);
    THtmlExporterAdapter host(m_album);
    EXPECT_FALSE(host.GetAlbumInfo().Protected);
    // A stored password alone makes the album count as protected. The second call sees it because
    // the info is built anew each time.
    m_album.Properties().SetStoredPassword(QStringLiteral("from an older version"));
    EXPECT_TRUE(host.GetAlbumInfo().Protected);
}

// The four items are described in the order they are added here, so the indexes 0 to 3 below
// follow these calls.
TEST_F(HtmlExporterTest, PageInfoGivesKindsBoxesLinksAndNoteText) {
    MakeAlbum(4);
    folivo::album::TRdPage* page = m_album.Pages(1);
    AddImage(page, QStringLiteral("/nowhere/a.jpg"), 100, 200, 3000, 4000, "<$P>3");
    AddShape(page, 10, 20, 30, 40, "<$U>https://example.org/x");
    // Differs from the shape before it in the address alone, so the two flags checked below depend
    // on nothing else.
    AddShape(page, 10, 20, 30, 40, "<$U>file:///bin/sh");
    auto* note = static_cast<folivo::album::TTextRdItem*>(
        page->AddNote(QStringLiteral("<script>alert(1)</script>"), 500, 600, 700, 800,
                      "<$U>mailto:a@b.org", 0xFF));
    note->Font.Bold = true;
    THtmlExporterAdapter host(m_album);

    const THtmlPageInfo info = host.GetPageInfo(1);
    // Of the four pages, 0 is the front cover, 1 a left page and 3 the back cover.
    EXPECT_EQ(info.Kind, THtmlPageKind::LeftPage);
    EXPECT_EQ(host.GetPageInfo(0).Kind, THtmlPageKind::FrontCover);
    EXPECT_EQ(host.GetPageInfo(3).Kind, THtmlPageKind::BackCover);
    ASSERT_EQ(info.Items.size(), 4u);
    EXPECT_EQ(info.Items[0].Kind, THtmlItemKind::Picture);
    EXPECT_EQ(info.Items[0].Box, QRect(100, 200, 3000, 4000));
    EXPECT_EQ(info.Items[0].LinkKind, THtmlLinkKind::Page);
    EXPECT_EQ(info.Items[0].LinkPage, 3);
    EXPECT_EQ(info.Items[1].LinkKind, THtmlLinkKind::Address);
    EXPECT_TRUE(info.Items[1].AddressIsWebSafe);
    EXPECT_EQ(info.Items[2].LinkAddress, "file:///bin/sh");
    EXPECT_FALSE(info.Items[2].AddressIsWebSafe);
    EXPECT_EQ(info.Items[3].Kind, THtmlItemKind::Note);
    // Note text arrives exactly as typed, markup included; turning it into valid HTML is up to the
    // exporter.
    EXPECT_EQ(info.Items[3].Text, "<script>alert(1)</script>");
    EXPECT_TRUE(info.Items[3].Font.Bold);
    // The note was made with 0xFF, whose low byte is red in the Windows order; read as a Qt colour
    // it would be blue.
    EXPECT_EQ(info.Items[3].Font.Color, qRgb(255, 0, 0));
    EXPECT_TRUE(info.Items[3].AddressIsWebSafe);
    EXPECT_THROW(host.GetPageInfo(4), HtmlExportException);
}

// The built flipbook.flt of the program folder, as the editor loads it.
TEST_F(HtmlExporterTest, TheShippedFlipBookLoadsWithItsOptionsWindow) {
    // No album is made first: loading plug-ins and opening an options window read no pages.
    THtmlExporter exporter(m_album, QStringLiteral(FOLIVO_HTMLXPTS_DIR));
    THtmlExportFilter* flipbook = exporter.FindByName(QStringLiteral("Flip-book web page"));
    ASSERT_NE(flipbook, nullptr);
    QWidget* form = flipbook->GetOptionsForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->objectName(), "frmFlipbookOptions");
    auto* height = form->findChild<QSpinBox*>(QStringLiteral("spnHeight"));
    ASSERT_NE(height, nullptr);
    // The height the options window offers before the user changes anything.
    EXPECT_EQ(height->value(), 800);
    // Export without a folder: the exporter's error reaches the host's caller.
    EXPECT_THROW(flipbook->Export(&exporter.Host()), std::exception);
}

} // namespace
} // namespace folivo::exporting
