/*
 * Tests AppServer on a ServerThread over a temporary folder, using RawPeer connections and a
 * RemoteDataService clerk. The cases cover the handshake in both directions, refusals and their
 * delays, and the order of answers to calls sent together. They also cover log lines built from
 * client text, the bound on connections still handshaking, and closing a connection on malformed
 * input. Most tests end with stop() and check the journal's pending record count, which, with no
 * save at stop, counts the changes the server answered. The short timeouts in options() keep the
 * cut-off cases within RawPeer's 10-second waits.
 */
#include "data/schema.h"
#include "raw_peer.h"
#include "server_thread.h"
#include "service/handshake.h"
#include "service/remote_data_service.h"
#include "table_requests.h"
#include "test_support.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <random>

using namespace krb;

namespace {

// Base refusal delay; wrongSecretIsRefusedSlowly expects the n-th refusal from one address to take
// at least n times this.
constexpr int kRefusalDelayMs = 200;

ServerOptions options()
{
    ServerOptions o;
    o.key = test::testKey();
    o.refusalDelayMs = kRefusalDelayMs;
    // Far below RawPeer's 10 s, so a peer that stops in the middle of a frame is closed before
    // waitClosed gives up.
    o.readTimeoutMs = 300;
    o.handshakeTimeoutMs = 2000;
    // 64 KiB; the over-limit cases below declare one byte or more beyond it.
    o.callFrameLimit = 64 * 1024;
    return o;
}


QByteArray lengthOnly(uint32_t length)
{
    // A four-byte big-endian length with no body, e.g. 4097 gives 00 00 10 01.
    QByteArray out(4, '\0');
    qToBigEndian(length, out.data());
    return out;
}

QByteArray hello()
{
    // A fixed 32-byte nonce: these tests only need the greeting to be well formed.
    return wire::encode(wire::Hello{wire::kProtocolVersion, QByteArray(32, 'n')});
}

QByteArray changingCall(const QString& member = QStringLiteral("侵入"))
{
    // A member lookup call under the operator EVIL. The tests expect result 1 and one journal
    // record when it is accepted, and look for its member name in the rows to show that a bad
    // peer's call was never stored.
    return wire::encode(wire::Call{QStringLiteral("GTN1100"), QStringLiteral("0120"),
                                   wire::kProtocolVersion, QStringLiteral("EVIL"),
                                   QStringLiteral("PC"), test::memberLookupRequest(member), {}});
}

// The short name in the first row of a result's first table.
QString firstAbbreviation(const wire::Result& result)
{
    // Empty when there is no table, no short-name field or no row.
    if (result.results.isEmpty()) return {};
    const ColumnStore& store = result.results.front().store();
    const int field = store.fieldIndex(schema::kaiin::KaiinRyakusyo);
    return field < 0 || store.rowCount() == 0 ? QString() : store.column(field).get(0).s;
}

}  // namespace

class TstAppServer : public QObject
{
    Q_OBJECT
private slots:
    void rightSecretIsWelcomedBothWays()
    {
        QTemporaryDir dir;
        test::ServerThread server(dir.path(), options());
        QVERIFY(server.launch());
        test::RawPeer peer(server.port());
        const std::optional<wire::Frame> welcome = peer.handshake(test::testKey());
        QVERIFY(welcome);
        QCOMPARE(welcome->type, wire::Type::Welcome);
        // The WELCOME carries the server's proof over both nonces, so the client checks the server
        // as well.
        QCOMPARE(wire::decodeProof(welcome->body).mac,
                 handshake::serverProof(test::testKey(), wire::kProtocolVersion,
                                        peer.clientNonce, peer.serverNonce));
        peer.send(changingCall());
        const std::optional<wire::Frame> result = peer.receive();
        QVERIFY(result);
        QCOMPARE(result->type, wire::Type::Result);
        QCOMPARE(wire::decodeResult(result->body).result, 1);
        server.stop();
        // One record for the one change answered, since stop() does not save.
        QCOMPARE(server.journalRecordsAtStop(), 1);
    }

