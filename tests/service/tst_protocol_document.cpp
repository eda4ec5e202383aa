#include "data/client_table.h"
#include "data/local_data_service.h"
#include "data/schema.h"
#include "data/table_layouts.h"
#include "raw_peer.h"
#include "server_thread.h"
#include "service/client_settings.h"
#include "service/handshake.h"
#include "service/remote_data_service.h"
#include "service/wire_format.h"
#include "test_support.h"

#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <algorithm>

// Holds docs/server-protocol.md and docs/server-requests.md to the code, so that a client
// written from them agrees with the server: every request of data/requests.h is listed,
// and the worked examples (the key and proofs of a handshake, a call and its answer byte
// by byte, a slip's re-save) are what the code does with them.

using namespace krb;

namespace {

QString sourceText(const QString& relativePath)
{
    return QString::fromUtf8(
        test::readFile(QStringLiteral(KARUNEDA_SOURCE_DIR "/") + relativePath));
}

QString protocolDoc()
{
    return sourceText(QStringLiteral("docs/server-protocol.md"));
}
QString requestsDoc()
{
    return sourceText(QStringLiteral("docs/server-requests.md"));
}

// The lines from the one that follows `<!-- example: name -->` (or `bytes: name`) to the
// next blank line.
QStringList linesAfterMarker(const QString& doc, const QString& marker)
{
    const QStringList lines = doc.split(u'\n');
    const qsizetype at = lines.indexOf(QStringLiteral("<!-- %1 -->").arg(marker));
    QStringList block;
    for (qsizetype i = at < 0 ? lines.size() : at + 1; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty()) break;
        block << lines[i];
    }
    return block;
}

// The lines inside the fenced block after the marker.
QStringList fencedAfter(const QString& doc, const QString& marker)
{
    QStringList block = linesAfterMarker(doc, marker);
    if (block.size() < 2 || !block.front().startsWith(QLatin1String("```"))
        || block.back() != QLatin1String("```"))
        return {};
    return block.mid(1, block.size() - 2);
}

QStringList cells(const QString& tableLine)
{
    QStringList parts = tableLine.split(u'|');
    if (parts.size() < 3) return {};
    parts = parts.mid(1, parts.size() - 2);
    for (QString& p : parts) p = p.trimmed();
    return parts;
}

// A Markdown table: its column names and its rows, each by column name.
struct Table
{
    QStringList header;
    QList<QMap<QString, QString>> rows;

    // Each row's cells in header order, joined by "|".
    QStringList texts() const
    {
        QStringList out;
        for (const QMap<QString, QString>& row : rows) {
            QStringList values;
            for (const QString& c : header) values << row.value(c);
            out << values.join(u'|');
        }
        return out;
    }
};

Table tableAfter(const QString& doc, const QString& marker)
{
    const QStringList lines = linesAfterMarker(doc, marker);
    Table table;
    if (lines.size() < 2) return table;
    table.header = cells(lines[0]);
    for (const QString& line : lines.mid(2)) {
        const QStringList values = cells(line);
        QMap<QString, QString> row;
        for (qsizetype i = 0; i < table.header.size() && i < values.size(); ++i)
            row.insert(table.header[i], values[i]);
        table.rows << row;
    }
    return table;
}

// The handshake example: each line's first word and the rest.
QMap<QString, QString> handshakeExample(const QString& doc)
{
    QMap<QString, QString> example;
    for (const QString& line : fencedAfter(doc, QStringLiteral("example: handshake")))
        example.insert(line.section(u' ', 0, 0),
                       line.section(u' ', 1, -1, QString::SectionSkipEmpty));
    return example;
}

// The bytes of an annotated dump: each line's hex pairs up to its ";".
QByteArray dumpBytes(const QStringList& lines)
{
    QByteArray hex;
    for (const QString& line : lines) hex += line.section(u';', 0, 0).remove(u' ').toLatin1();
    return QByteArray::fromHex(hex);
}

// The lines of the "## title" section.
QStringList section(const QString& doc, const QString& title)
{
    const QStringList lines = doc.split(u'\n');
    const qsizetype at = lines.indexOf(QStringLiteral("## ") + title);
    QStringList body;
    for (qsizetype i = at < 0 ? lines.size() : at + 1; i < lines.size(); ++i) {
        if (lines[i].startsWith(QLatin1String("## "))) break;
        body << lines[i];
    }
    return body;
}

struct NamedRequest
{
    QString name;
    QString programId;
    QString code;
};

