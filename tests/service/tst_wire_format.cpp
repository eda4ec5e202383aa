/*
 * Round-trips each wire message through its encoder, the FrameReader and its decoder, and checks
 * that broken frames and bodies end in wire::WireError. Every message is framed by an encode
 * function, split back out by only(), which demands exactly one whole frame, and then handed to
 * the matching decode function. Faults in the frame itself are caught by FrameReader::next().
 * Faults in the body pass the reader and must be caught by the decoders. Tables for Call and
 * Result come from the kaiin layout filled with member rows and from an errors table that has no
 * rows.
 */
#include "data/client_table.h"
#include "data/table_layouts.h"
#include "member_rows.h"
#include "service/wire_format.h"

#include <QRandomGenerator>
#include <QTest>
#include <QtEndian>

using namespace krb;

namespace {

// Table of the kaiin layout filled by test::fillMembers; callAndResultRoundTrip expects three rows
// from it.
DataPacket members()
{
    const TableLayout layout = layouts::kaiin();
    ClientTable t(layout.tableName, layout.fields);
    test::fillMembers(t);
    return t.GetData();
}

// CreateDataSet opens the errors table with its columns and no rows, so the packet is a table and
// not an empty DataPacket; the round trip must keep that difference.
DataPacket noRows()
{
    const TableLayout layout = layouts::errors();
    ClientTable t(layout.tableName, layout.fields);
    t.CreateDataSet();
    return t.GetData();
}

QByteArray nonce(char fill) { return QByteArray(wire::kNonceBytes, fill); }

// A frame of a given type around any body.
QByteArray frame(uint8_t type, const QByteArray& body)
{
    // Four-byte big-endian length counting the type byte plus the body: a 3-byte body gives a
    // length of 4 and 8 bytes in all. Any type byte can be written, so unknown types can be tested
    // too.
    QByteArray out(4, '\0');
    qToBigEndian(uint32_t(body.size() + 1), out.data());
    out.append(char(type));
    return out + body;
}

wire::Frame only(const QByteArray& bytes, qint64 limit = wire::kDefaultCallFrameLimit)
{
    // Reads exactly one frame. Nothing parsed means the bytes were short, and a partial frame
    // after it means bytes were left over; both throw the same error type as real decode faults,
    // so the tests treat them alike.
    wire::FrameReader reader(limit);
    reader.append(bytes);
    std::optional<wire::Frame> f = reader.next();
    if (!f) throw wire::WireError("incomplete");
    if (reader.midFrame()) throw wire::WireError("bytes left over");
    return *f;
}

QByteArray packetBytes(const QList<DataPacket>& list)
{
    QByteArray all;
    // The '|' after each packet marks where it ends, so the comparison covers the list's order as
    // well as its bytes.
    for (const DataPacket& p : list) all += wire::encodePacket(p) + '|';
    return all;
}

}  // namespace

class TstWireFormat : public QObject
{
    Q_OBJECT
private slots:
    void handshakeMessagesRoundTrip()
    {
        const wire::Hello hello{QStringLiteral("0001"), nonce('h')};
        wire::Frame f = only(wire::encode(hello));
        QCOMPARE(f.type, wire::Type::Hello);
        QVERIFY(wire::decodeHello(f.body) == hello);

        f = only(wire::encodeChallenge(nonce('c')));
        QCOMPARE(f.type, wire::Type::Challenge);
        QCOMPARE(wire::decodeChallenge(f.body).nonce, nonce('c'));

        // The Welcome body is read back with decodeProof, so the test holds Welcome and Proof to
        // one layout carrying a single MAC.
        f = only(wire::encodeWelcome(nonce('w')));
        QCOMPARE(f.type, wire::Type::Welcome);
        QCOMPARE(wire::decodeProof(f.body).mac, nonce('w'));

        // Japanese text checks that non-ASCII messages come back unchanged.
        const wire::Refused refused{QStringLiteral("拒否しました")};
        f = only(wire::encode(refused));
        QCOMPARE(f.type, wire::Type::Refused);
        QCOMPARE(wire::decodeRefused(f.body).message, refused.message);
    }

