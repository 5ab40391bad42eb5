#include "enhance/resample.h"

#include "enhance/pixel_access.h"
#include "enhance/pixel_memory.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace folivo::enhance {

namespace {

// Runs work(begin, end, thread) over 0..count in chunks of `chunk` on `threads` threads
// (thread 0 the calling one); the calling thread reports the items finished so far after each
// of its chunks.
template <class TWork>
void SplitRows(int count, int chunk, int threads, TPercentProgress& climb, const TWork& work) {
    std::atomic<int> next{0};
    std::atomic<int> done{0};
    auto run = [&](int thread) {
        for (;;) {
            const int begin = next.fetch_add(chunk);
            if (begin >= count)
                return;
            const int end = std::min(count, begin + chunk);
            work(begin, end, thread);
            const int finished = done.fetch_add(end - begin) + end - begin;
            if (thread == 0)
                climb.At(finished);
        }
    };
    std::vector<std::thread> workers;
    for (int t = 1; t < threads; ++t)
        workers.emplace_back(run, t);
    run(0);
    for (std::thread& worker : workers)
        worker.join();
    climb.At(count); // the other threads may have finished the last chunks
}

TContributorList Contributors(int sourceSize, int newSize, TFilterKernel kernel, float support,
                              const TProgressCallback& progress) {
    TPercentProgress climb(progress, newSize);
    return BuildContributors(sourceSize, newSize, kernel, support,
                             [&climb](int i) { climb.At(i); });
}

// The pixels and contributors of one resize, shared read-only by the threads.
struct TResizeJob {
    const QImage& Picture;
    const TContributorList& Columns;
    const TContributorList& Rows;
    QImage& Destination;
    int Threads;
    bool Fast;
    std::size_t WorkStride() const { return (Columns.Start.size() - 1) * 3; }
};

void FirstPassRow(const TResizeJob& job, int row, std::uint8_t* out, std::vector<float>& planar) {
    if (job.Fast) {
        planar.resize(std::size_t(job.Picture.width()) * 4);
        ResampleRowVector(job.Picture.constScanLine(row), job.Picture.width(), out, job.Columns,
                          planar.data());
    } else {
        ResampleRowScalar(job.Picture.constScanLine(row), out, job.Columns);
    }
}

void SecondPassRow(const TResizeJob& job, const std::uint8_t* const* workRows, int row,
                   std::uint8_t* out) {
    const int first = job.Rows.Start[std::size_t(row)];
    const int* index = job.Rows.Index.data() + first;
    const float* weight = job.Rows.Weight.data() + first;
    const int bytes = int(job.WorkStride());
    if (job.Fast)
        ResampleColumnVector(workRows, out, bytes, index, weight, job.Rows.Count(row));
    else
        ResampleColumnScalar(workRows, out, bytes, index, weight, job.Rows.Count(row));
}

// The plain order: every source row through the first pass into a work picture of the new
// width, then every destination row from it. Progress climbs once per pass.
void PassesOneAfterTheOther(const TResizeJob& job, const TProgressCallback& progress) {
    const int height = job.Picture.height();
    const std::size_t workStride = job.WorkStride();
    const TPixelMemory work = AllocatePixelMemory(workStride * std::size_t(height));
    {
        TPercentProgress climb(progress, height);
        climb.At(0);
        std::vector<std::vector<float>> planar(static_cast<std::size_t>(job.Threads));
        SplitRows(height, 8, job.Threads, climb, [&](int begin, int end, int thread) {
            for (int r = begin; r < end; ++r)
                FirstPassRow(job, r, work.get() + std::size_t(r) * workStride,
                             planar[std::size_t(thread)]);
        });
    }
    std::vector<const std::uint8_t*> workRows(static_cast<std::size_t>(height));
    for (int r = 0; r < height; ++r)
        workRows[std::size_t(r)] = work.get() + std::size_t(r) * workStride;
    // Row addresses taken before the threads start: scanLine() may detach, bits() once here.
    std::uint8_t* out = job.Destination.bits();
    const std::size_t outStride = std::size_t(job.Destination.bytesPerLine());
    TPercentProgress climb(progress, job.Destination.height());
    climb.At(0);
    SplitRows(job.Destination.height(), 8, job.Threads, climb, [&](int begin, int end, int) {
        for (int i = begin; i < end; ++i)
            SecondPassRow(job, workRows.data(), i, out + std::size_t(i) * outStride);
    });
}

// The most source rows one destination row reads, from its lowest to its highest.
int WidestReach(const TContributorList& rows) {
    int widest = 1;
    for (std::size_t i = 0; i + 1 < rows.Start.size(); ++i) {
        const auto first = rows.Index.begin() + rows.Start[i];
        const auto last = rows.Index.begin() + rows.Start[i + 1];
        if (first == last)
            continue;
        const auto [low, high] = std::minmax_element(first, last);
        widest = std::max(widest, *high - *low + 1);
    }
    return widest;
}

// Destination rows per band for the banded order, or 0 where the bands would filter too
// many source rows twice (a band starts with rows its predecessor already filtered) or where
// a ring of first-pass rows would not stay small.
int BandRows(const TResizeJob& job, int reach) {
    constexpr std::size_t kRingLimit = std::size_t(16) << 20;
    const int newHeight = job.Destination.height();
    const int band = std::max(8, newHeight / (8 * job.Threads));
    const int bands = (newHeight + band - 1) / band;
    const bool fewTwice = double(bands) * reach <= 0.5 * job.Picture.height();
    const bool small = job.WorkStride() * sizeof(float) * std::size_t(reach) <= kRingLimit;
    return fewTwice && small ? band : 0;
}

// One thread's first-pass rows: a ring of `reach` rows at the new width, source row r in
// slot r % reach. A destination row reads rows at most `reach` apart, so they never share a
// slot, and rows shared with the previous destination row are filtered once. The rows hold
// the first pass's clamped whole values as floats, which the second pass reads directly.
struct TBandRing {
    std::vector<float> Values;
    std::vector<int> Held;
    std::vector<const float*> RowAt;
    std::vector<float> Planar;
};

// The banded order: each thread takes bands of destination rows and filters the source rows
// they need into its ring just before the second pass reads them, so the work rows stay in
// the processor's cache instead of going through a work picture the size of the source. The
// sums are the same as in the plain order. The first-pass climb follows the bands; the second
// pass finishes with them, so its climb runs at the end.
void PassesInBands(const TResizeJob& job, int reach, int band, const TProgressCallback& progress) {
    const std::size_t values = job.WorkStride();
    const int width = job.Picture.width();
    std::vector<TBandRing> rings(static_cast<std::size_t>(job.Threads));
    for (TBandRing& ring : rings) {
        ring.Values.resize(values * std::size_t(reach));
        ring.RowAt.assign(std::size_t(job.Picture.height()), nullptr);
        ring.Planar.resize(std::size_t(width) * 4);
    }
    std::uint8_t* out = job.Destination.bits();
    const std::size_t outStride = std::size_t(job.Destination.bytesPerLine());
    const int newHeight = job.Destination.height();
    TPercentProgress climb(progress, newHeight);
    climb.At(0);
    SplitRows(newHeight, band, job.Threads, climb, [&](int begin, int end, int thread) {
        TBandRing& ring = rings[std::size_t(thread)];
        ring.Held.assign(std::size_t(reach), -1); // a new band starts elsewhere
        for (int i = begin; i < end; ++i) {
            const int first = job.Rows.Start[std::size_t(i)];
            const int count = job.Rows.Count(i);
            for (int k = first; k < first + count; ++k) {
                const int r = job.Rows.Index[std::size_t(k)];
                const std::size_t slot = std::size_t(r % reach);
                if (ring.Held[slot] == r)
                    continue;
                float* line = ring.Values.data() + slot * values;
                ResampleRowVectorFloat(job.Picture.constScanLine(r), width, line, job.Columns,
                                       ring.Planar.data());
                ring.Held[slot] = r;
                ring.RowAt[std::size_t(r)] = line;
            }
            ResampleColumnVectorFloat(ring.RowAt.data(), out + std::size_t(i) * outStride,
                                      int(values), job.Rows.Index.data() + first,
                                      job.Rows.Weight.data() + first, count);
        }
    });
    TPercentProgress second(progress, newHeight);
    second.At(0);
    second.At(newHeight);
}

} // namespace

