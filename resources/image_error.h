// Errors of picture loading, and the limits every decoder checks before it allocates.
#pragma once

#include <QFile>
#include <QString>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace folivo::resources {

// Raised by every picture loader and decoder; Message() is the user-visible text.
class ImageException : public std::runtime_error {
public:
    explicit ImageException(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& Message() const { return m_message; }

private:
    QString m_message;
};

// Pictures above this many pixels are refused before any pixel memory is taken: a
// hostile header can claim 65535 x 65535, and 120 MP already covers large camera files.
inline constexpr std::int64_t kMaxPixels = 120'000'000;
// Whole picture files are read into memory by some decoders; larger files are refused.
inline constexpr std::int64_t kMaxPictureFileBytes = 256LL * 1024 * 1024;

// Every "this picture can not be read" report goes through here, so one breakpoint catches
// the first bad file. name is the file (or a description of the bytes); detail says why.
[[noreturn]] void RaiseDamagedPicture(const QString& name, const QString& detail);
// The named picture opened for reading (album::OpenRegularFile: a FIFO, a device or a folder
// is refused without blocking); throws the damaged-picture error when it cannot be.
std::unique_ptr<QFile> OpenPictureFile(const QString& path);
// Throws the "too large" error unless 0 < width, 0 < height and width x height <= kMaxPixels.
void CheckPictureSize(const QString& name, std::int64_t width, std::int64_t height);

} // namespace folivo::resources
