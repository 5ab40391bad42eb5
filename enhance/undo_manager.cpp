/*
 * Keeps a linear undo and redo list of compressed snapshots, in files or in memory. Both stores
 * share one layout, a length followed by a zlib stream, written and read through QIODevice.
 * AddProduced drops the redo entries, waits for earlier snapshots and starts a background task;
 * the entry's shared future later gives Load the bytes or the error. Entries are dropped only
 * after their task has ended. TBitmapUndoManager adds just the conversion between a QImage and the
 * stored bytes.
 */
#include "enhance/undo_manager.h"

#include "enhance/pixel_access.h"
#include "lang/xlm_system.h"

#include <QBuffer>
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

// A short write counts as a failure too, so a full disk cannot leave a cut snapshot unnoticed.
void WriteAll(QIODevice& device, const QString& name, const char* data, qint64 size) {
    if (device.write(data, size) != size)
        RaiseCannotWrite(name, device.errorString());
}

// The snapshot layout onto device; errors name the snapshot name.
void WriteSnapshotTo(QIODevice& device, const QString& name, const QByteArray& bytes, int level) {
    uchar length[kLengthSize];
    // This is the uncompressed size. The reader uses it to allocate the result once and to check
    // that everything came back.
    qToLittleEndian<qint64>(bytes.size(), length);
    WriteAll(device, name, reinterpret_cast<const char*>(length), kLengthSize);

    z_stream stream{};
    if (deflateInit(&stream, level) != Z_OK)
        RaiseCannotWrite(name, QStringLiteral("zlib"));
    QByteArray out(kChunk, Qt::Uninitialized);
    // zlib declares next_in without const, but deflate only reads from it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    qint64 left = bytes.size();
    int flush = Z_NO_FLUSH;
    // The loop ends when a finishing deflate leaves room in out; a full buffer may mean that more
    // output is pending. Empty input goes straight to Z_FINISH and still yields a valid stream.
    do {
        // zlib counts input in 32 bits: feed at most a gigabyte at a time.
        if (stream.avail_in == 0 && left > 0) {
            // 2.5 GiB of input is fed as 1, 1 and 0.5 GiB. Z_FINISH is used from the last feed on
            // and must then stay in use until the stream is complete.
            stream.avail_in = uInt(qMin<qint64>(left, 1 << 30));
            left -= stream.avail_in;
        }
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = kChunk;
        deflate(&stream, flush);
        try {
            WriteAll(device, name, out.constData(), kChunk - stream.avail_out);
        } catch (...) {
            // The zlib state is not freed by unwinding, so it is released here before the error
            // goes on.
            deflateEnd(&stream);
            throw;
        }
    } while (!(flush == Z_FINISH && stream.avail_out != 0));
    deflateEnd(&stream);
}

// The snapshot bytes from device; a cut or damaged layout raises naming name.
QByteArray ReadSnapshotFrom(QIODevice& device, const QString& name) {
    uchar head[kLengthSize];
    if (device.read(reinterpret_cast<char*>(head), kLengthSize) != kLengthSize)
        RaiseDamaged(name);
    const qint64 length = qFromLittleEndian<qint64>(head);
    // Checked before the allocation, so a damaged length cannot ask for a huge buffer. The limit
    // of 480,004,096 bytes also fits zlib's 32-bit avail_out below.
    if (length < 0 || length > kMaxSnapshotBytes)
        RaiseDamaged(name);
    QByteArray bytes(qsizetype(length), Qt::Uninitialized);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        RaiseDamaged(name);
    stream.next_out = reinterpret_cast<Bytef*>(bytes.data());
    // inflate may fill exactly this many bytes. A stream that holds more stops without
    // Z_STREAM_END and is reported as damaged.
    stream.avail_out = uInt(length);
    QByteArray in(kChunk, Qt::Uninitialized);
    int result = Z_OK;
    while (result == Z_OK) {
        if (stream.avail_in == 0) {
            // At the end of the data or on a read error the loop stops with result still Z_OK,
            // which the check below treats as incomplete.
            const qint64 got = device.read(in.data(), kChunk);
            if (got <= 0)
                break;
            stream.next_in = reinterpret_cast<Bytef*>(in.data());
            stream.avail_in = uInt(got);
        }
        result = inflate(&stream, Z_NO_FLUSH);
    }
    // Both tests are needed: a stream can end properly and still be too short, such as 900 bytes
    // where the head promised 1000.
    const bool complete = result == Z_STREAM_END && stream.total_out == uLong(length);
    inflateEnd(&stream);
    if (!complete)
        RaiseDamaged(name);
    return bytes;
}

} // namespace

void WriteSnapshot(const QString& fileName, const QByteArray& bytes, int level) {
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        RaiseCannotWrite(fileName, file.errorString());
    WriteSnapshotTo(file, fileName, bytes, level);
    // QFile buffers its writes, so an error may show up only here; closing in the destructor could
    // not report it.
    if (!file.flush())
        RaiseCannotWrite(fileName, file.errorString());
}

