/*
 * Tests TTheme and ParseThemeId without files, using a fake source that knows one theme and lacks
 * its EPage picture. The fixture registers the fake before each test, so LoadTheme reaches it
 * through the process-wide pointer, and the tests then check loaded pictures, white fallbacks,
 * copying and stretching.
 */
#include "resources/source_registration.h"
#include "resources/theme.h"

#include <gtest/gtest.h>

using namespace folivo::resources;
using folivo::album::TPageKind;

namespace {

// A theme source with pictures for some names only, each filled with its own colour.
class FakeThemeSource : public TCustomThemeManager {
public:
    // Names in the order requested, noted before a throw so that failed requests are listed too.
    QStringList Asked;
    void GetThemeList(std::vector<const TThemeInfo*>&) override {}
    void LoadThemeImage(const QString& id, const QString& name, QImage& bitmap) override {
        Asked << name;
        if (id != kDefaultThemeId)
            throw ThemeException("Theme file [] not exists!");
        if (name == "EPage")
            throw ThemeException("Can not locate theme image [EPage]!");
        bitmap = QImage(40, 50, QImage::Format_RGB888);
        // The red part differs by name: FCover gives 10 * (6 + 0) = 60, BCover 90, LPage 110 and
        // RPage 100.
        bitmap.fill(QColor(10 * (int(name.size()) + name[0].unicode() % 7), 20, 30));
    }
};

class ThemeTest : public ::testing::Test {
protected:
    // Must stay ahead of registration: members are built in this order and destroyed in reverse.
    FakeThemeSource source;
    TThemeSourceRegistration registration{&source};
};

TEST_F(ThemeTest, LoadsEveryKindAndFallsBackToWhite) {
    TTheme theme;
    theme.LoadTheme(kDefaultThemeId);
    EXPECT_EQ(source.Asked, QStringList({"FCover", "BCover", "LPage", "RPage", "EPage"}));
    EXPECT_EQ(theme.Picture(TPageKind::pkLeftPage).size(), QSize(40, 50));
    const QImage empty = theme.Picture(TPageKind::pkEmptyPage); // no "EPage": white
    EXPECT_EQ(empty.size(), QSize(10, 10));
    EXPECT_EQ(empty.pixelColor(5, 5), QColor(Qt::white));

    theme.LoadTheme("{00000000-0000-0000-0000-000000000001}"); // unknown theme: all white
    EXPECT_EQ(theme.Picture(TPageKind::pkFrontCover).pixelColor(0, 0), QColor(Qt::white));
    // Replaces the pointer the fixture registered.
    SetThemeSource(nullptr);
    theme.LoadTheme(kDefaultThemeId); // no source at all: still no failure
    EXPECT_EQ(theme.Picture(TPageKind::pkRightPage).size(), QSize(10, 10));
}

TEST_F(ThemeTest, GetAndDrawPicture) {
    TTheme theme;
    theme.LoadTheme(kDefaultThemeId);
    // Starts non-null, so the null result below proves that GetPicture cleared it.
    QImage img(5, 5, QImage::Format_RGB888);
    theme.GetPicture(7, img);
    EXPECT_TRUE(img.isNull());
    theme.GetPicture(0, img);
    EXPECT_EQ(img.size(), QSize(40, 50));

    QImage target(120, 90, QImage::Format_RGB888);
    target.fill(Qt::black);
    theme.DrawPicture(2, target);
    EXPECT_EQ(target.size(), QSize(120, 90));
    // The picture is one solid colour, so stretching must not change it and one pixel is enough.
    EXPECT_EQ(target.pixelColor(60, 45), theme.Picture(TPageKind::pkLeftPage).pixelColor(0, 0));
    try {
        theme.DrawPicture(5, target);
        FAIL();
    } catch (const ThemeException& e) {
        EXPECT_EQ(e.Message(), "Wrong theme type!");
    }
}

TEST(ParseThemeId, AcceptsOnlyTheBracedForm) {
    EXPECT_FALSE(ParseThemeId(kDefaultThemeId).isNull());
    EXPECT_EQ(ParseThemeId("{56805784-1f0d-4ca1-b46c-9b25f1418a10}"),
              ParseThemeId(kDefaultThemeId));
    // In turn: empty, without braces, too short, and the right length with a character that is not
    // hexadecimal.
    for (const char* bad : {"", "56805784-1F0D-4CA1-B46C-9B25F1418A10", "{56805784-1F0D}",
                            "{5680578X-1F0D-4CA1-B46C-9B25F1418A10}"})
        EXPECT_TRUE(ParseThemeId(bad).isNull()) << bad;
}

} // namespace
