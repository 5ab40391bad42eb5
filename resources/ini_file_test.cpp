/*
 * Tests the INI class through its public methods: first parsing and editing in memory, then saving
 * and reading back in a temporary folder, and last the refusal to save over a file that could not
 * be read whole. The expected strings fix the exact output of Text, so a change in spacing or line
 * order shows up here.
 */
#include "resources/ini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    // "v=w" is no number, so the default comes back.
    EXPECT_EQ(ini.IntValue("Other", "k", 7), 7);

    ini.SetValue("Masks", "Beta", "b.png");
    ini.SetValue("Masks", "ZETA", "z2.png");
    ini.SetValue("New", "x", "1");
    // Alpha loses its blanks and carriage return, Zeta keeps its spelling though set as ZETA, and
    // Beta lands above the blank line.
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
    // The accented letter checks that writing and reading agree on UTF-8.
    ini.SetValue("Recent", "File1", "/albums/été.fvl");
    ASSERT_TRUE(ini.Save(dir.filePath("config.ini")));
    EXPECT_EQ(TIniFile(dir.filePath("config.ini")).Value("Recent", "File1"), "/albums/été.fvl");
    EXPECT_TRUE(TIniFile(dir.filePath("none.ini")).Sections().isEmpty());
}

// Settings that cannot be read whole are left as they are: a save would otherwise replace
// them with only the keys set since.
TEST(TIniFile, NeverRewritesAFileItCouldNotRead) {
    QTemporaryDir dir;
    const QString big = dir.filePath("big.ini");
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray line = "[Masks]\nOval=oval.bmp\n";
    // Stops only once more than 4 MiB is written, so it must follow kMaxIniBytes if that limit is
    // raised.
    for (qint64 written = 0; written <= 4 * 1024 * 1024; written += line.size())
        file.write(line);
    // Closing flushes buffered data, so the size taken next is final.
    file.close();
    const qint64 size = QFileInfo(big).size();
    const QString folder = dir.filePath("folder.ini"); // exists, cannot be read as a file
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& name : {big, folder}) {
        TIniFile ini(name);
        EXPECT_TRUE(ini.Unread()) << name.toStdString();
        ini.SetValue("Recent", "File1", "a.fvl");
        EXPECT_FALSE(ini.Save(name)) << name.toStdString();
    }
    EXPECT_EQ(QFileInfo(big).size(), size);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // A missing file is simply new.
    TIniFile fresh(dir.filePath("new.ini"));
    EXPECT_FALSE(fresh.Unread());
    fresh.SetValue("Recent", "File1", "a.fvl");
    EXPECT_TRUE(fresh.Save(dir.filePath("new.ini")));
}

} // namespace
