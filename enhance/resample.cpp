#include "enhance/resample.h"

#include "enhance/dib.h"
#include "enhance/pixel_memory.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace folivo::enhance {

namespace {

// Runs work(begin, end, thread) over 0..count in chunks on `threads` threads (thread 0 the
// calling one); the calling thread reports the rows finished so far after each of its chunks.
template <class TWork>
void SplitRows(int count, int threads, TPercentProgress& climb, const TWork& work) {
    constexpr int kChunk = 8;
    std::atomic<int> next{0};
    std::atomic<int> done{0};
    auto run = [&](int thread) {
        for (;;) {
            const int begin = next.fetch_add(kChunk);
            if (begin >= count)
                return;
            const int end = std::min(count, begin + kChunk);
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
    const int width = picture.width();
    const int height = picture.height();
    const bool fast = mode == TResampleMode::rmFast;
    if (threads <= 0)
        threads = int(std::max(1u, std::thread::hardware_concurrency()));
    if (!fast)
        threads = 1;

    // The work picture: every source row at the new width, rows packed.
    const std::size_t workStride = std::size_t(newWidth) * 3;
    const TPixelMemory work = AllocatePixelMemory(workStride * std::size_t(height));
    {
        const TContributorList columns = Contributors(width, newWidth, kernel, support, progress);
        TPercentProgress climb(progress, height);
        climb.At(0);
        std::vector<std::vector<float>> scratch(static_cast<std::size_t>(threads));
        SplitRows(height, threads, climb, [&](int begin, int end, int thread) {
            std::vector<float>& planar = scratch[std::size_t(thread)];
            planar.resize(fast ? std::size_t(width) * 4 : 0);
            for (int r = begin; r < end; ++r) {
                std::uint8_t* out = work.get() + std::size_t(r) * workStride;
                if (fast)
                    ResampleRowVector(picture.constScanLine(r), width, out, columns, planar.data());
                else
                    ResampleRowScalar(picture.constScanLine(r), out, columns);
            }
        });
    }

    const TContributorList rows = Contributors(height, newHeight, kernel, support, progress);
    std::vector<const std::uint8_t*> workRows(static_cast<std::size_t>(height));
    for (int r = 0; r < height; ++r)
        workRows[std::size_t(r)] = work.get() + std::size_t(r) * workStride;
    // Row addresses taken before the threads start: scanLine() may detach, bits() once here.
    std::uint8_t* out = destination.bits();
    const std::size_t outStride = std::size_t(destination.bytesPerLine());
    TPercentProgress climb(progress, newHeight);
    climb.At(0);
    SplitRows(newHeight, threads, climb, [&](int begin, int end, int) {
        for (int i = begin; i < end; ++i) {
            const int first = rows.Start[std::size_t(i)];
            if (fast)
                ResampleColumnVector(workRows.data(), out + std::size_t(i) * outStride,
                                     int(workStride), rows.Index.data() + first,
                                     rows.Weight.data() + first, rows.Count(i));
            else
                ResampleColumnScalar(workRows.data(), out + std::size_t(i) * outStride,
                                     int(workStride), rows.Index.data() + first,
                                     rows.Weight.data() + first, rows.Count(i));
        }
    });
    return destination;
}

} // namespace folivo::enhance
