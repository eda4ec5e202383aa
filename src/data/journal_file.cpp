#include "data/journal_file.h"

#include "data/table_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace krb::journalfile {

namespace {

constexpr char kMagic[8] = {'K', 'R', 'B', 'J', 'O', 'U', 'R', 'N'};
constexpr uint32_t kVersion = 1;
constexpr qsizetype kHeaderSize = 8 + 4 + 16 + 8 + 8 + 4;
constexpr qsizetype kFrameSize = 4 + 8 + 8 + 4;

[[noreturn]] void fail(const QString& path, const QString& why)
{
    throw TableError(TableError::Kind::File, QStringLiteral("%1: %2").arg(path, why));
}

QString systemError(int err)
{
    return QString::fromLocal8Bit(strerror(err));
}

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
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool writeAll(int fd, const char* p, size_t n, off_t at)
{
    while (n > 0) {
        const ssize_t done = ::pwrite(fd, p, n, at);
        if (done < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += done;
        n -= size_t(done);
        at += done;
    }
    return true;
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
    uLong crc = crcOf(out.constData() + 4, 16);
    crc = crcOf(payload.constData(), size_t(payload.size()), crc);
    put<uint32_t>(out, uint32_t(crc));
    out.append(payload);
    return out;
}

Scan scan(const QString& path)
{
    Scan s;
    QFile file(path);
    if (!file.exists()) return s;
    if (!file.open(QIODevice::ReadOnly)) {
        s.status = Scan::Status::BadHeader;
        s.problem = QStringLiteral("ファイルを読めません。");
        return s;
    }
    const QByteArray bytes = file.readAll();
    const char* p = bytes.constData();
    const qsizetype size = bytes.size();
    if (size < kHeaderSize || std::memcmp(p, kMagic, sizeof kMagic) != 0
        || get<uint32_t>(p + 8) != kVersion
        || get<uint32_t>(p + kHeaderSize - 4) != crcOf(p, size_t(kHeaderSize - 4))) {
        s.status = Scan::Status::BadHeader;
        s.problem = QStringLiteral("ジャーナルの見出しが壊れています。");
        return s;
    }
    s.status = Scan::Status::Ok;
    s.header.folder = QUuid::fromRfc4122(QByteArrayView(p + 12, 16));
    s.header.base = get<uint64_t>(p + 28);
    s.header.created = QDateTime::fromMSecsSinceEpoch(get<int64_t>(p + 36), QTimeZone::utc());
    qsizetype pos = kHeaderSize;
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
        if (qsizetype(length) > left - kFrameSize) {
            s.tornTail = true;
            break;
        }
        const qsizetype end = pos + kFrameSize + qsizetype(length);
        uLong crc = crcOf(p + pos + 4, 16);
        crc = crcOf(p + pos + kFrameSize, length, crc);
        const uint64_t seq = get<uint64_t>(p + pos + 4);
        const bool intact = uint32_t(crc) == get<uint32_t>(p + pos + 20);
        if (!intact && allZero(p + end, size_t(size - end))) {
            s.tornTail = true;
            break;
        }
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
    s.goodLength = s.records.empty() ? kHeaderSize : s.records.back().end;
    return s;
}

void writeWhole(const QString& path, const Header& header, const std::vector<Record>& records)
{
    QByteArray bytes = encodeHeader(header);
    for (const Record& r : records) bytes.append(encodeRecord(r.seq, r.time, r.payload));
    const QString tmp = path + QStringLiteral(".tmp");
    const QByteArray tmpName = QFile::encodeName(tmp);
    const int fd = ::open(tmpName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) fail(tmp, systemError(errno));
    bool ok = writeAll(fd, bytes.constData(), size_t(bytes.size()), 0);
    int err = errno;
    if (ok && ::fsync(fd) != 0) { ok = false; err = errno; }
    if (::close(fd) != 0 && ok) { ok = false; err = errno; }
    if (ok && ::rename(tmpName.constData(), QFile::encodeName(path).constData()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tmpName.constData());
        fail(path, QStringLiteral("ジャーナルを書けません: %1").arg(systemError(err)));
    }
    syncFolderOf(path);
}

QString setAside(const QString& path)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = QStringLiteral("%1.%2.bad").arg(path, stamp);
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = QStringLiteral("%1.%2-%3.bad").arg(path, stamp).arg(n);
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0)
        fail(path, QStringLiteral("ジャーナルを別名にできません: %1").arg(systemError(errno)));
    syncFolderOf(path);
    return aside;
}

Appender::~Appender()
{
    close();
}

void Appender::open(const QString& path, qint64 end)
{
    close();
    m_path = path;
    m_broken = false;
    m_unsynced = false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) fail(path, QStringLiteral("ジャーナルを開けません: %1").arg(systemError(errno)));
    struct stat st{};
    if (::fstat(fd, &st) != 0 || st.st_size < end) {
        ::close(fd);
        fail(path, QStringLiteral("ジャーナルが思ったより短くなっています。"));
    }
    // A torn tail found when the journal was read is cut off before anything follows it.
    if (st.st_size > end && (::ftruncate(fd, end) != 0 || ::fdatasync(fd) != 0)) {
        const int err = errno;
        ::close(fd);
        fail(path, QStringLiteral("ジャーナルの途切れた末尾を切り詰められません: %1")
                       .arg(systemError(err)));
    }
    m_fd = fd;
    m_end = end;
}

void Appender::close()
{
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_unsynced = false;
}

void Appender::append(const QByteArray& bytes, Sync sync)
{
    if (m_fd < 0) fail(m_path, QStringLiteral("ジャーナルが開かれていません。"));
    if (m_broken)
        fail(m_path, QStringLiteral("前の書き込みの失敗で、ジャーナルに書き足せなくなっています。"));
    if (writeAll(m_fd, bytes.constData(), size_t(bytes.size()), off_t(m_end))
        && (sync == Sync::Later || ::fdatasync(m_fd) == 0)) {
        m_end += bytes.size();
        if (sync == Sync::Later) m_unsynced = true;
        return;
    }
    const int err = errno;
    if (::ftruncate(m_fd, off_t(m_end)) != 0 || ::fdatasync(m_fd) != 0) m_broken = true;
    fail(m_path, QStringLiteral("ジャーナルに書き込めません: %1").arg(systemError(err)));
}

void Appender::sync()
{
    if (!m_unsynced) return;
    if (m_fd < 0 || ::fdatasync(m_fd) != 0) {
        const int err = errno;
        m_broken = true;
        fail(m_path, QStringLiteral("ジャーナルを同期できません: %1").arg(systemError(err)));
    }
    m_unsynced = false;
}

}  // namespace krb::journalfile
