/*
 * Encodes, reads and rewrites the journal file through durableStorage. A header of magic, version,
 * folder uuid, base sequence and creation time ends with a CRC of the bytes before it. Each record
 * is a frame of length, sequence, time and a CRC over sequence, time and payload, followed by the
 * payload. scan walks the frames and tells a torn tail from damage, while writeWhole and setAside
 * replace whole files by renaming. Appender writes at a tracked end offset and truncates back to
 * it when a write fails.
 */
#include "data/journal_file.h"

#include "data/table_error.h"
#include "platform/durable_storage.h"

#include <QFileInfo>
#include <QTimeZone>

#include <zlib.h>

#include <cstring>

namespace krb::journalfile {

namespace {

constexpr char kMagic[8] = {'K', 'R', 'B', 'J', 'O', 'U', 'R', 'N'};
constexpr uint32_t kVersion = 1;
// 8 magic + 4 version + 16 uuid + 8 base + 8 time + 4 CRC = 48 bytes.
constexpr qsizetype kHeaderSize = 8 + 4 + 16 + 8 + 8 + 4;
// 4 length + 8 seq + 8 time + 4 CRC = 24 bytes, before the payload.
constexpr qsizetype kFrameSize = 4 + 8 + 8 + 4;

[[noreturn]] void fail(const QString& path, const QString& why)
{
    throw TableError(TableError::Kind::File, QStringLiteral("%1: %2").arg(path, why));
}

// Copies the value's in-memory bytes, so the file uses the host byte order; get reads them back
// the same way.
template <typename T> void put(QByteArray& out, T v)
{
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

template <typename T> T get(const char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

uint32_t crcOf(const char* p, size_t n, uLong start = 0)
{
    // start continues an earlier CRC, so several byte ranges can be covered by one value.
    return uint32_t(crc32_z(start, reinterpret_cast<const Bytef*>(p), n));
}

bool allZero(const char* p, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (p[i] != 0) return false;
    return true;
}

void syncFolderOf(const QString& path)
{
    // What a rename left unsynced is only lost again by a crash: the caller goes on.
    (void)durableStorage().syncFolder(QFileInfo(path).absolutePath());
}

}  // namespace

QString fileName()
{
    return QStringLiteral("KRB.JNL");
}

QByteArray encodeHeader(const Header& header)
{
    QByteArray out(kMagic, sizeof kMagic);
    put<uint32_t>(out, kVersion);
    out.append(header.folder.toRfc4122());
    put<uint64_t>(out, header.base);
    put<int64_t>(out, header.created.toMSecsSinceEpoch());
    // The CRC covers the first 44 bytes, everything before it.
    put<uint32_t>(out, crcOf(out.constData(), size_t(out.size())));
    return out;
}

QByteArray encodeRecord(uint64_t seq, const QDateTime& time, const QByteArray& payload)
{
    QByteArray out;
    out.reserve(kFrameSize + payload.size());
    put<uint32_t>(out, uint32_t(payload.size()));
    put<uint64_t>(out, seq);
    put<int64_t>(out, time.toMSecsSinceEpoch());
    // Skips the 4-byte length: the CRC covers seq and time (16 bytes) and then the payload.
    uLong crc = crcOf(out.constData() + 4, 16);
    crc = crcOf(payload.constData(), size_t(payload.size()), crc);
    put<uint32_t>(out, uint32_t(crc));
    out.append(payload);
    return out;
}

Scan scan(const QString& path)
{
    Scan s;
    const SystemResult<FileContents> read = durableStorage().readWhole(path);
    // A missing file gives status Missing with no records and goodLength 0.
    if (read.error.cause() == SystemError::Cause::NotFound) return s;
    if (!read.ok()) {
        s.status = Scan::Status::BadHeader;
        s.problem = QStringLiteral("ファイルを読めません。");
        return s;
    }
    const FileContents& bytes = read.value;
    const char* p = bytes.data();
    const qsizetype size = qsizetype(bytes.size());
    if (size < kHeaderSize || std::memcmp(p, kMagic, sizeof kMagic) != 0
        || get<uint32_t>(p + 8) != kVersion
        || get<uint32_t>(p + kHeaderSize - 4) != crcOf(p, size_t(kHeaderSize - 4))) {
        s.status = Scan::Status::BadHeader;
        s.problem = QStringLiteral("ジャーナルの見出しが壊れています。");
        return s;
    }
    s.status = Scan::Status::Ok;
    // Offset 12 follows magic and version; 28 follows the uuid; 36 follows the base.
    s.header.folder = QUuid::fromRfc4122(QByteArrayView(p + 12, 16));
    s.header.base = get<uint64_t>(p + 28);
    s.header.created = QDateTime::fromMSecsSinceEpoch(get<int64_t>(p + 36), QTimeZone::utc());
    qsizetype pos = kHeaderSize;
    // Each record's sequence must be greater than the base and than the record before it.
    uint64_t previous = s.header.base;
    while (pos < size) {
        const qsizetype left = size - pos;
        // A crash while appending leaves a cut-off record, or zeros where the file system
        // extended the file before the data reached it.
        if (left < kFrameSize || allZero(p + pos, size_t(left))) {
            s.tornTail = true;
            break;
        }
        const uint32_t length = get<uint32_t>(p + pos);
        // Example: with 60 bytes left, a length of 40 exceeds 60 - 24 = 36, so the record is cut
        // off.
        if (qsizetype(length) > left - kFrameSize) {
            s.tornTail = true;
            break;
        }
        const qsizetype end = pos + kFrameSize + qsizetype(length);
        uLong crc = crcOf(p + pos + 4, 16);
        crc = crcOf(p + pos + kFrameSize, length, crc);
        const uint64_t seq = get<uint64_t>(p + pos + 4);
        const bool intact = uint32_t(crc) == get<uint32_t>(p + pos + 20);
        // A failing record followed only by zeros or by nothing is the last write cut short, not
        // damage.
        if (!intact && allZero(p + end, size_t(size - end))) {
            s.tornTail = true;
            break;
        }
        // A good CRC with a sequence that does not grow, or a bad CRC with nonzero bytes after it,
        // is damage.
        if (!intact || seq <= previous) {
            s.status = Scan::Status::BadRecord;
            s.problem = intact
                ? QStringLiteral("%1 件目の記録の番号 %2 が前の番号より大きくありません。")
                      .arg(s.records.size() + 1).arg(seq)
                : QStringLiteral("%1 件目の記録（%2 バイト目から）が壊れています。")
                      .arg(s.records.size() + 1).arg(pos);
            break;
        }
        Record r;
        r.seq = seq;
        r.time = QDateTime::fromMSecsSinceEpoch(get<int64_t>(p + pos + 12), QTimeZone::utc());
        r.payload = QByteArray(p + pos + kFrameSize, qsizetype(length));
        r.end = end;
        s.records.push_back(std::move(r));
        previous = seq;
        pos = end;
    }
    // goodLength ends at the last intact record, so torn or damaged bytes lie beyond it.
    s.goodLength = s.records.empty() ? kHeaderSize : s.records.back().end;
    return s;
}

void writeWhole(const QString& path, const Header& header, const std::vector<Record>& records)
{
    QByteArray bytes = encodeHeader(header);
    for (const Record& r : records) bytes.append(encodeRecord(r.seq, r.time, r.payload));
    // The temporary file sits beside the target, so the replace is a rename within one folder.
    const QString tmp = path + QStringLiteral(".tmp");
    DurableStorage& storage = durableStorage();
    SystemResult<std::unique_ptr<DurableFile>> opened = storage.createOrEmpty(tmp);
    if (!opened.ok()) fail(tmp, opened.error.text());
    DurableFile& file = *opened.value;
    SystemError error = file.writeAt(0, bytes.constData(), size_t(bytes.size()));
    if (error.ok()) error = file.syncAll();
    // close always runs; its error counts only when nothing failed earlier.
    if (const SystemError closed = file.close(); error.ok()) error = closed;
    if (error.ok()) error = storage.replace(tmp, path);
    if (error.failed()) {
        (void)storage.remove(tmp);
        fail(path, QStringLiteral("ジャーナルを書けません: %1").arg(error.text()));
    }
    syncFolderOf(path);
}

QString setAside(const QString& path)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = QStringLiteral("%1.%2.bad").arg(path, stamp);
    DurableStorage& storage = durableStorage();
    // Adds -2, -3 and so on to the stamp until the name is free.
    for (int n = 2; storage.exists(aside); ++n)
        aside = QStringLiteral("%1.%2-%3.bad").arg(path, stamp).arg(n);
    if (const SystemError error = storage.replace(path, aside); error.failed())
        fail(path, QStringLiteral("ジャーナルを別名にできません: %1").arg(error.text()));
    syncFolderOf(path);
    return aside;
}

Appender::Appender() = default;

Appender::~Appender()
{
    close();
}

void Appender::open(const QString& path, qint64 end)
{
    close();
    m_path = path;
    // Cleared so that a reopened appender accepts appends again.
    m_broken = false;
    m_unsynced = false;
    SystemResult<std::unique_ptr<DurableFile>> opened = durableStorage().openExisting(path);
    if (!opened.ok())
        fail(path, QStringLiteral("ジャーナルを開けません: %1").arg(opened.error.text()));
    DurableFile& file = *opened.value;
    const SystemResult<qint64> size = file.size();
    // A file shorter than end has lost records that scan found.
    if (!size.ok() || size.value < end)
        fail(path, QStringLiteral("ジャーナルが思ったより短くなっています。"));
    // A torn tail found when the journal was read is cut off before anything follows it.
    if (size.value > end) {
        SystemError error = file.truncate(end);
        if (error.ok()) error = file.syncData();
        if (error.failed())
            fail(path, QStringLiteral("ジャーナルの途切れた末尾を切り詰められません: %1")
                           .arg(error.text()));
    }
    m_file = std::move(opened.value);
    m_end = end;
}

void Appender::close()
{
    // The close error is ignored; the appender is being dropped either way.
    if (m_file) (void)m_file->close();
    m_file.reset();
    m_unsynced = false;
}

void Appender::append(const QByteArray& bytes, Sync sync)
{
    if (!m_file) fail(m_path, QStringLiteral("ジャーナルが開かれていません。"));
    if (m_broken)
        fail(m_path, QStringLiteral("前の書き込みの失敗で、ジャーナルに書き足せなくなっています。"));
    // Writes at m_end rather than at the file's end, so the position of every record is known.
    SystemError error = m_file->writeAt(m_end, bytes.constData(), size_t(bytes.size()));
    if (error.ok() && sync == Sync::Now) error = m_file->syncData();
    if (error.ok()) {
        m_end += bytes.size();
        if (sync == Sync::Later) m_unsynced = true;
        return;
    }
    // Cuts the failed bytes off again; if even that fails, the file's tail is unknown and the
    // appender is marked broken.
    if (m_file->truncate(m_end).failed() || m_file->syncData().failed()) m_broken = true;
    fail(m_path, QStringLiteral("ジャーナルに書き込めません: %1").arg(error.text()));
}

void Appender::sync()
{
    if (!m_unsynced) return;
    const SystemError error =
        m_file ? m_file->syncData() : SystemError(std::errc::bad_file_descriptor);
    if (error.failed()) {
        m_broken = true;
        fail(m_path, QStringLiteral("ジャーナルを同期できません: %1").arg(error.text()));
    }
    m_unsynced = false;
}

}  // namespace krb::journalfile
