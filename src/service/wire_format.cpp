/*
 * Turns each protocol message into one whole frame and back. An anonymous Writer builds a frame
 * from the front: it leaves four bytes for the length, writes the type byte and the fields, and
 * fills in the length at finish(). A Reader walks a message body field by field, and every decode
 * function ends with end(), so a body with bytes left over is refused. Packets travel as
 * length-prefixed table-file bytes. FrameReader cuts whole frames off a growing buffer, and the
 * bodies it yields, with the type byte removed, are what the decode functions take.
 */
#include "service/wire_format.h"

#include "data/table_error.h"
#include "data/table_file.h"

#include <QtEndian>

#include <numeric>

namespace krb::wire {

namespace {

// Integers big-endian, texts and byte blocks as a u32 length and their bytes.
class Writer
{
public:
    // The four placeholder bytes come first, so the length that finish() writes counts the type
    // byte and everything after it.
    explicit Writer(Type type) { m_out.resize(kLengthBytes); u8(uint8_t(type)); }
    void u8(uint8_t v) { m_out.append(char(v)); }
    void u32(uint32_t v)
    {
        char b[4];
        qToBigEndian(v, b);
        m_out.append(b, 4);
    }
    void i32(int32_t v) { u32(uint32_t(v)); }
    void raw(const QByteArray& bytes) { m_out.append(bytes); }
    void block(const QByteArray& bytes)
    {
        // The u32 prefix can carry no more than kMaxFrameLength, so a longer block is refused
        // rather than having its length wrap.
        if (qint64(bytes.size()) > kMaxFrameLength) throw WireError("block too long");
        u32(uint32_t(bytes.size()));
        m_out.append(bytes);
    }
    void text(const QString& s) { block(s.toUtf8()); }
    void packet(const DataPacket& p) { block(encodePacket(p)); }
    void packets(const QList<DataPacket>& list)
    {
        u32(uint32_t(list.size()));
        for (const DataPacket& p : list) packet(p);
    }
    QByteArray finish()
    {
        const qint64 payload = m_out.size() - kLengthBytes;
        if (payload > kMaxFrameLength) throw WireError("message too long for one frame");
        // Example: a Refused frame with the message "ok" has a payload of 1 type byte + 4 length
        // bytes + 2 text bytes = 7, so the whole frame is 11 bytes.
        qToBigEndian(uint32_t(payload), m_out.data());
        return std::move(m_out);
    }

private:
    QByteArray m_out;
};

class Reader
{
public:
    // The Reader keeps a reference, so the body must outlive it; each decode function here uses it
    // within one call.
    explicit Reader(const QByteArray& body) : m_body(body) {}
    const char* take(qint64 n)
    {
        // The check compares n with the bytes that remain, so a huge n cannot overflow m_at + n.
        if (n < 0 || n > m_body.size() - m_at) throw WireError("message shorter than it says");
        const char* p = m_body.constData() + m_at;
        m_at += n;
        return p;
    }
    uint32_t u32() { return qFromBigEndian<uint32_t>(take(4)); }
    int32_t i32() { return int32_t(u32()); }
    QByteArray raw(qint64 n) { return QByteArray(take(n), n); }
    QByteArray block() { const qint64 n = u32(); return raw(n); }
    QString text()
    {
        const QByteArray bytes = block();
        QString s = QString::fromUtf8(bytes);
        // QString::fromUtf8 replaces bad sequences instead of failing, so only bytes that
        // re-encode to themselves are taken as text.
        if (s.toUtf8() != bytes) throw WireError("text is not UTF-8");
        return s;
    }
    DataPacket packet() { return decodePacket(block()); }
    QList<DataPacket> packets()
    {
        const uint32_t n = u32();
        // Every packet takes at least its 4-byte length.
        if (qint64(n) * 4 > m_body.size() - m_at) throw WireError("packet count too large");
        QList<DataPacket> list;
        list.reserve(n);
        for (uint32_t i = 0; i < n; ++i) list << packet();
        return list;
    }
    void end() const
    {
        if (m_at != m_body.size()) throw WireError("bytes after the message");
    }

private:
    const QByteArray& m_body;
    qint64 m_at = 0;
};

QByteArray macFrame(Type type, const QByteArray& bytes, int size)
{
    // Challenge, Proof and Welcome bodies are bare fixed-size bytes with no length prefix. The
    // size is checked here because the decoders take exactly that many bytes.
    if (bytes.size() != size) throw WireError("wrong nonce or proof size");
    Writer w(type);
    w.raw(bytes);
    return w.finish();
}

}  // namespace

QByteArray encodePacket(const DataPacket& packet)
{
    // An empty packet is zero bytes, the form that decodePacket turns back into an empty packet.
    if (packet.isEmpty()) return {};
    const ColumnStore& store = packet.store();
    // Every stored row 0..n-1 is written in storage order, along with the packet's ordering names
    // joined by ';'.
    std::vector<uint32_t> rows(store.rowCount());
    std::iota(rows.begin(), rows.end(), 0u);
    return encodeTable(store, rows, store.orderedBy().join(u';'));
}

DataPacket decodePacket(const QByteArray& bytes)
{
    if (bytes.isEmpty()) return DataPacket();
    try {
        ColumnStore store = decodeTable(bytes, QStringLiteral("packet"));
        // A table without fields is refused, because the empty packet already has its own
        // zero-byte form.
        if (store.fieldCount() == 0) throw WireError("packet without fields");
        return DataPacket(std::move(store));
    } catch (const TableError& e) {
        throw WireError(e.what());
    }
}

QByteArray encode(const Hello& m)
{
    if (m.nonce.size() != kNonceBytes) throw WireError("wrong nonce size");
    Writer w(Type::Hello);
    w.text(m.version);
    // The nonce follows the version text with no length; its size was checked above, and
    // decodeHello reads exactly kNonceBytes.
    w.raw(m.nonce);
    return w.finish();
}

QByteArray encodeChallenge(const QByteArray& nonce)
{
    return macFrame(Type::Challenge, nonce, kNonceBytes);
}

QByteArray encodeProof(const QByteArray& mac) { return macFrame(Type::Proof, mac, kProofBytes); }

QByteArray encodeWelcome(const QByteArray& mac)
{
    return macFrame(Type::Welcome, mac, kProofBytes);
}

QByteArray encode(const Refused& m)
{
    Writer w(Type::Refused);
    w.text(m.message);
    return w.finish();
}

QByteArray encode(const Call& m)
{
    Writer w(Type::Call);
    w.text(m.programId);
    w.text(m.operationCode);
    w.text(m.fixed);
    w.text(m.userCd);
    w.text(m.pcName);
    w.packet(m.input);
    w.packets(m.results);
    return w.finish();
}

QByteArray encode(const Result& m)
{
    Writer w(Type::Result);
    w.i32(m.result);
    w.packets(m.results);
    w.packet(m.errors);
    return w.finish();
}

Hello decodeHello(const QByteArray& body)
{
    Reader r(body);
    Hello m;
    m.version = r.text();
    m.nonce = r.raw(kNonceBytes);
    r.end();
    return m;
}

Challenge decodeChallenge(const QByteArray& body)
{
    Reader r(body);
    Challenge m{r.raw(kNonceBytes)};
    r.end();
    return m;
}

Proof decodeProof(const QByteArray& body)
{
    Reader r(body);
    Proof m{r.raw(kProofBytes)};
    r.end();
    return m;
}

Refused decodeRefused(const QByteArray& body)
{
    Reader r(body);
    Refused m{r.text()};
    r.end();
    return m;
}

Call decodeCall(const QByteArray& body)
{
    Reader r(body);
    Call m;
    m.programId = r.text();
    m.operationCode = r.text();
    m.fixed = r.text();
    m.userCd = r.text();
    m.pcName = r.text();
    m.input = r.packet();
    m.results = r.packets();
    r.end();
    return m;
}

Result decodeResult(const QByteArray& body)
{
    Reader r(body);
    Result m;
    m.result = r.i32();
    m.results = r.packets();
    m.errors = r.packet();
    r.end();
    return m;
}

std::optional<Frame> FrameReader::next()
{
    if (m_buffer.size() < kLengthBytes) return std::nullopt;
    const qint64 length = qFromBigEndian<uint32_t>(m_buffer.constData());
    // The length is judged as soon as its four bytes arrive, before the body is buffered, so an
    // oversized frame is refused without waiting for it.
    if (length == 0) throw WireError("empty frame");
    if (length > m_limit) throw WireError("frame over the size limit");
    if (m_buffer.size() == kLengthBytes) return std::nullopt;
    const uint8_t type = uint8_t(m_buffer[kLengthBytes]);
    if (type < uint8_t(Type::Hello) || type > uint8_t(Type::Result))
        throw WireError("unknown frame type");
    // Example: a length of 5 needs 9 buffered bytes, and the body is then the 4 bytes after the
    // type byte.
    if (m_buffer.size() < kLengthBytes + length) return std::nullopt;
    Frame frame{Type(type), m_buffer.mid(kLengthBytes + 1, length - 1)};
    // Only the frame just taken is removed and bytes of later frames stay, so the caller calls
    // next() again until it returns nullopt.
    m_buffer.remove(0, kLengthBytes + length);
    return frame;
}

}  // namespace krb::wire