    // Calls that arrive together are answered in order, each once its change is durable,
    // whether they share one sync or each has its own.
    void callsArrivingTogetherAnsweredInOrder_data()
    {
        QTest::addColumn<bool>("groupCommit");
        QTest::newRow("one sync for all") << true;
        QTest::newRow("a sync each") << false;
    }

    void callsArrivingTogetherAnsweredInOrder()
    {
        QFETCH(bool, groupCommit);
        QTemporaryDir dir;
        ServerOptions o = options();
        o.groupCommit = groupCommit;
        test::ServerThread server(dir.path(), o);
        QVERIFY(server.launch());
        test::RawPeer peer(server.port());
        QCOMPARE(peer.handshake(test::testKey())->type, wire::Type::Welcome);
        const QStringList members{QStringLiteral("青木"), QStringLiteral("石井"),
                                  QStringLiteral("上田"), QStringLiteral("江口")};
        QByteArray calls;
        for (const QString& m : members) calls += changingCall(m);
        // A single write, so the server reads all four calls together.
        peer.send(calls);
        for (const QString& m : members) {
            const std::optional<wire::Frame> answer = peer.receive();
            QVERIFY(answer && answer->type == wire::Type::Result);
            const wire::Result result = wire::decodeResult(answer->body);
            QCOMPARE(result.result, 1);
            // Answers come in send order: the n-th carries the n-th member.
            QCOMPARE(firstAbbreviation(result), m);
        }
        server.stop();
        // One record per call.
        QCOMPARE(server.journalRecordsAtStop(), 4);
    }

    // Each refusal waits, and a second one from the same address waits longer.
    void wrongSecretIsRefusedSlowly()
    {
        QTemporaryDir dir;
        test::ServerThread server(dir.path(), options());
        QVERIFY(server.launch());
        const QByteArray wrongKey(32, 'w');
        for (int attempt = 1; attempt <= 2; ++attempt) {
            test::RawPeer peer(server.port());
            QElapsedTimer waited;
            waited.start();
            const std::optional<wire::Frame> answer = peer.handshake(wrongKey);
            QVERIFY(answer);
            QCOMPARE(answer->type, wire::Type::Refused);
            // Attempt 1 takes at least 200 ms, attempt 2 at least 400 ms.
            QVERIFY(waited.elapsed() >= kRefusalDelayMs * attempt);
            QVERIFY(wire::decodeRefused(answer->body).message.contains(
                QStringLiteral("共有の秘密が一致しません")));
            QVERIFY(peer.waitClosed());
        }
        server.stop();
        const QByteArray log = test::readFile(server.logPath());
        QCOMPARE(log.count("wrong secret"), 2);
        // The key appears in the log neither as hex nor as Base64.
        QVERIFY(!log.contains(test::testKey().toHex()));
        QVERIFY(!log.contains(test::testKey().toBase64()));
        QCOMPARE(server.journalRecordsAtStop(), 0);
    }

    // What a client names itself goes into the log, but never as a line of its own.
    void clientTextsCannotForgeLogLines()
    {
        QTemporaryDir dir;
        test::ServerThread server(dir.path(), options());
        QVERIFY(server.launch());
        test::RawPeer peer(server.port());
        QCOMPARE(peer.handshake(test::testKey())->type, wire::Type::Welcome);
        // Line breaks of several kinds (LF, CR LF and U+2028) in the program id, the user and the
        // PC name.
        peer.send(wire::encode(wire::Call{QStringLiteral("GTN1100\ncall forged"),
                                          QStringLiteral("0100"), wire::kProtocolVersion,
                                          QStringLiteral("U\r\nrefused 10.0.0.1: x"),
                                          QStringLiteral("PC\u2028"), DataPacket(), {}}));
        const std::optional<wire::Frame> result = peer.receive();
        QVERIFY(result && result->type == wire::Type::Result);
        server.stop();
        const QString log = QString::fromUtf8(test::readFile(server.logPath()));
        QVERIFY2(log.contains(QStringLiteral("user=U??refused 10.0.0.1: x pc=PC? "
                                             "GTN1100?call forged 0100 result=-9")),
                 qPrintable(log));
        QVERIFY(!log.contains(QStringLiteral("\ncall forged")));
        QVERIFY(!log.contains(QStringLiteral("\nrefused 10.0.0.1")));
    }

