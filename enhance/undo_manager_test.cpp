/*
 * Tests the undo list through its public calls, mostly with real snapshot files in a throwaway
 * program folder. The fixture makes temps/ in that folder, so a manager built on it keeps its
 * snapshots there; two tests remove temps/ or use another folder to reach the fallback in the
 * temporary folder. Add returns before its snapshot is made, so a test that opens or damages a
 * snapshot file itself calls WaitForWrites first. Tests that read through LoadBitmap need no such
 * call, because loading waits by itself.
 */
#include "enhance/pixel_access.h"
#include "enhance/undo_manager.h"
#include "enhance/window_test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <zlib.h>

namespace folivo::enhance {
namespace {

// The format has to be the 24-bit one LoadBitmap returns, since comparing two QImages also
// compares their formats.
QImage Filled(int width, int height, QRgb colour) {
    QImage picture(width, height, QImage::Format_BGR888);
    picture.fill(colour);
    return picture;
}

QStringList SnapshotFiles(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("~Undo*.tmp")}, QDir::Files);
}

// The user's temporary folder is folder while this lives.
class TUserTemps {
public:
    // The variable belongs to the whole process, so anything that asks for the temporary folder
    // during this object's life gets the new one.
    explicit TUserTemps(const QString& folder) : m_old(qgetenv("TMPDIR")) {
        qputenv("TMPDIR", QFile::encodeName(folder));
    }
    ~TUserTemps() {
        // A null array means that TMPDIR was not set at all. It is then removed again, because
        // setting it to an empty value would not restore the old state.
        if (m_old.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_old);
    }

private:
    QByteArray m_old;
};

class UndoTest : public testing::Test {
protected:
    UndoTest() { QDir(m_program.path()).mkdir(QStringLiteral("temps")); }
    QTemporaryDir m_program; // a program folder as the build lays it out: snapshots go to temps/
};

TEST_F(UndoTest, SnapshotIsALengthAndAZlibStreamOfTheBitmapFile) {
    TBitmapUndoManager undo(m_program.path());
    // An odd width on purpose: 33 pixels of 3 bytes make 99, which a bitmap file pads to 100, so
    // the comparison of pictures at the end also covers row padding.
    const QImage picture = Filled(33, 7, qRgb(200, 10, 90));
    undo.Add(QStringLiteral("Original"), picture);
    undo.WaitForWrites();
    EXPECT_TRUE(undo.FolderPath().startsWith(m_program.filePath("temps/pixmend-")));

    QFile file(undo.Info(0).FileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QByteArray expected = EncodeBitmapFile(picture);
    ASSERT_GT(bytes.size(), 8);
    EXPECT_EQ(qFromLittleEndian<qint64>(bytes.constData()), expected.size());
    QByteArray inflated(expected.size(), '\0');
    // Goes in as the room available and comes back as the length written. A stream that holds more
    // than the stated length makes uncompress fail instead of overrunning the array.
    uLongf size = uLongf(inflated.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(inflated.data()), &size,
                         reinterpret_cast<const Bytef*>(bytes.constData() + 8),
                         uLong(bytes.size() - 8)),
              Z_OK);
    EXPECT_EQ(inflated, expected);
    EXPECT_EQ(undo.LoadBitmap(0), picture);
}

TEST_F(UndoTest, NamesAndANewEntryAfterUndoDropsTheLaterOnes) {
    TBitmapUndoManager undo(m_program.path());
    // An empty list has the current index -1, which is outside the entries.
    EXPECT_EQ(undo.UndoName(), "Unknown");
    EXPECT_FALSE(undo.CanUndo());
    undo.Add(QStringLiteral("Original"), Filled(4, 4, qRgb(1, 1, 1)));
    undo.Add(QStringLiteral("Flip"), Filled(4, 4, qRgb(2, 2, 2)));
    undo.Add(QStringLiteral("Rotate"), Filled(4, 4, qRgb(3, 3, 3)));
    EXPECT_TRUE(undo.CanUndo());
    EXPECT_FALSE(undo.CanRedo());
    EXPECT_EQ(undo.UndoName(), "Rotate");
    EXPECT_EQ(undo.RedoName(), "Unknown");

    // Moving the index deletes nothing: all three entries are still there, and the next Add is
    // what drops those after index 0.
    undo.SetCurrent(0); // back to "Original"
    EXPECT_EQ(undo.RedoName(), "Flip");
    // Taken before Add, because the entry that knows this name is gone afterwards.
    const QString dropped = undo.Info(2).FileName;
    undo.Add(QStringLiteral("Resize"), Filled(4, 4, qRgb(4, 4, 4)));
    // "Original" at 0 stays, "Flip" and "Rotate" go, and "Resize" takes index 1, which makes two
    // entries.
    EXPECT_EQ(undo.Count(), 2);
    EXPECT_EQ(undo.Current(), 1);
    EXPECT_FALSE(undo.CanRedo());
    EXPECT_FALSE(QFile::exists(dropped));
    EXPECT_EQ(SnapshotFiles(undo.FolderPath()).size(), 2);
    EXPECT_EQ(undo.LoadBitmap(1).pixel(0, 0), qRgb(4, 4, 4));

    const QString folder = undo.FolderPath();
    undo.Clear();
    EXPECT_EQ(undo.Count(), 0);
    EXPECT_FALSE(undo.CanUndo());
    EXPECT_TRUE(SnapshotFiles(folder).isEmpty());
}