// Every request data/requests.h declares, as written there.
QList<NamedRequest> declaredRequests()
{
    static const QRegularExpression declaration(
        QStringLiteral("inline constexpr Request (\\w+)\\{\"(\\w+)\", \"(\\w+)\"\\};"));
    QList<NamedRequest> found;
    const QString header = sourceText(QStringLiteral("src/data/requests.h"));
    for (auto it = declaration.globalMatch(header); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        found << NamedRequest{m.captured(1), m.captured(2), m.captured(3)};
    }
    return found;
}

// The one whole frame the bytes hold; nullopt for anything else.
std::optional<wire::Frame> frameOf(const QByteArray& bytes)
{
    wire::FrameReader reader(wire::kDefaultResultFrameLimit);
    reader.append(bytes);
    try {
        std::optional<wire::Frame> frame = reader.next();
        if (reader.midFrame()) return std::nullopt;
        return frame;
    } catch (const wire::WireError&) {
        return std::nullopt;
    }
}

template <typename Message>
std::optional<Message> decoded(Message (*decode)(const QByteArray&),
                               const std::optional<wire::Frame>& frame, wire::Type type)
{
    if (!frame || frame->type != type) return std::nullopt;
    try {
        return decode(frame->body);
    } catch (const wire::WireError&) {
        return std::nullopt;
    }
}

QByteArray wholeFrame(const wire::Frame& frame)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(uint32_t(frame.body.size() + 1), bytes.data());
    return bytes + char(frame.type) + frame.body;
}

// The text of a field in the first row of a packet.
QString firstRowText(const DataPacket& packet, const QString& field)
{
    ClientTable t;
    t.SetData(packet);
    t.First();
    return t.FieldByName(field).AsString();
}

// The fixed columns of the re-save example's slip, as its text states them.
const QString kOrganizer = QStringLiteral("春の交換会");
const QString kDate = QStringLiteral("2025/04/01");
const QString kSlip = QStringLiteral("000012");
const QString kSeller = QStringLiteral("山田");

void setLine(ClientTable& lines, const QMap<QString, QString>& values)
{
    // An empty text leaves the value null.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        lines.FieldByName(it.key()).SetAsString(it.value());
}

// A new line of the example slip with the given columns.
void appendLine(ClientTable& lines, const QMap<QString, QString>& values)
{
    namespace k = schema::keisan;
    lines.Append();
    lines.FieldByName(k::ShusaiNM).SetAsString(kOrganizer);
    lines.FieldByName(k::DempyoBi).SetAsString(kDate);
    lines.FieldByName(k::DempyoNo).SetAsString(kSlip);
    lines.FieldByName(k::MeisaiKubun).SetAsString(QStringLiteral("K"));
    lines.FieldByName(k::KaiinCD).SetAsString(QStringLiteral("00000001"));
    lines.FieldByName(k::KaiinNM).SetAsString(kSeller);
    lines.FieldByName(k::KaiinRyakusyo).SetAsString(kSeller);
    setLine(lines, values);
    lines.Post();
}

DataPacket slipCondition(const QString& slipNo)
{
    namespace k = schema::keisan;
    const TableLayout layout = layouts::keisan();
    ClientTable c(layout.tableName, layout.fields);
    c.CreateDataSet();
    c.Append();
    c.FieldByName(k::ShusaiNM).SetAsString(kOrganizer);
    c.FieldByName(k::DempyoBi).SetAsString(kDate);
    c.FieldByName(k::DempyoNo).SetAsString(slipNo);
    c.FieldByName(k::KaiinRyakusyo).SetAsString(kSeller);
    c.Post();
    return c.GetData();
}

// The rows of a packet in the shape of a document's table: the same columns, as text.
Table asTable(const DataPacket& packet, const QStringList& columns)
{
    ClientTable t;
    t.SetData(packet);
    Table table{columns, {}};
    for (t.First(); !t.Eof(); t.Next()) {
        QMap<QString, QString> row;
        for (const QString& c : columns) row.insert(c, t.FieldByName(c).AsString());
        table.rows << row;
    }
    return table;
}

}  // namespace

