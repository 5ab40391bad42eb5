/*
 * Obtains and frees raw pixel buffers, mapping those of 4 MiB and more straight from Linux and
 * taking smaller ones from the heap. The size alone decides how a buffer is freed, so Give must
 * get the very size that Take got. That is why the size travels with the pointer, in the deleter
 * or in the block behind a QImage.
 */
#include "enhance/pixel_memory.h"

#include "enhance/pixel_access.h"

#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace folivo::enhance {

namespace {

// Below this, the allocator's own heap is as good.
constexpr std::size_t kLargeSize = std::size_t(4) << 20;

std::uint8_t* Take(std::size_t size) {
#if defined(__linux__)
    if (size >= kLargeSize) {
        void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                            -1, 0);
        if (pixels == MAP_FAILED)
            return nullptr;
        madvise(pixels, size, MADV_HUGEPAGE); // a hint: without large pages all still works
        return static_cast<std::uint8_t*>(pixels);
    }
#endif
    return new (std::nothrow) std::uint8_t[size];
}

void Give(std::uint8_t* pixels, std::size_t size) {
#if defined(__linux__)
    if (size >= kLargeSize) {
        munmap(pixels, size);
        return;
    }
#endif
    delete[] pixels;
}

} // namespace

void TPixelMemoryRelease::operator()(std::uint8_t* pixels) const {
    if (pixels != nullptr)
        Give(pixels, Size);
}

TPixelMemory AllocatePixelMemory(std::size_t size) {
    std::uint8_t* pixels = Take(size);
    if (pixels == nullptr)
        throw InvalidGraphicOperationException(QStringLiteral("DIB out of memory"));
    return TPixelMemory(pixels, TPixelMemoryRelease{size});
}

QImage NewPicture(int width, int height) {
    // Rounds a row up to a multiple of 4 bytes: width 5 needs 15 bytes, and (15 + 3) / 4 * 4 = 16.
    const qsizetype stride = (qsizetype(width) * 3 + 3) / 4 * 4;
    const std::size_t size = std::size_t(stride) * std::size_t(height);
    TPixelMemory memory = AllocatePixelMemory(size);
    // QImage hands its clean-up only the info pointer: the address and size ride in it.
    auto* owned = new std::pair<std::uint8_t*, std::size_t>(memory.get(), size);
    QImage picture(
        memory.get(), width, height, stride, QImage::Format_BGR888,
        [](void* info) {
            auto* pixels = static_cast<std::pair<std::uint8_t*, std::size_t>*>(info);
            Give(pixels->first, pixels->second);
            delete pixels;
        },
        owned);
    // A null picture holds no buffer and will not run the clean-up, so the pair goes here, while
    // memory still owns the pixels and frees them during the throw.
    if (picture.isNull()) {
        delete owned;
        throw InvalidGraphicOperationException(QStringLiteral("DIB out of memory"));
    }
    // From here on the picture's clean-up frees the pixels; without the release they would be
    // freed twice.
    memory.release();
    return picture;
}

} // namespace folivo::enhance