TEST_F(UndoTest, EveryManagerHasItsOwnFolderAndRemovesItWhenDone) {
    QString first;
    {
        // Both managers live at the same time in this inner block; leaving it runs their
        // destructors, whose effect on the disk is checked after it.
        TBitmapUndoManager one(m_program.path());
        TBitmapUndoManager two(m_program.path());
        one.Add(QStringLiteral("Original"), Filled(2, 2, 0));
        two.Add(QStringLiteral("Original"), Filled(2, 2, 0));
        EXPECT_NE(one.FolderPath(), two.FolderPath());
        EXPECT_NE(one.Info(0).FileName, two.Info(0).FileName);
        first = one.FolderPath();
    }
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_TRUE(QDir(m_program.filePath("temps")).isEmpty());
}

TEST_F(UndoTest, FallsBackToAPrivateFolderWhenTempsCannotBeMade) {
    // A file where temps/ should be: nothing can be made in it, even by root.
    QDir(m_program.path()).rmdir(QStringLiteral("temps"));
    QFile blocker(m_program.filePath("temps"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TBitmapUndoManager one(m_program.path());
    TBitmapUndoManager two(m_program.path());
    EXPECT_TRUE(one.FolderPath().startsWith(QDir::tempPath() + "/pixmend-"));
    EXPECT_NE(one.FolderPath(), two.FolderPath());
    // The group and other bits for reading and writing must all be clear, since the fallback lies
    // in a folder that other users may share.
    EXPECT_EQ(QFileInfo(one.FolderPath()).permissions() &
                  (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
              0);
    one.Add(QStringLiteral("Original"), Filled(3, 3, qRgb(9, 9, 9)));
    EXPECT_EQ(one.LoadBitmap(0).pixel(1, 1), qRgb(9, 9, 9));
}

// A picture of a protected album: the snapshots stay in memory. Nothing is made in temps/ or
// in the user's temporary folder, and undo and redo still give back the exact pixels.
TEST_F(UndoTest, InMemoryNothingIsWrittenAndEveryStateComesBackExactly) {
    QTemporaryDir userTemps;
    // Declared after userTemps and so destroyed before it: TMPDIR is restored before the folder it
    // points to is deleted.
    TUserTemps redirect(userTemps.path());
    // The first two states swap width and height, so an entry loaded from the wrong index also
    // differs in size.
    const QList<QImage> states = {fixtures::Pattern(61, 37), fixtures::Pattern(37, 61).mirrored(),
                                  Filled(61, 37, qRgb(1, 2, 3))};
    {
        TBitmapUndoManager undo(m_program.path(), TUndoStorage::usMemory);
        undo.Add(QStringLiteral("Original"), states[0]);
        undo.Add(QStringLiteral("Rotate"), states[1]);
        // Has no place in states: it is dropped two steps later, which keeps entry i equal to
        // states[i].
        undo.Add(QStringLiteral("Fill"), Filled(8, 8, 0));
        undo.SetCurrent(1); // undone once, then a new step drops "Fill"
        undo.Add(QStringLiteral("Flip"), states[2]);
        undo.WaitForWrites();
        EXPECT_EQ(undo.Storage(), TUndoStorage::usMemory);
        EXPECT_TRUE(undo.FolderPath().isEmpty()) << undo.FolderPath().toStdString();
        ASSERT_EQ(undo.Count(), 3);
        // Visits each of the three entries twice, going forwards and backwards, so a load that
        // used up or changed its snapshot would show the second time.
        for (int i : {0, 2, 1, 0, 1, 2}) { // undo and redo in any order
            EXPECT_TRUE(undo.Info(i).FileName.isEmpty()) << undo.Info(i).FileName.toStdString();
            EXPECT_EQ(undo.LoadBitmap(i), states[i]) << i;
        }
        EXPECT_EQ(undo.UndoName(), "Flip");
        EXPECT_TRUE(QDir(m_program.filePath("temps")).isEmpty());
        EXPECT_TRUE(QDir(userTemps.path()).isEmpty());
    }
}

TEST_F(UndoTest, SnapshotsInMemoryHaveTheFileLayout) {
    const QByteArray bytes = EncodeBitmapFile(fixtures::Pattern(40, 30));
    const QByteArray snapshot = CompressSnapshot(bytes);
    EXPECT_LT(snapshot.size(), bytes.size()); // compressed
    QFile file(m_program.filePath("temps/copy.tmp"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(snapshot);
    file.close();
    EXPECT_EQ(ReadSnapshot(file.fileName()), bytes);
    EXPECT_EQ(ExpandSnapshot(snapshot, "Flip"), bytes);
    try {
        // Half of the snapshot still has the 8-byte length in front, so the damage to be noticed
        // is the cut zlib stream.
        ExpandSnapshot(snapshot.left(snapshot.size() / 2), "Flip");
        ADD_FAILURE() << "no error";
    } catch (const StreamException& error) {
        EXPECT_EQ(error.Message(), "The undo file \"Flip\" is damaged.");
    }
}

TEST_F(UndoTest, AnInstalledCopyWithoutTempsWritesNothingBesideThePrograms) {
    QTemporaryDir installed;
    TBitmapUndoManager undo(installed.path());
    EXPECT_TRUE(undo.FolderPath().startsWith(QDir::tempPath() + "/pixmend-"));
    EXPECT_FALSE(QFileInfo::exists(installed.filePath("temps")));
}

// The lock a run leaves when it crashes: its process is gone.
void WriteDeadLock(const QString& folder) {
    QProcess child;
    child.start(QStringLiteral("true"));
    ASSERT_TRUE(child.waitForStarted());
    // Has to be read while QProcess still counts the child as running, because it returns 0 once
    // the child has finished.
    const qint64 pid = child.processId();
    // Waiting also collects the finished child; until then its process number would still exist
    // and the lock would not look dead.
    child.waitForFinished();
    QFile lock(QDir(folder).filePath("run.lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    // Three lines: process number, program name and host name. The host matters because a process
    // number says something only on its own machine.
    lock.write(QStringLiteral("%1\nenhance_test\n%2\n")
                   .arg(pid)
                   .arg(QSysInfo::machineHostName())
                   .toUtf8());
}

TEST_F(UndoTest, LeftoversOfACrashedRunAreRemovedAndNothingElse) {
    QDir temps(m_program.filePath("temps"));
    ASSERT_TRUE(temps.mkpath("."));
    const struct {
        const char* Folder;
        bool DeadLock;
        bool Removed;
    } cases[] = {
        {"pixmend-Ab12Cd", true, true},    // a crashed run
        {"pixmend-NoLock", false, false},  // being made, or not ours to judge
        {"pixmend-toolong1", true, false}, // not a name we make
        {"other-Ab12Cd", true, false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(temps.mkdir(c.Folder));
        // The temporary QFile creates an empty file and closes it at the end of the statement,
        // which is enough because the sweep is judged by names and locks here.
        QFile(temps.filePath(QString(c.Folder) + "/~Undo12ab.tmp")).open(QIODevice::WriteOnly);
        if (c.DeadLock)
            WriteDeadLock(temps.filePath(c.Folder));
    }
    // A folder with a user's own file beside the snapshots loses only the snapshots.
    ASSERT_TRUE(temps.mkdir("pixmend-Keep01"));
    QFile(temps.filePath("pixmend-Keep01/notes.txt")).open(QIODevice::WriteOnly);
    WriteDeadLock(temps.filePath("pixmend-Keep01"));

    // Built only now, after the leftovers are in place, because the constructor does the sweep
    // that is tested.
    TBitmapUndoManager live(m_program.path());      // cleans up when it starts
    TSnapshotFolder::RemoveLeftovers(temps.path()); // and a live folder survives a sweep
    EXPECT_TRUE(QFileInfo::exists(live.FolderPath()));
    for (const auto& c : cases)
        EXPECT_EQ(QFileInfo::exists(temps.filePath(c.Folder)), !c.Removed) << c.Folder;
    EXPECT_TRUE(QFileInfo::exists(temps.filePath("pixmend-Keep01/notes.txt")));
    EXPECT_FALSE(QFileInfo::exists(temps.filePath("pixmend-Keep01/~Undo12ab.tmp")));
}

TEST_F(UndoTest, MissingOrDamagedSnapshotsRaise) {
    TBitmapUndoManager undo(m_program.path());
    undo.Add(QStringLiteral("Original"), Filled(40, 40, qRgb(5, 6, 7)));
    undo.Add(QStringLiteral("Flip"), Filled(40, 40, qRgb(8, 9, 10)));
    undo.WaitForWrites();
    const QString damaged = undo.Info(1).FileName;
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Entry 1 keeps its file but loses the second half of it, whereas entry 0 loses its file
    // altogether further down; the two must fail as the same exception type.
    file.resize(file.size() / 2);
    file.close();
    EXPECT_THROW(undo.LoadBitmap(1), StreamException);
    ASSERT_TRUE(QFile::remove(undo.Info(0).FileName));
    try {
        undo.LoadBitmap(0);
        ADD_FAILURE() << "no error";
    } catch (const StreamException& error) {
        EXPECT_TRUE(error.Message().startsWith("Cannot open file \"" + undo.Info(0).FileName))
            << error.Message().toStdString();
    }
    // A length no picture can have is refused before anything is allocated.
    QFile huge(damaged);
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // In little-endian order these bytes are 0x7fffffffffffffff, the largest signed 64-bit number.
    // Opening with WriteOnly emptied the file, so the length stands alone with no stream behind
    // it.
    huge.write(QByteArray("\xff\xff\xff\xff\xff\xff\xff\x7f", 8));
    huge.close();
    EXPECT_THROW(undo.Load(1), StreamException);
}

} // namespace
} // namespace folivo::enhance
