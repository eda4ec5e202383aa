#pragma once

#include "data/table_error.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstring>

namespace krb {

// Writes the values of the program's binary formats (table files, change sets): integers
// as their bytes, texts as a u32 byte length and UTF-8.
class ByteWriter
{
public:
    void bytes(const void* p, size_t n) { m_out.append(static_cast<const char*>(p), qsizetype(n)); }
    template <typename T> void put(T v) { bytes(&v, sizeof v); }
    void text(const QString& s)
    {
        const QByteArray u = s.toUtf8();
        put<uint32_t>(uint32_t(u.size()));
        bytes(u.constData(), size_t(u.size()));
    }
    // Empties the buffer but keeps its memory for the next use.
    void clear() { m_out.resize(0); }
    void reserve(size_t n) { m_out.reserve(qsizetype(n)); }
    QByteArray& data() { return m_out; }
    QByteArray take() { return std::move(m_out); }

private:
    QByteArray m_out;
};

// Reads what ByteWriter wrote and never past the end: a read that would go past it throws
// a TableError with the text given for a truncated input.
class ByteReader
{
public:
    ByteReader(const char* p, size_t n, QString truncated)
        : m_p(p), m_end(p + n), m_truncated(std::move(truncated))
    {
    }
    const char* take(size_t n)
    {
        if (remaining() < n) throw TableError(TableError::Kind::File, m_truncated);
        const char* at = m_p;
        m_p += n;
        return at;
    }
    template <typename T> T get()
    {
        T v;
        std::memcpy(&v, take(sizeof v), sizeof v);
        return v;
    }
    QString text()
    {
        const uint32_t n = get<uint32_t>();
        return QString::fromUtf8(take(n), qsizetype(n));
    }
    bool atEnd() const { return m_p == m_end; }
    const char* position() const { return m_p; }
    size_t remaining() const { return size_t(m_end - m_p); }

private:
    const char* m_p;
    const char* m_end;
    QString m_truncated;
};

}  // namespace krb
