// Memory for large pictures. The first write to each fresh page of memory costs a fault, and
// under some virtual machines that is most of the time a resize takes (tens of milliseconds
// per hundred megabytes and more); memory asked for here is backed by large pages where the
// system offers them, so a 24-megapixel picture costs a few hundred faults instead of
// tens of thousands. The only file of the enhance library with operating-system calls.
// Any thread.
#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace folivo::enhance {

struct TPixelMemoryRelease {
    std::size_t Size = 0;
    void operator()(std::uint8_t* pixels) const;
};
using TPixelMemory = std::unique_ptr<std::uint8_t[], TPixelMemoryRelease>;

// size bytes, not initialised; raises InvalidGraphicOperationException "DIB out of memory" when
// they cannot be had.
TPixelMemory AllocatePixelMemory(std::size_t size);

// A picture of width x height in Format_BGR888 on such memory (rows padded to 4 bytes, as
// QImage pads them), not initialised. Same error.
QImage NewPicture(int width, int height);

} // namespace folivo::enhance
