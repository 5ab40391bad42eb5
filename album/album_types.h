// Shared vocabulary of the album model: page kinds, page units, the event type and the
// exception every model operation raises.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <utility>

namespace folivo::album {

// Item positions and sizes run from 0 to kPageUnits across the page, whatever its size on
// screen. Values outside that range are allowed (an item may stick out of its page).
inline constexpr int kPageUnits = 10000;
// The range an item's position and size are held to when read from a file or the
// clipboard: a hundred pages either way is room for any layout, and keeps the pixel sizes
// views and the image cache derive from them within reason.
inline constexpr int kMaxItemUnits = 1000000;

// Pixel size of the reference page: pages are laid out with width : height = 467 : 594.
inline constexpr int kReferencePageWidth = 467;
inline constexpr int kReferencePageHeight = 594;

// Written to album files as one byte; the values are part of the file format.
enum class TPageKind : std::uint8_t {
    pkFrontCover = 0,
    pkBackCover = 1,
    pkLeftPage = 2,  // inner page at an odd index
    pkRightPage = 3, // inner page at an even index
    pkEmptyPage = 4, // the blank opposite the last inner page; never in the page list
};

// Common base of the records that send events (manager, pages, items, properties), so one
// handler type can name any of them as the sender.
class TAlbumObject {
public:
    virtual ~TAlbumObject() = default;
};

// Single-subscriber notification, fired after the change it reports.
using TNotifyEvent = std::function<void(TAlbumObject* sender)>;

// The exception class of the whole album model. Its message is shown to the user unchanged.
class AlbumManagerException : public std::runtime_error {
public:
    explicit AlbumManagerException(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& Message() const { return m_message; }

private:
    QString m_message;
};

// A note's font as the model keeps it; the views build their font from it. Colours are
// 32-bit signed integers in the Windows RGB layout (red in the low byte).
struct TFontInfo {
    QString Name = QStringLiteral("Sans Serif");
    int Size = 8; // points
    int Color = 0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    bool operator==(const TFontInfo&) const = default;
};

// Kind of an inner page at the given index: odd indexes are left pages, even ones right.
inline TPageKind InnerPageKind(int index) {
    return (index % 2 != 0) ? TPageKind::pkLeftPage : TPageKind::pkRightPage;
}

// Runs a step at scope exit, also when an exception leaves the scope.
template <typename F> class TFinally {
public:
    explicit TFinally(F f) : m_f(std::move(f)) {}
    ~TFinally() { m_f(); }
    TFinally(const TFinally&) = delete;
    TFinally& operator=(const TFinally&) = delete;

private:
    F m_f;
};

} // namespace folivo::album