    void callAndResultRoundTrip()
    {
        // results holds an empty DataPacket and a table with no rows; the checks below prove the
        // two still differ after decoding.
        const wire::Call call{QStringLiteral("GTN1100"), QStringLiteral("0200"),
                              QStringLiteral("0001"), QStringLiteral("担当01"),
                              QStringLiteral("PC-01"), members(), {DataPacket(), noRows()}};
        const wire::Frame f = only(wire::encode(call));
        QCOMPARE(f.type, wire::Type::Call);
        const wire::Call back = wire::decodeCall(f.body);
        QCOMPARE(back.programId, call.programId);
        QCOMPARE(back.operationCode, call.operationCode);
        QCOMPARE(back.fixed, call.fixed);
        QCOMPARE(back.userCd, call.userCd);
        QCOMPARE(back.pcName, call.pcName);
        QCOMPARE(back.input.rowCount(), 3);
        // Comparing encodings checks every value and row at once, without a field-by-field walk.
        QCOMPARE(wire::encodePacket(back.input), wire::encodePacket(call.input));
        QCOMPARE(back.results.size(), 2);
        QVERIFY(back.results[0].isEmpty());
        QVERIFY(!back.results[1].isEmpty());
        QCOMPARE(back.results[1].rowCount(), 0);

        const wire::Result result{-9, {members(), noRows()}, noRows()};
        const wire::Result rb = wire::decodeResult(only(wire::encode(result)).body);
        QCOMPARE(rb.result, -9);
        QCOMPARE(packetBytes(rb.results), packetBytes(result.results));
        QCOMPARE(wire::encodePacket(rb.errors), wire::encodePacket(result.errors));
    }

    void framesArriveInPieces()
    {
        const QByteArray a = wire::encodeChallenge(nonce('a'));
        const QByteArray b = wire::encode(wire::Refused{QStringLiteral("x")});
        // The handshake limit is enough for both of these small frames.
        wire::FrameReader reader(wire::kHandshakeFrameLimit);
        const QByteArray stream = a + b;
        QList<wire::Frame> got;
        // Feeding one byte at a time and draining with while after each append checks that the
        // reader keeps a partial length and body across calls and yields each frame once it is
        // whole.
        for (char byte : stream) {
            reader.append(QByteArray(1, byte));
            while (std::optional<wire::Frame> f = reader.next()) got << *f;
        }
        QCOMPARE(got.size(), 2);
        QCOMPARE(got[0].type, wire::Type::Challenge);
        QCOMPARE(got[1].type, wire::Type::Refused);
        QVERIFY(!reader.midFrame());
    }

