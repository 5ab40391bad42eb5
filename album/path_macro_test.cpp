/*
 * Pins down the macro rules with tables of inputs and expected results, and prints the input when
 * a row of a table fails. Expected paths in the program's folder are built with AppHome(), since
 * that folder depends on where the test program lies.
 */
#include "album/path_macro.h"

#include <gtest/gtest.h>

namespace folivo::album {
namespace {

// Rows without a complete pair must return the whole text as the rest, so that plain text passes
// through unharmed. The row "x<$N>y>z" shows that only the first ">" closes the macro.
TEST(PathMacroTest, SplitMacroTakesFirstPairAndRest) {
    struct Case {
        QString text, name, rest;
    } cases[] = {
        {"<$APPHOME>flipSnd.wav", "APPHOME", "flipSnd.wav"},
        {"<$P>12", "P", "12"},
        {"<$U>", "U", ""},
        {"x<$N>y>z", "N", "y>z"},
        {"no macro", "", "no macro"},
        {"<$open only", "", "<$open only"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const TMacroParts parts = SplitMacro(c.text);
        EXPECT_EQ(parts.Name, c.name) << c.text.toStdString();
        EXPECT_EQ(parts.Rest, c.rest) << c.text.toStdString();
    }
}

// Backslashes change only behind a known macro: "pics\b.jpg" becomes "pics/b.jpg", while the path
// starting with "C:" stays as it is.
TEST(PathMacroTest, ExpandPath) {
    const QString home = "/albums/trip/";
    struct Case {
        QString text, expanded;
    } cases[] = {
        {"<$USERHOME>a.jpg", home + "a.jpg"},
        {"<$userhome>a.jpg", home + "a.jpg"}, // the macro name ignores case
        {"<$APPHOME>flipSnd.wav", AppHome() + "flipSnd.wav"},
        {"<$USERHOME>pics\\b.jpg", home + "pics/b.jpg"}, // written on Windows
        {"<$N>", "<$N>"},                                // another macro: unchanged
        {"/abs/c.jpg", "/abs/c.jpg"},
        {"C:\\old\\d.jpg", "C:\\old\\d.jpg"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExpandPath(c.text, home), c.expanded) << c.text.toStdString();
    }
}

// The album folder lies inside the program's folder here, so both prefixes fit the first path and
// only the order of the two checks decides the result.
TEST(PathMacroTest, EncodePathTriesAlbumFolderFirst) {
    const QString app = AppHome();
    const QString albumInsideApp = app + "albums/";
    struct Case {
        QString path, userHome, encoded;
    } cases[] = {
        {albumInsideApp + "a.jpg", albumInsideApp, "<$USERHOME>a.jpg"},
        {app + "flipSnd.wav", albumInsideApp, "<$APPHOME>flipSnd.wav"},
        {app + "flipSnd.wav", "", "<$APPHOME>flipSnd.wav"}, // empty home never matches
        {"/elsewhere/b.jpg", albumInsideApp, "/elsewhere/b.jpg"},
        {"/Albums/A.jpg", "/albums/", "/Albums/A.jpg"}, // prefix is case-sensitive
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodePath(c.path, c.userHome), c.encoded) << c.path.toStdString();
        // Expanding with the same home must give back the original path, including paths that were
        // left unencoded.
        EXPECT_EQ(ExpandPath(EncodePath(c.path, c.userHome), c.userHome), c.path);
    }
}

// An address may itself contain ">", which must stay in the value. Empty text is lkUnknown, not
// lkNone: having no link has to be written as "<$N>".
TEST(PathMacroTest, ParseLink) {
    struct Case {
        QString link;
        TLinkKind kind;
        QString value;
    } cases[] = {
        {"<$N>", TLinkKind::lkNone, ""},
        {"<$P>3", TLinkKind::lkPage, "3"},
        {"<$p>7", TLinkKind::lkPage, "7"}, // kind letter in lower case
        {"<$U>", TLinkKind::lkUrl, ""},    // web link to the empty address
        {"<$U>https://example.org/a>b", TLinkKind::lkUrl, "https://example.org/a>b"},
        {"<$X>1", TLinkKind::lkUnknown, "1"},
        {"", TLinkKind::lkUnknown, ""},
    };
    for (const Case& c : cases) {
        const TLink link = ParseLink(c.link);
        EXPECT_EQ(link.Kind, c.kind) << c.link.toStdString();
        EXPECT_EQ(link.Value, c.value) << c.link.toStdString();
    }
    // This is the text that the "<$P>3" row above reads back as page 3.
    EXPECT_EQ(PageLink(3), "<$P>3");
}

TEST(PathMacroTest, ExtractFileNameAcceptsBothSeparators) {
    EXPECT_EQ(ExtractFileName("/a/b/c.jpg"), "c.jpg");
    EXPECT_EQ(ExtractFileName("C:\\pics\\d.jpg"), "d.jpg");
    EXPECT_EQ(ExtractFileName("e.jpg"), "e.jpg");
}

} // namespace
} // namespace folivo::album
