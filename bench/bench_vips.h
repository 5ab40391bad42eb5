// What the benchmarks with libvips in process share: starting it for a peer (threads, no
// operation cache, so every run decodes again) and the reference pictures their quality
// figures are measured against. The header names no libvips type, so that only the files
// that call libvips themselves include it.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <string>

namespace folivo::bench {

// Starts libvips with `threads` worker threads per pipeline and no operation cache; a
// failure ends the benchmark through Fail.
void StartVips(const std::string& bench, const char* argv0, int threads);

// The reference a scaled picture's quality is measured against: file decoded whole (no
// shrinking on load) and scaled to exactly size with a Lanczos-3 kernel in one pass (no box
// pre-shrink), as RGB888.
QImage FullQualityScale(const std::string& bench, const QString& file, QSize size);

// file made by vips_thumbnail at exactly size (shrinking on load, then Lanczos-3), as RGB888.
QImage VipsThumbnail(const std::string& bench, const QString& file, QSize size);

// A picture file decoded by libvips as RGB888 (for reading a peer's output back).
QImage LoadWithVips(const std::string& bench, const QString& file);

} // namespace folivo::bench