    void badFramesRejected_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("limit");
        const qint64 small = wire::kHandshakeFrameLimit;
        // Only a length prefix one past the limit, with no body behind it: the reader must refuse
        // on the prefix rather than wait for the bytes.
        QByteArray over(4, '\0');
        qToBigEndian(uint32_t(small + 1), over.data());
        QTest::newRow("over the limit, refused on its length alone") << over << small;
        // A length of zero leaves no room for the type byte.
        QTest::newRow("empty frame") << QByteArray(4, '\0') << small;
        // 0 and 8 sit just below and just above the range randomBytesNeverCrash draws types from;
        // 255 is the top of the byte.
        QTest::newRow("unknown type 0") << frame(0, nonce('x')) << small;
        QTest::newRow("unknown type 8") << frame(8, nonce('x')) << small;
        QTest::newRow("unknown type 255") << frame(255, {}) << small;
    }

    void badFramesRejected()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, limit);
        wire::FrameReader reader(limit);
        reader.append(bytes);
        // Every row must fail in next() itself, before any body decoder runs.
        QVERIFY_THROWS_EXCEPTION(wire::WireError, reader.next());
    }

    void badBodiesRejected_data()
    {
        QTest::addColumn<QByteArray>("frame");
        const QByteArray hello = wire::encode(wire::Hello{QStringLiteral("0001"), nonce('h')});
        const QByteArray call = wire::encode(
            wire::Call{QStringLiteral("GTN1100"), QStringLiteral("0100"), QStringLiteral("0001"),
                       QStringLiteral("U"), QStringLiteral("P"), members(), {noRows()}});
        const QByteArray result = wire::encode(wire::Result{3, {members()}, DataPacket()});
        // cut drops bytes from the end and grow appends them. Both rewrite the length prefix to
        // the new size minus its own four bytes, so only() still sees one whole frame and the
        // fault lies in the body alone.
        const auto cut = [](const QByteArray& f, int drop) {
            QByteArray out = f.left(f.size() - drop);
            qToBigEndian(uint32_t(out.size() - 4), out.data());
            return out;
        };
        const auto grow = [](const QByteArray& f, const QByteArray& extra) {
            QByteArray out = f + extra;
            qToBigEndian(uint32_t(out.size() - 4), out.data());
            return out;
        };
        QTest::newRow("hello, nonce short") << cut(hello, 1);
        QTest::newRow("hello, bytes after") << grow(hello, "x");
        // These rows build bodies by hand with frame(); the row names say which part is wrong.
        QTest::newRow("hello, version longer than the body") << frame(1, "\xff\xff\xff\x00");
        QTest::newRow("hello, version not UTF-8")
            << frame(1, QByteArray("\x00\x00\x00\x02\xff\xfe", 6) + nonce('n'));
        QTest::newRow("challenge, empty") << frame(2, {});
        QTest::newRow("proof, long") << frame(3, nonce('p') + "!");
        QTest::newRow("refused, text cut") << frame(5, QByteArray("\x00\x00\x00\x09" "ab", 6));
        QTest::newRow("call, cut in its packets") << cut(call, 7);
        QTest::newRow("call, bytes after") << grow(call, QByteArray(4, '\0'));
        QTest::newRow("result, cut") << cut(result, 1);
        QByteArray damaged = call;
        // XOR with 0x5a flips bits of the byte 20 from the end of the call frame. The frame stays
        // whole, but its packet data no longer reads back.
        damaged[damaged.size() - 20] = char(damaged[damaged.size() - 20] ^ 0x5a);
        QTest::newRow("call, packet bytes damaged") << damaged;
        QTest::newRow("result, packet count beyond the body")
            << frame(7, QByteArray("\x00\x00\x00\x00\x7f\xff\xff\xff", 8));
        QTest::newRow("result, packet that is no table")
            << frame(7, QByteArray("\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x03"
                                   "abc\x00\x00\x00\x00", 19));
    }

    void badBodiesRejected()
    {
        QFETCH(QByteArray, frame);
        // only() must accept every row, which proves each fault is caught by the decoder and not
        // by the reader.
        const wire::Frame f = only(frame);
        const auto decode = [&] {
            switch (f.type) {
            case wire::Type::Hello: wire::decodeHello(f.body); break;
            case wire::Type::Challenge: wire::decodeChallenge(f.body); break;
            case wire::Type::Proof:
            // Proof and Welcome bodies share decodeProof.
            case wire::Type::Welcome: wire::decodeProof(f.body); break;
            case wire::Type::Refused: wire::decodeRefused(f.body); break;
            case wire::Type::Call: wire::decodeCall(f.body); break;
            case wire::Type::Result: wire::decodeResult(f.body); break;
            }
        };
        QVERIFY_THROWS_EXCEPTION(wire::WireError, decode());
    }

    // Random bytes either decode as some message or are refused; nothing else happens.
    void randomBytesNeverCrash()
    {
        // A fixed seed makes every run draw the same 2000 frames, so a failure repeats.
        QRandomGenerator random(20250401);
        int refused = 0;
        for (int i = 0; i < 2000; ++i) {
            // Bodies of 0 to 63 bytes and types 1 to 7, each framed with a correct length.
            QByteArray body(int(random.bounded(64)), Qt::Uninitialized);
            for (char& c : body) c = char(random.bounded(256));
            const uint8_t type = uint8_t(1 + random.bounded(7));
            try {
                const wire::Frame f = only(frame(type, body));
                // Types other than Call, Result and Hello are all read with decodeRefused. Any
                // exception other than WireError escapes the catch and fails the test.
                if (f.type == wire::Type::Call) wire::decodeCall(f.body);
                else if (f.type == wire::Type::Result) wire::decodeResult(f.body);
                else if (f.type == wire::Type::Hello) wire::decodeHello(f.body);
                else wire::decodeRefused(f.body);
            } catch (const wire::WireError&) {
                ++refused;
            }
        }
        // At least 1900 of the 2000 frames, 95%, must be refused; a few random bodies may happen
        // to decode.
        QVERIFY(refused > 1900);
    }
};

QTEST_GUILESS_MAIN(TstWireFormat)
#include "tst_wire_format.moc"