class TstProtocolDocument : public QObject
{
    Q_OBJECT
private slots:
    // A request added to data/requests.h without its row and section in the requests
    // document fails here; so does a row naming a request the code does not have, or
    // claiming the wrong pair or the wrong "changes tables".
    void everyRequestIsDocumented()
    {
        const QList<NamedRequest> declared = declaredRequests();
        QVERIFY2(declared.size() >= 29, "requests.h no longer reads as expected");
        const QString doc = requestsDoc();
        QMap<QString, QStringList> rows;  // name → program ID, code, changes tables
        for (const QString& line : section(doc, QStringLiteral("Requests at a glance"))) {
            const QStringList c = cells(line);
            if (c.size() < 4 || !c[0].startsWith(u'`')) continue;
            rows.insert(c[0].mid(1, c[0].size() - 2), c.mid(1, 3));
        }
        const QStringList lines = doc.split(u'\n');
        for (const NamedRequest& r : declared) {
            QVERIFY2(rows.contains(r.name), qPrintable(r.name + " has no row"));
            const QString changes = LocalDataService::changesTables(r.programId, r.code)
                                        ? QStringLiteral("yes")
                                        : QStringLiteral("no");
            QCOMPARE(rows.take(r.name), (QStringList{r.programId, r.code, changes}));
            const QString heading = u'`' + r.name + u'`';
            QVERIFY2(std::any_of(lines.begin(), lines.end(),
                                 [&](const QString& l) {
                                     return l.startsWith(QLatin1String("### "))
                                            && l.contains(heading);
                                 }),
                     qPrintable(r.name + " has no section"));
            // The usage entry is the server's own; every other pair the data service's.
            if (r.name != QLatin1String("UsageEntry"))
                QVERIFY2(LocalDataService::knows(r.programId, r.code), qPrintable(r.name));
        }
        QVERIFY2(rows.isEmpty(), qPrintable(QStringList(rows.keys()).join(u' ')));
    }

    void handshakeExampleHolds()
    {
        const QMap<QString, QString> example = handshakeExample(protocolDoc());
        QCOMPARE(example.size(), 6);
        const std::optional<QByteArray> key = secretKey(example[QStringLiteral("SECRET")]);
        QVERIFY(key);
        QCOMPARE(key->toHex(), example[QStringLiteral("K")].toLatin1());
        const QByteArray nc = QByteArray::fromHex(example[QStringLiteral("Nc")].toLatin1());
        const QByteArray ns = QByteArray::fromHex(example[QStringLiteral("Ns")].toLatin1());
        QCOMPARE(nc.size(), wire::kNonceBytes);
        QCOMPARE(ns.size(), wire::kNonceBytes);
        QCOMPARE(handshake::clientProof(*key, QStringLiteral("0001"), nc, ns).toHex(),
                 example[QStringLiteral("PROOF")].toLatin1());
        QCOMPARE(handshake::serverProof(*key, QStringLiteral("0001"), nc, ns).toHex(),
                 example[QStringLiteral("WELCOME")].toLatin1());
    }

    // The call printed in the protocol document, sent byte for byte to a server keyed with
    // the document's stored secret, is answered with exactly the bytes printed after it.
    void callExampleIsServedAsPrinted()
    {
        const QString doc = protocolDoc();
        const QByteArray callBytes = dumpBytes(fencedAfter(doc, QStringLiteral("bytes: call")));
        const QByteArray resultBytes = dumpBytes(fencedAfter(doc, QStringLiteral("bytes: result")));

        // What the text around the dumps says they are.
        const std::optional<wire::Call> call =
            decoded(&wire::decodeCall, frameOf(callBytes), wire::Type::Call);
        QVERIFY(call);
        QCOMPARE(call->programId, QStringLiteral("GTN1100"));
        QCOMPARE(call->operationCode, QStringLiteral("0120"));
        QCOMPARE(call->userCd, QStringLiteral("0001"));
        QCOMPARE(call->pcName, QStringLiteral("PC01"));
        QCOMPARE(firstRowText(call->input, schema::kaiin::KaiinRyakusyo), QStringLiteral("山田"));
        QVERIFY(call->results.isEmpty());
        const std::optional<wire::Result> printed =
            decoded(&wire::decodeResult, frameOf(resultBytes), wire::Type::Result);
        QVERIFY(printed);
        QCOMPARE(printed->result, 1);
        QCOMPARE(printed->results.size(), 1);
        QVERIFY(printed->errors.isEmpty());
        const DataPacket member = printed->results.front();
        QCOMPARE(member.rowCount(), 1);
        QVERIFY(sameLayout(member.fields(), layouts::kaiin().fields));
        QCOMPARE(firstRowText(member, schema::kaiin::KaiinCD), QStringLiteral("00000001"));
        QCOMPARE(firstRowText(member, schema::audit::TorokuNichiji),
                 QStringLiteral("2025/04/01 10:00:00"));
        QCOMPARE(firstRowText(member, schema::audit::TorokuTantoCD), QStringLiteral("ZENKEN"));

        const std::optional<QByteArray> key =
            secretKey(handshakeExample(doc)[QStringLiteral("SECRET")]);
        QVERIFY(key);
        QTemporaryDir dir;
        ServerOptions options;
        options.key = *key;
        test::ServerThread server(dir.path(), options);
        QVERIFY2(server.launch(), qPrintable(server.error()));
        test::RawPeer peer(server.port());
        const std::optional<wire::Frame> welcome = peer.handshake(*key);
        QVERIFY(welcome && welcome->type == wire::Type::Welcome);
        peer.send(callBytes);
        const std::optional<wire::Frame> answer = peer.receive();
        QVERIFY(answer);
        QCOMPARE(wholeFrame(*answer).toHex(' '), resultBytes.toHex(' '));
    }

