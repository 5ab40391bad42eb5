#include "enhance/undo_manager.h"

#include "enhance/pixel_access.h"
#include "lang/xlm_system.h"

#include <QFile>
#include <QtEndian>
#include <zlib.h>

namespace folivo::enhance {

namespace {

const QString kSection = QStringLiteral("TUndoManager");
constexpr qint64 kLengthSize = 8;
constexpr int kChunk = 1 << 20;
// No snapshot of a picture the readers accept can be larger: 120 MP of 32-bit pixels.
constexpr qint64 kMaxSnapshotBytes = 120'000'000LL * 4 + 4096;

[[noreturn]] void RaiseCannotWrite(const QString& fileName, const QString& why) {
    throw StreamException(lang::XlmFormat(kSection, QStringLiteral("CannotWrite"),
                                          QStringLiteral("Can not write the undo file \"%s\". %s"),
                                          {fileName, why}));
}

[[noreturn]] void RaiseDamaged(const QString& fileName) {
    throw StreamException(lang::XlmFormat(kSection, QStringLiteral("DamagedUndoFile"),
                                          QStringLiteral("The undo file \"%s\" is damaged."),
                                          {fileName}));
}

void WriteAll(QFile& file, const char* data, qint64 size) {
    if (file.write(data, size) != size)
        RaiseCannotWrite(file.fileName(), file.errorString());
}

} // namespace

void WriteSnapshot(const QString& fileName, const QByteArray& bytes, int level) {
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        RaiseCannotWrite(fileName, file.errorString());
    uchar length[kLengthSize];
    qToLittleEndian<qint64>(bytes.size(), length);
    WriteAll(file, reinterpret_cast<const char*>(length), kLengthSize);

    z_stream stream{};
    if (deflateInit(&stream, level) != Z_OK)
        RaiseCannotWrite(fileName, QStringLiteral("zlib"));
    QByteArray out(kChunk, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    qint64 left = bytes.size();
    int flush = Z_NO_FLUSH;
    do {
        // zlib counts input in 32 bits: feed at most a gigabyte at a time.
        if (stream.avail_in == 0 && left > 0) {
            stream.avail_in = uInt(qMin<qint64>(left, 1 << 30));
            left -= stream.avail_in;
        }
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = kChunk;
        deflate(&stream, flush);
        try {
            WriteAll(file, out.constData(), kChunk - stream.avail_out);
        } catch (...) {
            deflateEnd(&stream);
            throw;
        }
    } while (!(flush == Z_FINISH && stream.avail_out != 0));
    deflateEnd(&stream);
    if (!file.flush())
        RaiseCannotWrite(fileName, file.errorString());
}

QByteArray ReadSnapshot(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw StreamException(lang::XlmFormat(kSection, QStringLiteral("CannotOpenFile"),
                                              QStringLiteral("Cannot open file \"%s\". %s"),
                                              {fileName, file.errorString()}));
    uchar head[kLengthSize];
    if (file.read(reinterpret_cast<char*>(head), kLengthSize) != kLengthSize)
        RaiseDamaged(fileName);
    const qint64 length = qFromLittleEndian<qint64>(head);
    if (length < 0 || length > kMaxSnapshotBytes)
        RaiseDamaged(fileName);
    QByteArray bytes(qsizetype(length), Qt::Uninitialized);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        RaiseDamaged(fileName);
    stream.next_out = reinterpret_cast<Bytef*>(bytes.data());
    stream.avail_out = uInt(length);
    QByteArray in(kChunk, Qt::Uninitialized);
    int result = Z_OK;
    while (result == Z_OK) {
        if (stream.avail_in == 0) {
            const qint64 got = file.read(in.data(), kChunk);
            if (got <= 0)
                break;
            stream.next_in = reinterpret_cast<Bytef*>(in.data());
            stream.avail_in = uInt(got);
        }
        result = inflate(&stream, Z_NO_FLUSH);
    }
    const bool complete = result == Z_STREAM_END && stream.total_out == uLong(length);
    inflateEnd(&stream);
    if (!complete)
        RaiseDamaged(fileName);
    return bytes;
}

// ---- TUndoManager ------------------------------------------------------------------------

TUndoManager::TUndoManager(const QString& programFolder) : m_folder(programFolder) {}

TUndoManager::~TUndoManager() {
    Clear();
}

void TUndoManager::Add(const QString& description, QByteArray stream) {
    AddProduced(description, [stream = std::move(stream)] { return stream; });
}

void TUndoManager::AddProduced(const QString& description, std::function<QByteArray()> make) {
    // The file first: when it cannot be made, the list stays as it was, redo entries too.
    TEntry entry;
    entry.Info = {description, m_folder.NewFile()};
    const int keep = qMax(m_current, 0) + (m_entries.isEmpty() ? 0 : 1);
    while (m_entries.size() > keep) {
        DropEntry(m_entries.last());
        m_entries.removeLast();
    }
    const QString fileName = entry.Info.FileName;
    // One write at a time: a burst of steps waits for the snapshot before it rather than
    // holding a picture and its bitmap file in memory for every step at once.
    for (const TEntry& earlier : std::as_const(m_entries))
        earlier.Written.wait();
    entry.Written = std::async(std::launch::async, [fileName, make = std::move(make)] {
                        WriteSnapshot(fileName, make());
                    }).share();
    m_entries.append(std::move(entry));
    m_current = Count() - 1;
}

QByteArray TUndoManager::Load(int index) {
    const TEntry& entry = m_entries.at(index);
    entry.Written.get(); // a failed write raises its error here
    return ReadSnapshot(entry.Info.FileName);
}

void TUndoManager::DropEntry(TEntry& entry) {
    if (entry.Written.valid())
        entry.Written.wait();
    QFile::remove(entry.Info.FileName);
}

void TUndoManager::Clear() {
    for (TEntry& entry : m_entries)
        DropEntry(entry);
    m_entries.clear();
    m_current = -1;
}

void TUndoManager::WaitForWrites() {
    for (const TEntry& entry : m_entries)
        entry.Written.wait();
}

QString TUndoManager::UndoName() const {
    if (m_current < 0 || m_current >= Count())
        return QStringLiteral("Unknown");
    return m_entries[m_current].Info.Description;
}

QString TUndoManager::RedoName() const {
    if (m_current + 1 < 0 || m_current + 1 >= Count())
        return QStringLiteral("Unknown");
    return m_entries[m_current + 1].Info.Description;
}

// ---- TBitmapUndoManager ------------------------------------------------------------------

void TBitmapUndoManager::Add(const QString& description, const QImage& bitmap) {
    AddProduced(description, [bitmap] { return EncodeBitmapFile(bitmap); });
}

QImage TBitmapUndoManager::LoadBitmap(int index) {
    return DecodeBitmapFile(Load(index), Info(index).FileName);
}

} // namespace folivo::enhance
