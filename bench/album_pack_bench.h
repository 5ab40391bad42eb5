// album_bench's lines for packed and protected albums (album_pack_bench.cpp).
#pragma once

#include <QString>

namespace folivo::bench {

// Prints album-pack, album-open-protected and album-save-protected, measured in folder
// (photos files of 12 MP; kPackPhotos by default) with medians of runs.
void RunPackBenchmarks(int runs, const QString& folder, int photos);

inline constexpr int kPackPhotos = 200;

} // namespace folivo::bench