    // Strangers that never finish their handshake hold only a bounded number of
    // connections; a clerk already in is served all the same.
    void pendingConnectionsAreBounded()
    {
        QTemporaryDir dir;
        ServerOptions bounded = options();
        bounded.maxPendingConnections = 2;
        test::ServerThread server(dir.path(), bounded);
        QVERIFY(server.launch());
        // The clerk connects and completes a call before any stranger arrives.
        RemoteDataService clerk(test::loopbackSettings(server.port()));
        QList<DataPacket> results;
        DataPacket errors;
        QCOMPARE(clerk.call(requests::GetKaiinMaster, DataPacket(), results, errors), 0);
        test::RawPeer first(server.port());
        test::RawPeer second(server.port());
        test::RawPeer third(server.port());
        // With two strangers already pending, the third is closed.
        QVERIFY(third.waitClosed());
        QCOMPARE(clerk.call(requests::GetKaiinMaster, DataPacket(), results, errors), 0);
        first.send(hello());
        const std::optional<wire::Frame> challenge = first.receive();
        // The first stranger, still pending, was not dropped and can still begin its handshake.
        QVERIFY(challenge && challenge->type == wire::Type::Challenge);
        server.stop();
        QVERIFY(test::readFile(server.logPath()).contains("too many connections"));
    }

    void otherProtocolVersionIsRefused()
    {
        QTemporaryDir dir;
        test::ServerThread server(dir.path(), options());
        QVERIFY(server.launch());
        test::RawPeer peer(server.port());
        const std::optional<wire::Frame> answer =
            peer.handshake(test::testKey(), QStringLiteral("0002"));
        QVERIFY(answer);
        QCOMPARE(answer->type, wire::Type::Refused);
        const QString message = wire::decodeRefused(answer->body).message;
        // The refusal names both the version sent, 0002, and 0001.
        QVERIFY2(message.contains(QStringLiteral("0002")) && message.contains(
                     QStringLiteral("0001")), qPrintable(message));
        QVERIFY(peer.waitClosed());
    }

    // A bad peer is cut off while a clerk already connected goes on being served, and
    // nothing the bad peer sent reaches the tables.
    void badInputClosesOnlyThatConnection_data()
    {
        QTest::addColumn<bool>("authenticated");
        QTest::addColumn<QByteArray>("bytes");
        // One byte over the 4096-byte limit that applies before the handshake.
        QTest::newRow("greeting over the handshake limit") << false << lengthOnly(4097);
        QTest::newRow("empty frame") << false << lengthOnly(0);
        QTest::newRow("unknown type") << false << (lengthOnly(2) + "\x09x");
        QTest::newRow("random bytes")
            << false << QByteArray("\x00\x00\x00\x05\x01\xfe\x11!?", 9);
        QTest::newRow("call before the handshake") << false << changingCall();
        // Ten bytes of a greeting and then silence; the 300 ms read timeout has to close it.
        QTest::newRow("greeting cut off (read timeout)") << false << hello().left(10);
        QTest::newRow("proof instead of a greeting")
            << false << wire::encodeProof(QByteArray(32, 'p'));
        // One byte over the callFrameLimit set in options().
        QTest::newRow("call over the frame limit") << true << lengthOnly(64 * 1024 + 1);
        QTest::newRow("call with a damaged body")
            << true << (lengthOnly(8) + QByteArray("\x06\x00\x00\x00\x07GTN", 8));
        QTest::newRow("call cut off (read timeout)") << true << changingCall().left(40);
        QTest::newRow("greeting again after the handshake") << true << hello();
    }

