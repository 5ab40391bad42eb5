/*
 * Keeps decoded pictures in memory so that pages can be drawn without decoding files again. Each
 * entry holds a master, possibly decoded smaller than the file's picture, and scaled copies made
 * ahead of need. GetImage serves a copy or scales the master; Prefetch lists the sizes the coming
 * pages need and starts a worker that hands them over one by one. The work itself runs on the
 * cache's own thread while the worker waits, so the entries need no lock. After each use the least
 * recently used data is dropped until the budget is met.
 */
#include "pages/image_cache.h"

#include "album/image_rd_item.h"
#include "album/rd_page.h"
#include "resources/image_error.h"
#include "resources/smooth_scale.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <limits>

namespace folivo::pages {

using folivo::album::TImageRdItem;
using folivo::album::TPrefetchPages;

// Modification time in milliseconds, or -1 for an empty name, a missing file or a directory. A
// file deleted after loading therefore no longer matches its stored stamp.
qint64 FileStamp(const QString& fileName) {
    const QFileInfo info(fileName);
    if (fileName.isEmpty() || !info.isFile()) {
        return -1;
    }
    return info.lastModified().toMSecsSinceEpoch();
}

QSize CappedPictureSize(QSize size) {
    const qint64 pixels = qint64(size.width()) * size.height();
    if (size.width() <= 0 || size.height() <= 0 || pixels <= kMaxPicturePixels) {
        return size;
    }
    // The square root spreads the reduction over both sides: at four times the limit the scale is
    // 0.5, so each side is halved and the shape is kept. Empty and negative sizes were returned
    // unchanged above.
    const double scale = std::sqrt(double(kMaxPicturePixels) / double(pixels));
    return QSize(std::max(1, int(size.width() * scale)), std::max(1, int(size.height() * scale)));
}

qint64 TCacheItem::Bytes() const {
    qint64 bytes = Master.sizeInBytes();
    for (const auto& sub : SubItems) {
        bytes += sub->Bitmap.sizeInBytes();
    }
    return bytes;
}

// Only an exact size matches, so callers must cap the size in the same way before asking. The
// pointer is valid until the copy is dropped.
const TSubCacheItem* TCacheItem::Find(int width, int height) const {
    for (const auto& sub : SubItems) {
        if (sub->Width == width && sub->Height == height) {
            return sub.get();
        }
    }
    return nullptr;
}

bool TCacheItem::Covers(int width, int height) const {
    if (Master.isNull()) {
        return false;
    }
    // A master at full size serves any request, even a larger one, since decoding again would add
    // no detail. A reduced one must reach both sides: 1000 x 750 from a 4000 x 3000 file covers
    // 800 x 600 but not 1200 x 900.
    if (Master.size() == FullSize) {
        return true;
    }
    return Master.width() >= width && Master.height() >= height;
}

TCacheThread::TCacheThread(TImageCache* cache, std::vector<TCacheInfo> requests, QObject* parent)
    : QThread(parent), m_cache(cache), m_requests(std::move(requests)) {}

void TCacheThread::run() {
    for (const TCacheInfo& request : m_requests) {
        if (m_stop.load()) {
            return;
        }
        // The blocking call runs HandleRequest on the thread the cache lives in and holds this
        // thread until it returns. That thread must therefore keep delivering events, also while
        // it waits for the worker to end.
        TImageCache* cache = m_cache;
        const TCacheThread* self = this;
        QMetaObject::invokeMethod(
            cache, [cache, request, self] { cache->HandleRequest(request, self); },
            Qt::BlockingQueuedConnection);
    }
}

TImageCache::TImageCache(QObject* parent) : QObject(parent) {}

TImageCache::~TImageCache() {
    // The worker calls back into this object, so it has to end before anything is torn down.
    StopWorker();
    m_items.clear();
}

TCacheItem* TImageCache::FindItem(const QString& fileName) const {
    for (const auto& item : m_items) {
        if (item->FileName.compare(fileName, Qt::CaseInsensitive) == 0) {
            return item.get();
        }
    }
    return nullptr;
}

// Destroys the entry with its copies; pointers to it are dead afterwards.
void TImageCache::RemoveItem(TCacheItem* item) {
    m_items.erase(std::remove_if(m_items.begin(), m_items.end(),
                                 [item](const auto& p) { return p.get() == item; }),
                  m_items.end());
}

void TImageCache::LoadItem(TCacheItem& item, int width, int height) {
    QImage master;
    QSize full;
    // Taken before decoding: if the file changes meanwhile, the stamp is the older one and the
    // next GetImage loads again.
    item.Stamp = FileStamp(item.FileName);
    m_loader.LoadFromFileForSize(item.FileName, QSize(std::max(width, 0), std::max(height, 0)),
                                 master, &full);
    ++m_decodes;
    if (master.isNull()) {
        folivo::resources::RaiseDamagedPicture(item.FileName, QStringLiteral("empty picture"));
    }
    // Replaced only after a successful decode, so a failure leaves the old pixels in place, though
    // the stamp has already changed.
    item.Master = std::move(master);
    item.FullSize = full.isValid() ? full : item.Master.size();
}

qint64 TImageCache::MemoryBytes() const {
    qint64 bytes = 0;
    for (const auto& item : m_items) {
        bytes += item->Bytes();
    }
    return bytes;
}

void TImageCache::Touch(TCacheItem& item, TSubCacheItem* sub) {
    // A counter instead of the time, so every use gets a distinct place in the order. The picture
    // and its copy share the value.
    item.LastUse = ++m_clock;
    if (sub != nullptr) {
        sub->LastUse = m_clock;
    }
}

void TImageCache::Trim(const TCacheItem* keep, const TSubCacheItem* keepSub) {
    // Counted once and then reduced by each drop, so every helper below must subtract exactly what
    // it frees.
    qint64 bytes = MemoryBytes();
    // Oldest first: the masters of other pictures that have a scaled copy (pages are drawn
    // from the copies; a master is only needed for a new size), then other pictures' scaled
    // copies, then other pictures whole, then the kept picture's other copies. The kept
    // picture and the copy being served stay.
    const auto dropOldestMaster = [&] {
        TCacheItem* victim = nullptr;
        for (const auto& item : m_items) {
            // Entries without copies are passed over, because losing the master would leave them
            // empty; dropOldestPicture deals with those. The victim keeps its FullSize, so
            // GetImageSize still answers.
            if (item.get() != keep && !item->Master.isNull() && !item->SubItems.empty() &&
                (victim == nullptr || item->LastUse < victim->LastUse)) {
                victim = item.get();
            }
        }
        if (victim == nullptr) {
            return false;
        }
        bytes -= victim->Master.sizeInBytes();
        victim->Master = QImage();
        return true;
    };
    const auto dropOldestCopy = [&](bool ofKept) {
        TCacheItem* owner = nullptr;
        std::size_t oldest = 0;
        for (const auto& item : m_items) {
            // With ofKept false this searches the other pictures, with true only the kept one.
            if ((item.get() == keep) != ofKept) {
                continue;
            }
            for (std::size_t i = 0; i < item->SubItems.size(); ++i) {
                const TSubCacheItem* sub = item->SubItems[i].get();
                if (sub != keepSub &&
                    (owner == nullptr || sub->LastUse < owner->SubItems[oldest]->LastUse)) {
                    owner = item.get();
                    oldest = i;
                }
            }
        }
        if (owner == nullptr) {
            return false;
        }
        bytes -= owner->SubItems[oldest]->Bitmap.sizeInBytes();
        owner->SubItems.erase(owner->SubItems.begin() + std::ptrdiff_t(oldest));
        return true;
    };
    const auto dropOldestPicture = [&] {
        TCacheItem* victim = nullptr;
        for (const auto& item : m_items) {
            if (item.get() != keep && (victim == nullptr || item->LastUse < victim->LastUse)) {
                victim = item.get();
            }
        }
        if (victim == nullptr) {
            return false;
        }
        bytes -= victim->Bytes();
        RemoveItem(victim);
        return true;
    };
    // Each round frees one thing and starts again at the cheapest kind. With a budget of 100, a
    // kept picture of 60 and another with a master of 30 and a copy of 20, dropping that master
    // gives 80 and ends the loop. If nothing more may go, the total stays above the budget.
    while (bytes > m_budget) {
        if (!dropOldestMaster() && !dropOldestCopy(false) && !dropOldestPicture() &&
            !dropOldestCopy(true)) {
            return;
        }
    }
}

QImage TImageCache::GetImage(const QString& fileName, int width, int height) {
    // Prefetch caps its sizes in the same way; without this an oversized request would miss its
    // prepared copy.
    const QSize capped = CappedPictureSize(QSize(width, height));
    width = capped.width();
    height = capped.height();
    TCacheItem* item = FindItem(fileName);
    if (item != nullptr) {
        const bool current = FileStamp(fileName) == item->Stamp;
        if (auto* sub = item->Find(width, height); current && sub) {
            Touch(*item, sub); // a prepared copy needs no master
            return sub->Bitmap;
        }
        if (!current) {
            // These were scaled from the file's earlier content and must not be served again.
            item->SubItems.clear();
            try {
                LoadItem(*item, width, height);
            } catch (...) {
                // LoadItem has already stored the new stamp, so an entry left here would pass as
                // current with the old pixels.
                RemoveItem(item);
                throw;
            }
        } else if (!item->Covers(width, height)) {
            // A larger size than the reduced master holds: decode again, larger. The scaled
            // copies stay valid; they come from the same file.
            try {
                // Also reached when Trim has dropped the master and the size asked for has no
                // copy.
                LoadItem(*item, width, height);
            } catch (...) {
                RemoveItem(item);
                throw;
            }
        }
    } else {
        // Loaded before it joins the list, so a failed decode leaves no entry behind.
        auto fresh = std::make_unique<TCacheItem>(this, fileName);
        LoadItem(*fresh, width, height);
        item = fresh.get();
        m_items.push_back(std::move(fresh));
    }
    auto* sub = item->Find(width, height);
    Touch(*item, sub);
    Trim(item, sub);
    if (sub != nullptr) {
        return sub->Bitmap;
    }
    // Trim has spared this entry, so its master is still there. The result goes to the caller
    // only; copies are added by HandleRequest.
    return folivo::resources::SmoothScale(item->Master, QSize(width, height));
}

QSize TImageCache::GetImageSize(const QString& fileName) const {
    const TCacheItem* item = FindItem(fileName);
    return item != nullptr ? item->FullSize : QSize(0, 0);
}

bool TImageCache::HasScaledCopy(const QString& fileName, int width, int height) const {
    const TCacheItem* item = FindItem(fileName);
    return item != nullptr && item->Find(width, height) != nullptr;
}

QSize TImageCache::MasterSize(const QString& fileName) const {
    const TCacheItem* item = FindItem(fileName);
    // QSize() is invalid and means not cached, while a cached picture whose master was dropped
    // gives 0 x 0.
    return item != nullptr ? item->Master.size() : QSize();
}

std::vector<TCacheInfo> TImageCache::Requests(const TPrefetchPages& pages, int pageWidth,
                                              int pageHeight) {
    std::vector<TCacheInfo> requests;
    constexpr qint64 kMax = std::numeric_limits<int>::max();
    for (folivo::album::TRdPage* page : pages) {
        if (page == nullptr) {
            continue;
        }
        for (int i = 0; i < page->ItemCount(); ++i) {
            const auto* image = dynamic_cast<const TImageRdItem*>(page->Items(i));
            if (image == nullptr) {
                continue;
            }
            // The size the item view will ask for; 64-bit, since a file may hold any value.
            const qint64 w = qint64(pageWidth) * image->Width / folivo::album::kPageUnits;
            const qint64 h = qint64(pageHeight) * image->Height / folivo::album::kPageUnits;
            // Clamped before the narrowing to int, then capped as in GetImage so that the prepared
            // size matches exactly.
            const QSize size = CappedPictureSize(
                QSize(int(std::clamp(w, -kMax, kMax)), int(std::clamp(h, -kMax, kMax))));
            requests.push_back({image->FileName(), size.width(), size.height()});
        }
    }
    return requests;
}

void TImageCache::Prefetch(const TPrefetchPages& pages, int pageWidth, int pageHeight) {
    std::vector<TCacheInfo> requests = Requests(pages, pageWidth, pageHeight);
    if (requests.empty()) {
        return; // nothing to prepare: keep the cache and the running worker
    }
    // Runs backwards so that erasing does not shift the entries still to be visited.
    for (int i = Count() - 1; i >= 0; --i) {
        const QString& name = m_items[i]->FileName;
        const bool wanted = std::any_of(requests.begin(), requests.end(), [&](const auto& r) {
            return r.FileName.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (!wanted) {
            m_items.erase(m_items.begin() + i);
        }
    }
    // The old worker must have ended before m_worker is overwritten, so at most one exists.
    StopWorker();
    m_worker = new TCacheThread(this, std::move(requests), this);
    m_worker->start(QThread::LowPriority);
}

void TImageCache::HandleRequest(const TCacheInfo& request, const TCacheThread* worker) {
    // The pointer is compared first, so only the current worker is ever dereferenced.
    if (worker != m_worker || worker->Stopping()) {
        return; // a worker being stopped: release it without work
    }
    const int w = request.Width;
    const int h = request.Height;
    try {
        TCacheItem* item = FindItem(request.FileName);
        if (item == nullptr) {
            auto fresh = std::make_unique<TCacheItem>(this, request.FileName);
            LoadItem(*fresh, w, h);
            item = fresh.get();
            m_items.push_back(std::move(fresh));
        } else if (item->Find(w, h) == nullptr && !item->Covers(w, h)) {
            LoadItem(*item, w, h);
        }
        auto* sub = item->Find(w, h);
        // A request without a positive size still loads the master but gets no copy.
        if (w > 0 && h > 0 && sub == nullptr) {
            item->SubItems.push_back(std::make_unique<TSubCacheItem>(
                item, w, h, folivo::resources::SmoothScale(item->Master, QSize(w, h))));
            sub = item->SubItems.back().get();
        }
        Touch(*item, sub);
        Trim(item, sub);
    } catch (const std::exception&) {
        // A picture that cannot be prepared is the view's business: it shows its placeholder.
        if (TCacheItem* item = FindItem(request.FileName);
            item != nullptr && item->Master.isNull()) {
            // Reached when the master had been dropped and could not be decoded again; the
            // remaining copies go with the entry.
            RemoveItem(item);
        }
    }
}

void TImageCache::WaitForWorker() {
    if (m_worker == nullptr) {
        return;
    }
    // A plain wait would deadlock: the worker waits for this thread to run its request. Short
    // waits alternate with delivering those calls, so the remaining pictures are prepared in here.
    while (!m_worker->wait(QDeadlineTimer(5))) {
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
}

void TImageCache::StopWorker() {
    if (m_worker == nullptr) {
        return;
    }
    m_worker->Stop();
    // The worker may be blocked in a hand-over to this thread: keep delivering hand-overs
    // (which return at once for a stopping worker) until it has ended.
    while (!m_worker->wait(QDeadlineTimer(5))) {
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
    // Deleted only after wait has reported the end, since destroying a running QThread is fatal.
    delete m_worker;
    m_worker = nullptr;
}

void TImageCache::Clear() {
    // Comes first, so that no pending request can fill the list again after it is emptied.
    StopWorker();
    m_items.clear();
}

} // namespace folivo::pages
