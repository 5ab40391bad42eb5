#include "album/album_file.h"
#include "album/album_manager.h"
#include "album/album_types.h"
#include "album/image_rd_item.h"
#include "album/safe_file.h"
#include "album/text_rd_item.h"
#include "leafdb/failing_file.h"
#include "leafdb/leaf_database.h"
#include "leafdb/leaf_table.h"
#include "leafdb/memory_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

namespace folivo::album {
namespace {

using folivo::leafdb::TCrashPlan;
using folivo::leafdb::TFailingFile;
using folivo::leafdb::TLeafDatabase;
using folivo::leafdb::TLeafFile;
using folivo::leafdb::TLeafTable;
using folivo::leafdb::TMemoryStream;

// A disk that loses power, as real file systems do:
// - a file's bytes reach it only through the file's sync (TFailingFile with a crash plan):
//   what was written and not synced is lost;
// - a rename may reach it before the renamed file's data and before the folder's sync (the
//   file system commits its journal when it likes), or not at all until that sync. With
//   RenamesLand each rename is on the disk at once, so a file renamed before its sync shows
//   under the new name with only the bytes synced so far; without, renames (and creations)
//   wait for the folder's sync.
// Writes, syncs, renames and folder syncs are the steps of the crash plan.
class TFakeDisk final : public TSaveFileSystem {
public:
    TCrashPlan Plan;
    bool RenamesLand = false;
    int ModeCopies = 0;

    // A file that is on the disk for good.
    void Put(const QString& path, const std::vector<uint8_t>& bytes) {
        auto stream = NewStream(path);
        stream->Bytes() = bytes;
        m_entries[path] = m_durable[path] = stream;
    }
    // After the crash: the bytes of a file as the folder's durable entry finds them.
    std::optional<std::vector<uint8_t>> Durable(const QString& path) const {
        const auto it = m_durable.find(path);
        if (it == m_durable.end()) {
            return std::nullopt;
        }
        return it->second->Bytes();
    }

    std::unique_ptr<TLeafFile> CreateExclusive(const QString& path) override {
        if (Plan.crashed) {
            throw AlbumManagerException(QStringLiteral("crashed"));
        }
        if (m_entries.count(path) != 0) {
            return nullptr;
        }
        auto stream = NewStream(path);
        m_entries[path] = stream;
        auto file = std::make_unique<TFailingFile>(*stream);
        file->SetCrashPlan(Plan);
        return file;
    }
    void CopyMode(TLeafFile& file, const QString&) override {
        EXPECT_EQ(file.Size(), 0) << "the mode comes before any content";
        ++ModeCopies;
    }
    void Rename(const QString& from, const QString& to) override {
        Plan.Step(from.toStdString());
        m_entries[to] = m_entries.at(from);
        m_entries.erase(from);
        if (RenamesLand) {
            m_durable[to] = m_entries[to];
            m_durable.erase(from);
        }
    }
    void SyncFolder(const QString&) override {
        Plan.Step("folder");
        m_durable = m_entries;
    }
    void Remove(const QString& path) noexcept override {
        if (!Plan.crashed) {
            m_entries.erase(path);
        }
    }

private:
    std::shared_ptr<TMemoryStream> NewStream(const QString& path) {
        m_streams.push_back(std::make_shared<TMemoryStream>(path.toStdString()));
        return m_streams.back();
    }