    // The re-save of a slip in the requests document, replayed through a server: the lines
    // it shows as stored, the rows it shows as sent, and the lines it shows afterwards.
    void resaveExampleHolds()
    {
        const QString doc = requestsDoc();
        const Table stored = tableAfter(doc, QStringLiteral("example: resave-stored"));
        const Table sent = tableAfter(doc, QStringLiteral("example: resave-sent"));
        const Table after = tableAfter(doc, QStringLiteral("example: resave-stored-after"));
        QCOMPARE(stored.rows.size(), 3);
        QCOMPARE(sent.rows.size(), 4);
        QCOMPARE(after.header, stored.header);
        namespace k = schema::keisan;
        namespace w = schema::work;

        QTemporaryDir dir;
        ServerOptions options;
        options.key = test::testKey();
        test::ServerThread server(dir.path(), options);
        QVERIFY2(server.launch(), qPrintable(server.error()));
        RemoteDataService client(test::loopbackSettings(server.port()));
        const TableLayout layout = layouts::keisan();
        QList<DataPacket> results;
        DataPacket errors;

        // The stored lines, saved by user 0001 as a slip's new lines under its number.
        ClientTable lines(layout.tableName, layout.fields);
        lines.CreateDataSet();
        for (QMap<QString, QString> line : stored.rows) {
            line.insert(w::InsertKB, QStringLiteral("1"));
            line.remove(schema::audit::KoshinTantoCD);  // the server writes the caller's
            appendLine(lines, line);
        }
        client.setOperator({QStringLiteral("0001"), QStringLiteral("PC01")});
        QCOMPARE(client.call(requests::UpdateDempyo, lines.GetData(), results, errors), 0);

        // The clerk's save: the loaded lines, changed as the document shows, and the new one.
        QCOMPARE(client.call(requests::GetUriageMeisai, slipCondition(kSlip), results, errors), 3);
        QCOMPARE(asTable(results.front(), stored.header).texts(), stored.texts());
        lines.SetData(results.front());
        for (const QMap<QString, QString>& row : sent.rows) {
            if (lines.Locate(k::MeisaiGyoban, row[k::MeisaiGyoban])) {
                lines.Edit();
                setLine(lines, row);
                lines.Post();
            } else {
                appendLine(lines, row);
            }
        }
        client.setOperator({QStringLiteral("0002"), QStringLiteral("PC02")});
        QCOMPARE(client.call(requests::UpdateDempyo, lines.GetData(), results, errors), 0);
        QVERIFY(results.isEmpty());

        QCOMPARE(client.call(requests::GetUriageMeisai, slipCondition(kSlip), results, errors), 3);
        QCOMPARE(asTable(results.front(), after.header).texts(), after.texts());
        ClientTable afterLines;
        afterLines.SetData(results.front());
        QVERIFY(afterLines.Locate(k::MeisaiGyoban, QStringLiteral("104")));
        QCOMPARE(afterLines.FieldByName(schema::audit::KoshinPcNM).AsString(),
                 QStringLiteral("PC02"));
        QCOMPARE(afterLines.FieldByName(schema::audit::KoshinNichiji).AsString(),
                 QStringLiteral("2025/04/01 10:00:00"));

        // The same four rows as a new slip: one number for all, the greatest held plus one.
        for (lines.First(); !lines.Eof(); lines.Next()) {
            lines.Edit();
            lines.FieldByName(k::DempyoNo).SetAsString(QStringLiteral("新規"));
            lines.FieldByName(w::InsertKB).SetAsString(QStringLiteral("1"));
            lines.FieldByName(w::UpdateKB).Clear();
            lines.FieldByName(w::DeleteKB).Clear();
            lines.Post();
        }
        QCOMPARE(client.call(requests::UpdateDempyo, lines.GetData(), results, errors), 0);
        QCOMPARE(client.call(requests::GetUriageMeisai, slipCondition(QStringLiteral("000013")),
                             results, errors),
                 4);
    }
};

QTEST_GUILESS_MAIN(TstProtocolDocument)
#include "tst_protocol_document.moc"