QByteArray ReadSnapshot(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw StreamException(lang::XlmFormat(kSection, QStringLiteral("CannotOpenFile"),
                                              QStringLiteral("Cannot open file \"%s\". %s"),
                                              {fileName, file.errorString()}));
    return ReadSnapshotFrom(file, fileName);
}

QByteArray CompressSnapshot(const QByteArray& bytes, int level) {
    QByteArray snapshot;
    QBuffer buffer(&snapshot);
    buffer.open(QIODevice::WriteOnly);
    WriteSnapshotTo(buffer, QString(), bytes, level);
    buffer.close();
    snapshot.squeeze(); // kept for the window's life: no spare capacity
    return snapshot;
}

// name is used only in the error text.
QByteArray ExpandSnapshot(const QByteArray& snapshot, const QString& name) {
    QBuffer buffer;
    buffer.setData(snapshot);
    buffer.open(QIODevice::ReadOnly);
    return ReadSnapshotFrom(buffer, name);
}

// ---- TUndoManager ------------------------------------------------------------------------

TUndoManager::TUndoManager(const QString& programFolder, TUndoStorage storage) {
    // Any value but usFiles keeps the snapshots in memory: the safe side for a value that
    // came over the library's boundary.
    if (storage == TUndoStorage::usFiles)
        m_folder = std::make_unique<TSnapshotFolder>(programFolder);
}

// Clear waits for running tasks and deletes their files while m_folder still exists; members are
// destroyed after this body.
TUndoManager::~TUndoManager() {
    Clear();
}

// The bytes are moved into the task, and returning them copies only a reference, because
// QByteArray shares its data.
void TUndoManager::Add(const QString& description, QByteArray stream) {
    AddProduced(description, [stream = std::move(stream)] { return stream; });
}

void TUndoManager::AddProduced(const QString& description, std::function<QByteArray()> make) {
    // The file first: when it cannot be made, the list stays as it was, redo entries too.
    TEntry entry;
    entry.Info = {description, m_folder ? m_folder->NewFile() : QString()};
    // Everything up to the current entry stays. With five entries and m_current 2, keep is 3 and
    // the last two are dropped; an empty list gives 0.
    const int keep = qMax(m_current, 0) + (m_entries.isEmpty() ? 0 : 1);
    while (m_entries.size() > keep) {
        DropEntry(m_entries.last());
        m_entries.removeLast();
    }
    const QString fileName = entry.Info.FileName;
    // One snapshot at a time: a burst of steps waits for the snapshot before it rather than
    // holding a picture and its bitmap file in memory for every step at once.
    for (const TEntry& earlier : std::as_const(m_entries))
        earlier.Written.wait();
    const bool inMemory = !m_folder;
    // make runs on another thread, so it must own all it uses. The task captures values and not
    // the manager, and an exception from it is stored in the future. share lets Load fetch the
    // same result repeatedly.
    entry.Written = std::async(std::launch::async, [fileName, inMemory, make = std::move(make)] {
                        if (inMemory)
                            return CompressSnapshot(make());
                        WriteSnapshot(fileName, make());
                        return QByteArray();
                    }).share();
    m_entries.append(std::move(entry));
    m_current = Count() - 1;
}

// Blocks until the snapshot is finished. index must be valid, and m_current is not moved.
QByteArray TUndoManager::Load(int index) {
    const TEntry& entry = m_entries.at(index);
    const QByteArray& kept = entry.Written.get(); // a failed snapshot raises its error here
    if (!m_folder)
        return ExpandSnapshot(kept, SnapshotName(index));
    return ReadSnapshot(entry.Info.FileName);
}

// Names a snapshot in error messages; one kept in memory has no file, so its description stands
// in.
QString TUndoManager::SnapshotName(int index) const {
    const TUndoInfo& info = Info(index);
    return m_folder ? info.FileName : info.Description;
}

void TUndoManager::DropEntry(TEntry& entry) {
    // Without this wait a task still to open its file would create it again after the removal.
    // wait is undefined on a future without a task, hence the check.
    if (entry.Written.valid())
        entry.Written.wait();
    if (m_folder)
        QFile::remove(entry.Info.FileName);
}

void TUndoManager::Clear() {
    for (TEntry& entry : m_entries)
        DropEntry(entry);
    m_entries.clear();
    m_current = -1;
}

// wait does not rethrow, so the error of a failed snapshot stays stored until Load asks for it.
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
    // With three entries and m_current 2 there is nothing to redo, as 3 >= 3; with m_current -1
    // the next entry is the first one.
    if (m_current + 1 < 0 || m_current + 1 >= Count())
        return QStringLiteral("Unknown");
    return m_entries[m_current + 1].Info.Description;
}

// ---- TBitmapUndoManager ------------------------------------------------------------------

void TBitmapUndoManager::Add(const QString& description, const QImage& bitmap) {
    // The captured QImage shares its pixels with the caller's, and a later change by the caller
    // detaches its own copy. The task therefore encodes the picture as it was at this call, off
    // the calling thread.
    AddProduced(description, [bitmap] { return EncodeBitmapFile(bitmap); });
}

QImage TBitmapUndoManager::LoadBitmap(int index) {
    return DecodeBitmapFile(Load(index), SnapshotName(index));
}

} // namespace folivo::enhance
