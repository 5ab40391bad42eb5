#include "album/album_properties.h"
#include "album/memory_file.h"
#include "album/path_macro.h"

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace folivo::album {
namespace {

// The album model's clock fixed for one test, the system's again after it.
class TFixedToday {
public:
    explicit TFixedToday(QDate date) {
        SetTodayClock([date] { return date; });
    }
    ~TFixedToday() { SetTodayClock({}); }
    TFixedToday(const TFixedToday&) = delete;
    TFixedToday& operator=(const TFixedToday&) = delete;
};

TEST(AlbumPropertiesTest, DefaultsAfterReset) {
    const TFixedToday today(QDate(2024, 3, 5));
    TFileAlbumProperties p;
    p.Name = "x";
    p.EnableFlip = false;
    p.PageCount = 9;
    p.SetPassword("secret");
    p.Reset();
    EXPECT_EQ(p.Version, "0.01");
    EXPECT_EQ(p.Name, "Folivo File");
    EXPECT_EQ(p.Note, "");
    EXPECT_EQ(p.ThemeId, "{56805784-1F0D-4CA1-B46C-9B25F1418A10}");
    EXPECT_TRUE(p.EnableFlip);
    EXPECT_TRUE(p.ShowImgViewerBtn);
    EXPECT_TRUE(p.SmoothResizeImage);
    EXPECT_EQ(p.FlipSound, AppHome() + "flipSnd.wav");
    EXPECT_EQ(p.BgndMusic, "");
    EXPECT_EQ(p.BgndImage(), "");
    EXPECT_FALSE(p.HasPassword());
    EXPECT_EQ(p.PageCount, 0);
    EXPECT_EQ(p.Author, AuthorFromNetworkName(QSysInfo::machineHostName()));
    const QString stamped = QLocale::system().toString(QDate(2024, 3, 5), QLocale::ShortFormat);
    EXPECT_EQ(p.CreateDate, stamped);
    EXPECT_EQ(p.ModifyDate, stamped);
}

// The stored date is the system's; it is shown in the chosen language's format.
TEST(AlbumPropertiesTest, DatesAreShownInTheChosenLanguage) {
    const TFixedToday today(QDate(2024, 3, 5));
    const QLocale before;
    for (const QLocale& language :
         {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::Chinese, QLocale::China)}) {
        QLocale::setDefault(language);
        EXPECT_EQ(ShownDateText(TodayText()),
                  language.toString(QDate(2024, 3, 5), QLocale::ShortFormat));
    }
    EXPECT_EQ(ShownDateText("sometime in spring"), "sometime in spring");
    QLocale::setDefault(before);
}

// A stored date whose year reads as 19yy is taken as 20yy when that puts it within the
// eighty years before today, whatever the year today is: the pivot moves with the clock.
TEST(AlbumPropertiesTest, TwoDigitYearsReadWithinEightyYearsOfToday) {
    struct Case {
        QDate today;
        int stored; // the year the stored text reads as (19yy)
        int shown;
    };
    const Case cases[] = {
        {QDate(2026, 6, 15), 1945, 2045}, {QDate(2026, 6, 15), 1946, 1946},
        {QDate(2026, 6, 15), 1999, 1999}, {QDate(2040, 1, 1), 1946, 2046},
        {QDate(2040, 1, 1), 1959, 2059},  {QDate(2040, 1, 1), 1960, 1960},
    };
    const QLocale before;
    // A format that shows all four digits of the year.
    const QLocale shown(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(shown);
    for (const Case& c : cases) {
        const TFixedToday today(c.today);
        const QString stored =
            QLocale::system().toString(QDate(c.stored, 2, 1), QLocale::ShortFormat);
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString() + ", stored " +
                     stored.toStdString());
        EXPECT_EQ(ShownDateText(stored),
                  shown.toString(QDate(c.shown, 2, 1), QLocale::ShortFormat));
    }
    QLocale::setDefault(before);
}

TEST(AlbumPropertiesTest, AuthorFitsFourteenCharacters) {
    EXPECT_EQ(AuthorFromNetworkName("fourteen-chars"), "fourteen-chars");
    EXPECT_EQ(AuthorFromNetworkName("fifteen-chars-x"), "");
    EXPECT_EQ(AuthorFromNetworkName(""), "");
    // The room is counted in bytes of the stored text.
    EXPECT_EQ(AuthorFromNetworkName(QString::fromUtf8("rechner-größe")), "");
}

TEST(AlbumPropertiesTest, BackgroundImageEvent) {
    TFileAlbumProperties p;
    QStringList events;
    p.OnBackgroundImageChange = [&](TCustomAlbumProperties*, const QString& name) {
        events << name;
    };
    p.SetBackgroundImage("/b/Sky.jpg");
    p.SetBackgroundImage("/B/SKY.JPG"); // same name in other letter case: no event
    EXPECT_EQ(p.BgndImage(), "/b/Sky.jpg");
    p.Reset(); // drops the picture with the empty name
    p.Reset(); // nothing left to drop
    EXPECT_EQ(events, (QStringList{"/b/Sky.jpg", ""}));
}

TEST(AlbumPropertiesTest, PasswordIsStoredAsArgon2idDigest) {
    TFileAlbumProperties p;
    p.SetPassword("Geheim");
    // The cost is fixed so that a check stays well under half a second.
    EXPECT_TRUE(p.StoredPassword().startsWith("$argon2id$v=19$m=19456,t=2,p=1$"));
    EXPECT_FALSE(p.StoredPassword().contains("Geheim"));
    EXPECT_TRUE(p.CheckPassword("Geheim"));
    EXPECT_FALSE(p.CheckPassword("geheim"));
    EXPECT_FALSE(p.CheckPassword(""));
    const QString first = p.StoredPassword();
    p.SetPassword("Geheim");
    EXPECT_NE(p.StoredPassword(), first); // salted
    p.SetPassword("");
    EXPECT_FALSE(p.HasPassword());
}

TEST(AlbumPropertiesTest, PlainPasswordOfEarlierVersion) {
    TFileAlbumProperties p;
    p.SetStoredPassword("Secret");
    EXPECT_FALSE(p.CheckPassword("secret")); // exact case
    EXPECT_FALSE(p.CheckPassword("Secret "));
    EXPECT_EQ(p.StoredPassword(), "Secret");
    EXPECT_TRUE(p.CheckPassword("Secret"));
    // Once matched it is kept as a digest, so the next save does not write it in clear.
    EXPECT_TRUE(p.StoredPassword().startsWith("$argon2id$"));
    EXPECT_TRUE(p.CheckPassword("Secret"));
}

TEST(AlbumPropertiesTest, DamagedOrCostlyDigestsMatchNothing) {
    TFileAlbumProperties p;
    const QString cases[] = {
        "$argon2id$",
        "$argon2id$garbage",
        "$argon2id$v=19$m=19456,t=2,p=1$!!!$!!!",
        // Costs an album file could name to exhaust memory or stall the open.
        "$argon2id$v=19$m=4294967295,t=2,p=1$8ENe45TOHw1FZA17bPlEMg$"
        "OLppH0hP27hCh4uTBN991Tnf7IAEVTon2Hm1wotCZXk",
        "$argon2id$v=19$m=19456,t=4000000000,p=1$8ENe45TOHw1FZA17bPlEMg$"
        "OLppH0hP27hCh4uTBN991Tnf7IAEVTon2Hm1wotCZXk",
    };
    for (const QString& stored : cases) {
        p.SetStoredPassword(stored);
        EXPECT_FALSE(p.CheckPassword("x")) << stored.toStdString();
        EXPECT_FALSE(p.CheckPassword(stored)) << stored.toStdString();
    }
}

TEST(AlbumPropertiesTest, PlayerPropertiesReset) {
    TDBAlbumProperties p;
    EXPECT_TRUE(p.FullScreen);
    EXPECT_FALSE(p.AutoFlipWhenStart);
    EXPECT_EQ(p.AutoFlipDelay, 2);
    p.FullScreen = false;
    p.Name = "loaded";
    p.Reset(); // only the player settings
    EXPECT_TRUE(p.FullScreen);
    EXPECT_EQ(p.Name, "loaded");
    EXPECT_TRUE(p.SoundFiles().isEmpty());
}

TEST(AlbumPropertiesTest, MemoryFileIsReadByNameAndGoneWithItsObject) {
    const std::vector<uint8_t> bytes = {'R', 'I', 'F', 'F', 0, 1, 2, 3};
    QString name;
    {
        const std::unique_ptr<TMemoryFile> file = TMemoryFile::Create(bytes, "Folivo test");
        name = file->FileName();
        EXPECT_TRUE(name.startsWith("/proc/self/fd/"));
        QFile reader(name);
        ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
        EXPECT_EQ(reader.readAll(), QByteArray("RIFF\0\1\2\3", 8));
        // Two readers at once, each from the start.
        QFile second(name);
        ASSERT_TRUE(second.open(QIODevice::ReadOnly));
        EXPECT_EQ(second.read(4), QByteArray("RIFF"));
        EXPECT_TRUE(QFileInfo(QFileInfo(name).symLinkTarget()).fileName().startsWith("memfd:"));
    }
    EXPECT_FALSE(QFileInfo(name).symLinkTarget().contains("memfd:Folivo test"));
}

} // namespace
} // namespace folivo::album
