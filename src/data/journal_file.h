#pragma once

#include "data/table_generation.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace krb {

class DurableFile;

// The bytes of the journal file KRB.JNL: a header naming the folder's journal identity
// and the sequence number the file starts after, then framed records. The layout is
// described in docs/journal-format.md.
namespace journalfile {

struct Header
{
    QUuid folder;
    uint64_t base = 0;  // records follow this sequence number
    QDateTime created;
};

struct Record
{
    uint64_t seq = 0;
    QDateTime time;      // when the request was answered (UTC)
    QByteArray payload;  // an encoded ChangeSet
    qint64 end = 0;      // file offset just after the record
};

struct Scan
{
    enum class Status { Missing, Ok, BadHeader, BadRecord };
    Status status = Status::Missing;
    Header header;
    std::vector<Record> records;  // the intact records before any damage
    qint64 goodLength = 0;        // bytes of the header and those records
    bool tornTail = false;        // the last record was cut off (dropped)
    QString problem;              // BadHeader, BadRecord: what is wrong
};

QString fileName();  // "KRB.JNL"

QByteArray encodeHeader(const Header& header);
QByteArray encodeRecord(uint64_t seq, const QDateTime& time, const QByteArray& payload);

// The journal is read and written through durableStorage().

// Reads and checks a whole journal. A record cut off at the end of the file, or the last
// record failing its checksum, is a torn tail (a crash while it was written: it was never
// answered); a damaged record followed by more bytes, or a sequence number that does not
// grow, is BadRecord. Never changes the file.
Scan scan(const QString& path);

// Writes a journal holding header and records to path atomically (a synced temporary file
// renamed into place, the folder synced). Raises TableError (Kind::File) on failure.
void writeWhole(const QString& path, const Header& header, const std::vector<Record>& records);

// Renames the journal aside to "<path>.<yyyyMMdd-HHmmss>.bad" (never deleted); gives the
// new path. Raises TableError (Kind::File) when it cannot.
QString setAside(const QString& path);

// Opened for appending at a known end: each append is written and its data synced before
// it returns, or, with Sync::Later, written now and synced by the next sync(); a
// failed append is cut off again so the file ends with whole records.
class Appender
{
public:
    Appender();
    ~Appender();
    Appender(const Appender&) = delete;
    Appender& operator=(const Appender&) = delete;

    // Raises TableError (Kind::File) when the file cannot be opened or is not `end` long.
    void open(const QString& path, qint64 end);
    void close();
    bool isOpen() const { return m_file != nullptr; }
    // Raises TableError (Kind::File) on failure. When even cutting off the failed bytes
    // fails, the appender refuses every later append (broken()).
    enum class Sync { Now, Later };
    void append(const QByteArray& bytes, Sync sync = Sync::Now);
    // Syncs what was appended with Sync::Later. Raises TableError (Kind::File) on failure;
    // the appender is then broken, since what the file holds is no longer known.
    void sync();
    bool needsSync() const { return m_unsynced; }
    bool broken() const { return m_broken; }
    qint64 end() const { return m_end; }

private:
    std::unique_ptr<DurableFile> m_file;
    qint64 m_end = 0;
    bool m_broken = false;
    bool m_unsynced = false;
    QString m_path;
};

}  // namespace journalfile

}  // namespace krb