    void badInputClosesOnlyThatConnection()
    {
        QFETCH(bool, authenticated);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        test::ServerThread server(dir.path(), options());
        QVERIFY(server.launch());
        RemoteDataService clerk(test::loopbackSettings(server.port()));
        clerk.setOperator(Operator{QStringLiteral("USER01"), QStringLiteral("PC01")});
        QList<DataPacket> results;
        DataPacket errors;
        // The clerk's connection is open before the bad peer arrives.
        QCOMPARE(clerk.call(requests::GetKaiinMaster, DataPacket(), results, errors), 0);

        test::RawPeer bad(server.port());
        if (authenticated) {
            const std::optional<wire::Frame> welcome = bad.handshake(test::testKey());
            QVERIFY(welcome && welcome->type == wire::Type::Welcome);
        }
        bad.send(bytes);
        QVERIFY(bad.waitClosed());

        QCOMPARE(clerk.call(requests::FindOrAddKaiin,
                            test::memberLookupRequest(QStringLiteral("山田")), results, errors),
                 1);
        QVERIFY(clerk.isOpen());
        server.stop();
        // Only the clerk's change: the bad peer's bytes left no record, and its member appears in
        // no row.
        QCOMPARE(server.journalRecordsAtStop(), 1);
        QVERIFY(!server.rowsAtStop().join(u'\n').contains(QStringLiteral("侵入")));
        QVERIFY(test::readFile(server.logPath()).contains("closed 127.0.0.1"));
    }

    // Thousands of random frames, from a fixed seed, before and after the handshake: each
    // closes its connection, the clerk goes on being served and no table changes.
    void randomFramesAreRefused()
    {
        QTemporaryDir dir;
        test::ServerThread server(dir.path(), options());
        QVERIFY(server.launch());
        RemoteDataService clerk(test::loopbackSettings(server.port()));
        clerk.setOperator(Operator{QStringLiteral("USER01"), QStringLiteral("PC01")});
        QList<DataPacket> results;
        DataPacket errors;
        QCOMPARE(clerk.call(requests::FindOrAddKaiin,
                            test::memberLookupRequest(QStringLiteral("山田")), results, errors),
                 1);

        // A fixed seed, so a failing frame number names the same bytes on every run.
        std::mt19937 random(20251213);
        const auto below = [&random](uint32_t n) { return uint32_t(random() % n); };
        constexpr int kFrames = 3000;
        for (int i = 0; i < kFrames; ++i) {
            // Odd frames are sent after a successful handshake, even ones before any handshake.
            const bool authenticated = i % 2 == 1;
            QByteArray payload(qsizetype(1 + below(300)), Qt::Uninitialized);
            for (char& c : payload) c = char(below(256));
            // A call now and then, so the call decoder sees damaged calls too.
            if (authenticated && i % 3 == 0) payload[0] = char(wire::Type::Call);
            const bool oversized = below(20) == 0;
            const uint32_t limit = authenticated ? 64 * 1024 : 4096;
            // About 1 in 20 frames declares a length from limit + 1 up to limit + 2^20 but sends
            // only the payload, so the declared length is past the limit whatever the payload
            // holds.
            QByteArray frame =
                lengthOnly(oversized ? limit + 1 + below(1u << 20) : uint32_t(payload.size()));
            frame += payload;

            test::RawPeer peer(server.port());
            if (authenticated) {
                const std::optional<wire::Frame> welcome = peer.handshake(test::testKey());
                QVERIFY(welcome && welcome->type == wire::Type::Welcome);
            }
            peer.send(frame);
            QVERIFY2(peer.waitClosed(), qPrintable(QStringLiteral("frame %1 kept open").arg(i)));
        }

        // The clerk is still answered after all 3000 frames.
        QCOMPARE(clerk.call(requests::GetKaiinMaster, DataPacket(), results, errors), 1);
        QVERIFY(clerk.isOpen());
        server.stop();
        // Only the clerk's one change, so none of the random frames reached the tables.
        QCOMPARE(server.journalRecordsAtStop(), 1);
        // The clerk's one connection served it throughout.
        QCOMPARE(test::readFile(server.logPath()).count("usage 起動開始 by USER01"), 1);
    }
};

QTEST_GUILESS_MAIN(TstAppServer)
#include "tst_app_server.moc"
