/*
 * Reads the sizes of many pictures ahead of time in parallel, then answers size requests from the
 * stored results. The constructor gives each file a slot, Probe fills the slots, and the lookups
 * read them without a lock, so they must wait until Probe has returned.
 */
#include "resources/probed_pictures.h"

#include "resources/image_probe.h"
#include "resources/parallel_for.h"

#include <QTextStream>
#include <algorithm>
#include <stdexcept>

namespace folivo::resources {

namespace {
bool Usable(QSize size) {
    return size.isValid() && !size.isEmpty();
}
} // namespace

TProbedPictures::TProbedPictures(const QStringList& files, album::IPictureLoader* fallback)
    : m_files(files), m_fallback(fallback), m_sizes(files.size()), m_errors(files.size()) {
    // A name listed twice keeps its first index, since emplace does not replace an entry.
    for (qsizetype i = 0; i < files.size(); ++i)
        m_index.emplace(files[i], i);
}

void TProbedPictures::Probe(int threads, std::atomic<int>* done) {
    // Each task writes only its own slot i of vectors sized beforehand, so the tasks need no lock.
    ParallelFor(static_cast<std::size_t>(m_files.size()), threads, [&](std::size_t i) {
        m_sizes[i] = ReadImageSize(m_files[qsizetype(i)], &m_errors[i]);
        if (done != nullptr)
            ++*done;
    });
}

QSize TProbedPictures::PictureSize(const QString& fileName) {
    const auto it = m_index.find(fileName);
    if (it != m_index.end() && Usable(m_sizes[it->second]))
        return m_sizes[it->second];
    if (m_fallback != nullptr)
        return m_fallback->PictureSize(fileName);
    throw std::runtime_error("unreadable picture");
}

int TProbedPictures::Readable() const {
    return static_cast<int>(std::count_if(m_sizes.begin(), m_sizes.end(), Usable));
}

void TProbedPictures::ReportSkipped(QTextStream& err, const QString& prefix) const {
    for (const QString& error : m_errors)
        if (!error.isEmpty())
            err << prefix << error << '\n';
}

} // namespace folivo::resources
