// The image cache of one album: per picture file a decoded master picture and any number of
// copies scaled to exact sizes, so that turning pages finds its pictures ready.
//
// Keys: file names compared ignoring case; scaled copies by exact (width, height).
// A JPEG master is decoded at the smallest DCT scale (1/1, 1/2, 1/4, 1/8) that still covers
// every size asked for so far; a larger request decodes it again larger. GetImageSize still
// answers the picture's true size.
//
// Threading: every method runs on the user-interface thread, and so does every decode and
// every scaling. Prefetch starts one worker thread (TCacheThread) that only paces the work:
// it hands the requests one at a time to the user-interface thread by a blocking queued call
// and waits for each. Stopping the worker (a new Prefetch, Clear of the worker, destruction)
// sets its stop flag and, while waiting for it to end, keeps delivering the hand-over the
// worker may be blocked in, so the two threads never wait on each other.
//
// Memory: the cache holds at most Budget() bytes of pictures (masters and scaled copies).
// Past it, the masters of pictures that have a scaled copy go first (a prepared copy is
// served without its master), then the scaled copies used longest ago, then whole pictures
// used longest ago; the picture just asked for stays. No picture is made larger than
// kMaxPicturePixels: a view larger than that (an absurd item size) gets a smaller picture of the
// same shape, drawn stretched.
//
// Ownership: the album manager owns the cache; the cache owns its items, its loader and the
// worker. Not copyable.
#pragma once

#include "album/album_collaborators.h"
#include "resources/image_loader.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThread>
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

namespace folivo::pages {

class TImageCache;
class TCacheItem;

// The most pixels one prepared picture may have: 32 million, 128 MB at 32 bits a pixel,
// more than a full page printed at 600 dpi needs.
inline constexpr qint64 kMaxPicturePixels = qint64(1) << 25;

// size, shrunk keeping its shape when it has more than kMaxPicturePixels; sizes that are
// empty or fit are returned unchanged.
QSize CappedPictureSize(QSize size);

// One picture at one exact size.
class TSubCacheItem {
public:
    TSubCacheItem(TCacheItem* owner, int width, int height, QImage bitmap)
        : Owner(owner), Width(width), Height(height), Bitmap(std::move(bitmap)) {}
    TCacheItem* Owner; // not owned
    int Width;
    int Height;
    QImage Bitmap;
    quint64 LastUse = 0;
};

// One picture file: its master picture and its scaled copies.
class TCacheItem {
public:
    TCacheItem(TImageCache* cache, QString fileName)
        : Cache(cache), FileName(std::move(fileName)) {}

    const TSubCacheItem* Find(int width, int height) const;
    TSubCacheItem* Find(int width, int height) {
        return const_cast<TSubCacheItem*>(std::as_const(*this).Find(width, height));
    }
    // True when the master picture is the full-size decode or covers width x height.
    bool Covers(int width, int height) const;

    TImageCache* Cache; // not owned
    QString FileName;
    qint64 Stamp = -1; // modification time in ms; -1 for a name that is not a file
    QImage Master;     // full size, or a DCT-reduced decode that covers the sizes asked for;
                       // null when dropped to stay within the budget
    QSize FullSize;    // the picture's true size
    std::vector<std::unique_ptr<TSubCacheItem>> SubItems;
    quint64 LastUse = 0;
    // Bytes held by the master and the scaled copies.
    qint64 Bytes() const;
};

// One preparation request.
struct TCacheInfo {
    QString FileName;
    int Width = 0;
    int Height = 0;
};

// Paces the preparation: hands each request to the user-interface thread and waits for it.
class TCacheThread : public QThread {
    Q_OBJECT
public:
    TCacheThread(TImageCache* cache, std::vector<TCacheInfo> requests, QObject* parent);
    // Sets the stop flag; the worker ends before its next request.
    void Stop() { m_stop.store(true); }
    bool Stopping() const { return m_stop.load(); }

protected:
    void run() override;

private:
    TImageCache* m_cache;
    std::vector<TCacheInfo> m_requests;
    std::atomic<bool> m_stop{false};
};

class TImageCache : public QObject, public folivo::album::IImageCache {
    Q_OBJECT
public:
    // parent may be nullptr: the album manager owns the cache through IImageCache.
    explicit TImageCache(QObject* parent = nullptr);
    // Stops and waits for a running worker, then frees the items.
    ~TImageCache() override;

    QImage GetImage(const QString& fileName, int width, int height) override;
    QSize GetImageSize(const QString& fileName) const override;
    void Prefetch(const folivo::album::TPrefetchPages& pages, int pageWidth,
                  int pageHeight) override;
    void Clear() override;

    // The requests Prefetch makes for these pages (image items only, in page order).
    static std::vector<TCacheInfo> Requests(const folivo::album::TPrefetchPages& pages,
                                            int pageWidth, int pageHeight);

    static constexpr qint64 kDefaultBudget = qint64(256) << 20;
    void SetBudget(qint64 bytes) { m_budget = bytes; }
    qint64 Budget() const { return m_budget; }
    // Bytes of pictures held now.
    qint64 MemoryBytes() const;

    // For tests and the benchmark.
    int Count() const { return static_cast<int>(m_items.size()); }
    bool HasScaledCopy(const QString& fileName, int width, int height) const;
    QSize MasterSize(const QString& fileName) const;
    int DecodeCount() const { return m_decodes; }
    const TCacheThread* Worker() const { return m_worker; }
    // Runs hand-overs on this thread until the worker has done all its requests.
    void WaitForWorker();

    // The worker's hand-over; runs on the user-interface thread.
    void HandleRequest(const TCacheInfo& request, const TCacheThread* worker);

private:
    TCacheItem* FindItem(const QString& fileName) const;
    void RemoveItem(TCacheItem* item);
    // Decodes the master so that it covers width x height and takes the stamp.
    void LoadItem(TCacheItem& item, int width, int height);
    void StopWorker();
    void Touch(TCacheItem& item, TSubCacheItem* sub = nullptr);
    // Drops scaled copies, then whole pictures, used longest ago until the cache is within
    // its budget; keep and keepSub (the picture and copy being served) stay.
    void Trim(const TCacheItem* keep, const TSubCacheItem* keepSub);

    folivo::resources::TImageLoader m_loader;
    std::vector<std::unique_ptr<TCacheItem>> m_items;
    TCacheThread* m_worker = nullptr; // child QObject, deleted by StopWorker
    int m_decodes = 0;
    qint64 m_budget = kDefaultBudget;
    quint64 m_clock = 0;
};

// The file's modification stamp as the cache compares it: -1 for a name that is not a file.
qint64 FileStamp(const QString& fileName);

} // namespace folivo::pages
