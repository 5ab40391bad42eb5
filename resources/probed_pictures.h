// TProbedPictures: the album model's picture loader for albums made from many files at once
// (the quick wizard, folivo-cli make). The sizes of all pictures are read from their
// headers beforehand, on every core; the album then asks for them one by one.
//
// Threading: Probe() may run on any thread (the editor runs it on a worker while the
// user-interface thread keeps painting); PictureSize runs on the thread that owns the
// fallback loader.
#pragma once

#include "album/album_collaborators.h"

#include <QSize>
#include <QStringList>
#include <atomic>
#include <unordered_map>
#include <vector>

class QTextStream;

namespace folivo::resources {

class TProbedPictures : public album::IPictureLoader {
public:
    // fallback, when given (not owned), is asked for pictures whose header could not be
    // read: formats that only a full decode knows (decoder plug-ins) still get a page.
    explicit TProbedPictures(const QStringList& files, album::IPictureLoader* fallback = nullptr);

    // Reads every header on up to threads threads (0: one per core); done counts the files
    // read so far, for a progress display on another thread.
    void Probe(int threads = 0, std::atomic<int>* done = nullptr);

    // The probed size; else the fallback's answer; else throws std::runtime_error.
    QSize PictureSize(const QString& fileName) override;
    // How many pictures had a readable header.
    int Readable() const;
    // Why each unreadable picture was refused, one line each, after prefix.
    void ReportSkipped(QTextStream& err, const QString& prefix) const;

private:
    QStringList m_files;
    album::IPictureLoader* m_fallback;
    std::vector<QSize> m_sizes;
    std::vector<QString> m_errors;
    std::unordered_map<QString, qsizetype> m_index;
};

} // namespace folivo::resources