    std::vector<std::shared_ptr<TMemoryStream>> m_streams; // every file ever made
    std::map<QString, std::shared_ptr<TMemoryStream>> m_entries;
    std::map<QString, std::shared_ptr<TMemoryStream>> m_durable;
};

// Every row of the album's tables as text, after checking that the album opens; the error
// when it does not.
std::string Dump(const std::vector<uint8_t>& bytes) try {
    TMemoryStream stream;
    stream.Bytes() = bytes;
    TLeafDatabase db;
    db.SetMediumType(folivo::leafdb::TLeafDBMediumType::mtMemory);
    db.SetDatabaseName(folivo::leafdb::MemoryDatabaseName(stream));
    db.SetKeepConnection(true);
    db.Open();
    TAlbumManager album;
    album.LoadFromDatabase(db);
    std::string out;
    for (const char* table : {kInfoTable, kPageTable, kItemTable}) {
        TLeafTable t;
        OpenTableOf(t, db, table);
        for (t.First(); !t.Eof(); t.Next()) {
            for (const auto& def : db.TableStore(table)->FieldDefs()) {
                out += t.FieldByName(def.name).AsString() + "|";
            }
            out += "\n";
        }
    }
    return out;
} catch (const std::exception& e) {
    return std::string("does not open (") + std::to_string(bytes.size()) + " bytes): " + e.what();
}

void FillAlbum(TAlbumManager& album, int extraPages, const QString& caption) {
    album.NewAlbum();
    for (int i = 0; i < extraPages; ++i) {
        album.InsertPage(1);
    }
    for (int i = 1; i + 1 < album.PageCount(); ++i) {
        TRdPage* page = album.Pages(i);
        page->Name = caption + QString::number(i);
        page->AddImageFile(QStringLiteral("/pictures/p%1.jpg").arg(i), 800, 600,
                           QStringLiteral("<$N>"));
        page->AddNote(caption + QStringLiteral(" on page ") + QString::number(i), 100, 200, 3000,
                      900, QStringLiteral("<$N>"), 255);
    }
}

void Save(TAlbumManager& album, const QString& path, TSaveFileSystem& disk) {
    SaveAlbumFile(
        path, [&](TLeafDatabase& db) { album.SaveToDatabase(db); }, disk);
}

// For every step of a save over an older album, a crash there leaves the old album or the
// new one on the disk, whole; each crash is tried with renames that reach the disk at once
// and with renames that wait for the folder's sync. Both albums are seen: the old one when
// the crash comes before the rename (or the rename did not land), the new one when the
// rename landed. A save that renamed the new file before syncing it would leave an empty
// file under the album's name.
TEST(SafeFileTest, ACrashAtAnyStepOfASaveLeavesTheOldAlbumOrTheNewOne) {
    const QString path = QStringLiteral("/albums/trip.fvl");
    TAlbumManager older, newer;
    FillAlbum(older, 2, QStringLiteral("Old"));
    FillAlbum(newer, 4, QStringLiteral("New"));

    TFakeDisk first;
    Save(older, path, first);
    const std::vector<uint8_t> oldBytes = *first.Durable(path);
    const std::string oldDump = Dump(oldBytes);

    TFakeDisk whole;
    whole.Put(path, oldBytes);
    Save(newer, path, whole);
    const int steps = whole.Plan.steps;
    const std::string newDump = Dump(*whole.Durable(path));
    ASSERT_NE(oldDump, newDump);
    EXPECT_EQ(whole.ModeCopies, 1);

    int sawOld = 0, sawNew = 0;
    for (const bool renamesLand : {false, true}) {
        for (int k = 0; k < steps; ++k) {
            SCOPED_TRACE("crash at step " + std::to_string(k) + " of " + std::to_string(steps) +
                         (renamesLand ? ", renames land at once" : ", renames wait"));
            TFakeDisk disk;
            disk.RenamesLand = renamesLand;
            disk.Put(path, oldBytes);
            disk.Plan.crashAt = k;
            EXPECT_ANY_THROW(Save(newer, path, disk));
            const std::optional<std::vector<uint8_t>> after = disk.Durable(path);
            ASSERT_TRUE(after.has_value());
            const std::string dump = Dump(*after);
            EXPECT_TRUE(dump == oldDump || dump == newDump) << dump;
            sawOld += dump == oldDump;
            sawNew += dump == newDump;
        }
    }
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
}

class SafeFileOnDiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_umask = ::umask(027);
    }
    void TearDown() override { ::umask(m_umask); }

    static mode_t Mode(const QString& path) {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
        return st.st_mode & 07777;
    }

    QTemporaryDir m_dir;
    mode_t m_umask = 022;
};

// The temporary file is exclusive and the owner's alone; it takes the old file's mode (or a
// new file's) before anything is written, and the rename brings it into place.
TEST_F(SafeFileOnDiskTest, TheTemporaryFileHasTheFinalModeBeforeItsContent) {
    const QString target = m_dir.filePath(QStringLiteral("album.fvl"));
    {
        TSafeFileReplace fresh(target);
        EXPECT_EQ(Mode(fresh.TempPath()), mode_t(0640)); // 0666 less the umask
        EXPECT_EQ(QFileInfo(fresh.TempPath()).size(), 0);
        const char text[] = "first";
        fresh.TempFile().WriteAt(0, text, 5);
        fresh.Commit();
    }
    ::chmod(QFile::encodeName(target).constData(), 0604);
    {
        TSafeFileReplace replace(target);
        EXPECT_EQ(Mode(replace.TempPath()), mode_t(0604));
        EXPECT_EQ(QFileInfo(replace.TempPath()).size(), 0);
    } // not committed: the old file stays, the temporary file goes
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList({"album.fvl"}));
    QFile in(target);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), QByteArray("first"));

    // Created exclusively, for the owner only.
    ::umask(0);
    const std::string name = m_dir.filePath(QStringLiteral("new")).toStdString();
    EXPECT_NE(folivo::leafdb::TDiskFile::CreateExclusive(name), nullptr);
    EXPECT_EQ(Mode(QString::fromStdString(name)), mode_t(0600));
    EXPECT_EQ(folivo::leafdb::TDiskFile::CreateExclusive(name), nullptr);
    EXPECT_EQ(folivo::leafdb::TDiskFile::CreateExclusive(target.toStdString()), nullptr);
}

} // namespace
} // namespace folivo::album
