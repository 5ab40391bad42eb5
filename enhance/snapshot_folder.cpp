#include "enhance/snapshot_folder.h"

#include "enhance/undo_manager.h"
#include "lang/xlm_system.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace folivo::enhance {

namespace {

const QString kSection = QStringLiteral("TUndoManager");
const QString kFolderPrefix = QStringLiteral("pixmend-");
const QString kLockName = QStringLiteral("run.lock");
const QString kSnapshotPattern = QStringLiteral("~Undo*.tmp");

// QTemporaryDir's names: the prefix and six random letters or digits.
bool IsSnapshotFolderName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^pixmend-[A-Za-z0-9]{6}$"));
    return pattern.match(name).hasMatch();
}

bool OwnedByUs(const QFileInfo& info) {
#ifdef Q_OS_UNIX
    return info.ownerId() == uint(geteuid());
#else
    Q_UNUSED(info);
    return true;
#endif
}

// Deletes our files in folder and the folder itself; anything else keeps the folder.
void RemoveSnapshotFiles(const QString& folder) {
    QDir dir(folder);
    for (const QString& name : dir.entryList({kSnapshotPattern}, QDir::Files | QDir::Hidden))
        dir.remove(name);
    dir.remove(kLockName);
    QDir().rmdir(folder);
}

QString TempsFolder(const QString& programFolder) {
    const QString base =
        programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder;
    return QDir(base).filePath(QStringLiteral("temps"));
}

} // namespace

// temps/ of the program folder where it exists and takes files (a build folder or a copied
// program folder), otherwise the user's temporary folder: an installed copy has no temps/,
// so nothing is written beside the programs, even by a user who could.
TSnapshotFolder::TSnapshotFolder(const QString& programFolder) {
    const QString temps = TempsFolder(programFolder);
    const QString userTemps = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    RemoveLeftovers(temps);
    RemoveLeftovers(userTemps);
    if ((QFileInfo(temps).isDir() && TryMake(temps)) || TryMake(userTemps))
        return;
    throw StreamException(
        lang::XlmFormat(kSection, QStringLiteral("NoSnapshotFolder"),
                        QStringLiteral("Can not create a folder for undo in [%s]!"), {userTemps}));
}

TSnapshotFolder::~TSnapshotFolder() {
    m_lock->unlock();
    RemoveSnapshotFiles(m_path);
}

bool TSnapshotFolder::TryMake(const QString& root) {
    QDir().mkpath(root); // the user's temporary folder may not exist yet
    QTemporaryDir folder(QDir(root).filePath(kFolderPrefix + QStringLiteral("XXXXXX")));
    if (!folder.isValid())
        return false;
    auto lock = std::make_unique<QLockFile>(folder.filePath(kLockName));
    lock->setStaleLockTime(0); // stale only when its process is gone, never by age
    if (!lock->tryLock(0))
        return false; // the folder goes with `folder`
    folder.setAutoRemove(false);
    m_path = folder.path();
    m_lock = std::move(lock);
    return true;
}

QString TSnapshotFolder::NewFile() const {
    QTemporaryFile file(QDir(m_path).filePath(QStringLiteral("~UndoXXXXXX.tmp")));
    file.setAutoRemove(false);
    if (!file.open())
        throw StreamException(
            lang::XlmFormat(kSection, QStringLiteral("NoSnapshotFile"),
                            QStringLiteral("Can not create the undo file in [%s]: %s"),
                            {m_path, file.errorString()}));
    return file.fileName();
}

void TSnapshotFolder::RemoveLeftovers(const QString& root) {
    const QFileInfoList folders = QDir(root).entryInfoList({kFolderPrefix + QLatin1Char('*')},
                                                           QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : folders) {
        if (info.isSymLink() || !IsSnapshotFolderName(info.fileName()) || !OwnedByUs(info))
            continue;
        // A folder without its lock may be one another window is making right now.
        const QString lockPath = QDir(info.filePath()).filePath(kLockName);
        if (!QFileInfo::exists(lockPath))
            continue;
        QLockFile lock(lockPath);
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0))
            continue; // its window is still open
        lock.unlock();
        RemoveSnapshotFiles(info.filePath());
    }
}

} // namespace folivo::enhance
