#pragma once

#include "data/data_packet.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace krb::wire {

// The protocol between RemoteDataService and karuneda-server, described in
// docs/server-protocol.md. Every frame is a 4-byte big-endian payload length and the
// payload: one type byte and the message body.

// The fixed text of every call; it names the protocol version.
inline const QString kProtocolVersion = QStringLiteral("0001");

constexpr int kNonceBytes = 32;
constexpr int kProofBytes = 32;
constexpr int kLengthBytes = 4;
// Limits of one frame's payload.
constexpr qint64 kHandshakeFrameLimit = 4 * 1024;
constexpr qint64 kDefaultCallFrameLimit = qint64(64) * 1024 * 1024;
constexpr qint64 kDefaultResultFrameLimit = qint64(1) << 30;
// The largest length the 4-byte prefix can carry.
constexpr qint64 kMaxFrameLength = qint64(UINT32_MAX);

enum class Type : uint8_t {
    Hello = 1,
    Challenge = 2,
    Proof = 3,
    Welcome = 4,
    Refused = 5,
    Call = 6,
    Result = 7,
};

// A message that does not decode: the connection it came on is closed.
class WireError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct Hello
{
    QString version;
    QByteArray nonce;  // kNonceBytes
    bool operator==(const Hello&) const = default;
};

struct Challenge
{
    QByteArray nonce;
    bool operator==(const Challenge&) const = default;
};

// Proof (client) and Welcome (server) carry one HMAC each.
struct Proof
{
    QByteArray mac;  // kProofBytes
    bool operator==(const Proof&) const = default;
};

struct Refused
{
    QString message;
    bool operator==(const Refused&) const = default;
};

struct Call
{
    QString programId;
    QString operationCode;
    QString fixed;
    QString userCd;
    QString pcName;
    DataPacket input;
    QList<DataPacket> results;  // the result layouts the caller passed
};

struct Result
{
    int32_t result = 0;
    QList<DataPacket> results;
    DataPacket errors;
};

// The whole frame (length prefix included) of each message.
QByteArray encode(const Hello& m);
QByteArray encodeChallenge(const QByteArray& nonce);
QByteArray encodeProof(const QByteArray& mac);
QByteArray encodeWelcome(const QByteArray& mac);
QByteArray encode(const Refused& m);
QByteArray encode(const Call& m);
QByteArray encode(const Result& m);

// A payload taken off the stream: its type byte and body.
struct Frame
{
    Type type = Type::Hello;
    QByteArray body;
};

// Message bodies back; each raises WireError on anything that is not exactly one
// well-made message of its kind (short, long, bad lengths, bad packet bytes).
Hello decodeHello(const QByteArray& body);
Challenge decodeChallenge(const QByteArray& body);
Proof decodeProof(const QByteArray& body);  // Proof and Welcome
Refused decodeRefused(const QByteArray& body);
Call decodeCall(const QByteArray& body);
Result decodeResult(const QByteArray& body);

// Packets: an empty packet (no fields) is zero bytes, any other the table-file encoding.
QByteArray encodePacket(const DataPacket& packet);
DataPacket decodePacket(const QByteArray& bytes);

// Takes frames off a byte stream as they arrive, refusing any frame whose payload is
// longer than the limit (or empty, or of an unknown type) before reading it.
class FrameReader
{
public:
    explicit FrameReader(qint64 limit) : m_limit(limit) {}
    void setLimit(qint64 limit) { m_limit = limit; }
    qint64 limit() const { return m_limit; }

    void append(const QByteArray& bytes) { m_buffer.append(bytes); }
    // The next whole frame, nullopt while it is incomplete; raises WireError for a frame
    // that breaks the limit or names no known type.
    std::optional<Frame> next();
    // Whether part of a frame has arrived and the rest is awaited.
    bool midFrame() const { return !m_buffer.isEmpty(); }
    qint64 buffered() const { return m_buffer.size(); }

private:
    qint64 m_limit;
    QByteArray m_buffer;
};

}  // namespace krb::wire
