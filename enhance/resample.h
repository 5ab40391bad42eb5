// Resampler: scales a picture with the two-pass filtered resampler of resample_kernels.h.
// The first pass filters every source row into a work picture of the new width, the second
// filters the work picture's columns into the new height; each pass clamps to bytes.
//
// The fast mode splits the work across the cores and uses the vectorised row kernels. Where it
// pays, it runs the passes in bands of destination rows: each band filters the source rows it
// needs just before the second pass reads them, so the work rows stay in the processor's cache
// (small pictures and extreme reductions go through the whole work picture instead). The
// scalar mode runs the plain kernels on the calling thread, one pass after the other. The two agree to
// within 1 per channel (the test proves it for every filter). Progress climbs from 0 towards
// 100 four times (the two contributor builds and the two passes) and is always reported on
// the calling thread. Threads: the call may start worker threads and joins them before it
// returns; pictures are not shared with anyone meanwhile.
#pragma once

#include "enhance/image_operation.h"
#include "enhance/resample_kernels.h"

#include <QImage>

namespace folivo::enhance {

enum class TResampleMode { rmFast, rmScalar };

// The source at newWidth x newHeight, 24 bits per pixel. A source with no pixels gives a black
// picture of the new size. Raises GFXException "Bad dimension" for a size that
// PictureSizeError refuses and InvalidGraphicOperationException "DIB out of memory" when the pictures
// cannot be allocated. threads: 0 for one per core.
QImage Resampler(const QImage& source, int newWidth, int newHeight, TFilterKernel kernel,
                 float support, const TProgressCallback& progress = {},
                 TResampleMode mode = TResampleMode::rmFast, int threads = 0);

} // namespace folivo::enhance
