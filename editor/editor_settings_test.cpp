/*
 * Checks the editor's small helpers that keep state between runs or shape text for display: the
 * recent-files list, the shortened path, the stored window position and the choice of the config
 * file. Tests that need the disk use a temporary folder of their own, so nothing passes from one
 * test to the next. Where persistence is checked, the first object lives in an inner block; its
 * destructor has run before the ini file is read or a second object is built over it.
 */
#include "editor/config_file.h"
#include "editor/form_setting.h"
#include "editor/recent_file_manager.h"

#include <QCoreApplication>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace folivo::editor;

namespace {

TEST(TRecentFileManager, KeepsFiveMostRecentFirstAndPersists) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("config.ini");
    {
        TRecentFileManager recent(ini);
        int changes = 0;
        recent.OnChange = [&](TRecentFileManager*) { ++changes; };
        for (const char* f : {"/a/1.fvl", "/a/2.fvl", "/a/3.fvl", "/a/4.fvl", "/a/5.fvl"})
            recent.Add(f);
        recent.Add("/A/3.FVL"); // the same file in other letter case moves to the front
        recent.Add("/a/6.fvl"); // the sixth distinct file drops the oldest
        // Five adds, the re-added file and the sixth file make 5 + 1 + 1 = 7 calls, so moving a
        // known file to the front is reported as a change too.
        EXPECT_EQ(changes, 7);
        ASSERT_EQ(recent.Count(), 5);
        EXPECT_EQ(recent.Items(0), "/a/6.fvl");
        EXPECT_EQ(recent.Items(1), "/A/3.FVL");
        // After the re-add the order is 3, 5, 4, 2, 1; adding 6 pushes out 1 and leaves 2 at index
        // 4.
        EXPECT_EQ(recent.Items(4), "/a/2.fvl");
        // Removal ignores letter case as well; 6, 3, 4 and 2 remain.
        recent.Remove("/a/5.FVL");
        EXPECT_EQ(recent.Count(), 4);
    }
    TRecentFileManager again(ini);
    ASSERT_EQ(again.Count(), 4);
    EXPECT_EQ(again.Items(0), "/a/6.fvl");
    EXPECT_EQ(again.Items(3), "/a/2.fvl");
}

TEST(ShortenPath, LongPathsKeepTheirLeadingFoldersAndTheFileName) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Documents and Settings\\user\\My Documents\\album.fvl",
         "C:/Documents and Settings/.../album.fvl"},
        {"C:\\a\\b.fvl", "C:/a/b.fvl"},
        {"/home/user/albums/holiday.fvl", "/home/user/albums/holiday.fvl"},
        {"/home/user/Pictures/Albums/2026/summer-at-the-sea.fvl",
         "/home/user/.../summer-at-the-sea.fvl"},
        {"album.fvl", "album.fvl"},
        {"", ""},
    };
    for (const auto& [path, shown] : cases)
        EXPECT_EQ(ShortenPath(path), shown) << path;
}

TEST(TFormSetting, FirstStartIsMaximisedAndThePositionIsKept) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("config.ini");
    {
        QMainWindow w;
        w.setObjectName("frmMain");
        // Declared after the window and so destroyed before it, while the window's geometry can
        // still be read.
        TFormSetting setting(&w, ini);
        EXPECT_TRUE(setting.Maximized());
        EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
        w.setWindowState(Qt::WindowNoState);
        w.setGeometry(30, 40, 700, 500);
    }
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains("[frmMain]"));
    EXPECT_TRUE(text.contains("Maximized=0"));
    EXPECT_TRUE(text.contains("Width=700"));
    QMainWindow w;
    w.setObjectName("frmMain");
    TFormSetting setting(&w, ini);
    EXPECT_FALSE(setting.Maximized());
    EXPECT_EQ(w.geometry().size(), QSize(700, 500));
}

// Stretched over the screen where nothing maximises it, the window still returns to, and
// stores, the position it had before.
TEST(TFormSetting, StretchedMaximisedStartKeepsTheNormalPosition) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("config.ini");
    QFile seed(ini);
    ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
    // A stored maximised start that carries a normal position of 700 by 500 at (30, 40).
    seed.write("[frmMain]\nLeft=30\nTop=40\nWidth=700\nHeight=500\nMaximized=1\n");
    seed.close();
    {
        QMainWindow w;
        w.setObjectName("frmMain");
        TFormSetting setting(&w, ini);
        setting.StretchOver(QRect(0, 0, 1600, 1000));
        EXPECT_EQ(w.geometry(), QRect(0, 0, 1600, 1000));
        w.setWindowState(Qt::WindowNoState); // the user un-maximises
        // Lets pending window events be handled before the geometry is compared.
        QCoreApplication::processEvents();
        EXPECT_EQ(w.geometry(), QRect(30, 40, 700, 500));
    }
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // 700 is the normal width; storing the stretched one would give 1600.
    EXPECT_TRUE(text.contains("Width=700")) << text.toStdString();
    EXPECT_TRUE(text.contains("Maximized=0"));
}

TEST(ConfigFilePath, ProgramFolderWhenWritable) {
    QTemporaryDir dir;
    EXPECT_EQ(ConfigFilePath(dir.path()), dir.filePath("config.ini"));
}

} // namespace