QImage Resampler(const QImage& source, int newWidth, int newHeight, TFilterKernel kernel,
                 float support, const TProgressCallback& progress, TResampleMode mode,
                 int threads) {
    if (!PictureSizeError(newWidth, newHeight).isEmpty())
        throw GFXException(QStringLiteral("Bad dimension"));
    QImage destination = NewPicture(newWidth, newHeight);
    if (source.width() < 1 || source.height() < 1) {
        destination.fill(Qt::black);
        return destination;
    }
    const QImage picture = ToPixelFormat(source, pf24bit);
    const bool fast = mode == TResampleMode::rmFast;
    if (threads <= 0)
        threads = int(std::max(1u, std::thread::hardware_concurrency()));
    if (!fast)
        threads = 1;
    const TContributorList columns =
        Contributors(picture.width(), newWidth, kernel, support, progress);
    const TContributorList rows =
        Contributors(picture.height(), newHeight, kernel, support, progress);
    const TResizeJob job{picture, columns, rows, destination, threads, fast};
    const int reach = fast ? WidestReach(rows) : 0;
    const int band = fast ? BandRows(job, reach) : 0;
    if (band > 0)
        PassesInBands(job, reach, band, progress);
    else
        PassesOneAfterTheOther(job, progress);
    return destination;
}

} // namespace folivo::enhance
