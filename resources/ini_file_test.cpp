#include "resources/ini_file.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using folivo::resources::TIniFile;

namespace {

TEST(TIniFile, KeepsFileOrderAndCommentsAndIgnoresCase) {
    TIniFile ini;
    ini.Parse(
        "; shipped masks\n[Masks]\nZeta=z.png\nAlpha = a.png\r\nbroken line\n\n[Other]\nk=v=w\n");
    EXPECT_EQ(ini.Keys("masks"), QStringList({"Zeta", "Alpha"}));
    EXPECT_EQ(ini.Value("MASKS", "alpha"), "a.png");
    EXPECT_EQ(ini.Value("Other", "k"), "v=w");
    EXPECT_EQ(ini.Value("Other", "missing", "def"), "def");
    EXPECT_EQ(ini.IntValue("Other", "k", 7), 7);

    ini.SetValue("Masks", "Beta", "b.png");
    ini.SetValue("Masks", "ZETA", "z2.png");
    ini.SetValue("New", "x", "1");
    EXPECT_EQ(ini.Text(), "; shipped masks\n[Masks]\nZeta=z2.png\nAlpha=a.png\nbroken line\n"
                          "Beta=b.png\n\n[Other]\nk=v=w\n[New]\nx=1\n");
    ini.RemoveKey("masks", "alpha");
    ini.EraseSection("other");
    EXPECT_EQ(ini.Sections(), QStringList({"Masks", "New"}));
    EXPECT_EQ(ini.Keys("Masks"), QStringList({"Zeta", "Beta"}));
}

TEST(TIniFile, SavesAndReadsBackAndToleratesMissingFiles) {
    QTemporaryDir dir;
    TIniFile ini;
    ini.SetValue("Recent", "File1", "/albums/été.fvl");
    ASSERT_TRUE(ini.Save(dir.filePath("config.ini")));
    EXPECT_EQ(TIniFile(dir.filePath("config.ini")).Value("Recent", "File1"), "/albums/été.fvl");
    EXPECT_TRUE(TIniFile(dir.filePath("none.ini")).Sections().isEmpty());
}

} // namespace
