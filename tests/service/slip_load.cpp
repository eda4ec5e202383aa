/*
 * Builds deterministic slips, drives clients that save them concurrently and checks what the
 * server stored. Each line carries a tag naming its client, slip and line in the product name, and
 * its seller and amount are fixed functions of those numbers. That lets checkStoredSlips,
 * sentTotals and lineTotals recompute what should exist from the acknowledged lists alone.
 * SlipLoad starts one thread per client. Each thread writes only its own acknowledged list, while
 * the shared counters are atomics that the test thread polls.
 */
#include "slip_load.h"

#include "data/client_table.h"
#include "data/requests.h"
#include "data/schema.h"
#include "data/table_layouts.h"
#include "service/remote_data_service.h"
#include "statement_lines.h"
#include "test_support.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

namespace krb::test {

namespace {

// Connection losses and database refusals together; a client that reaches this many stops and
// marks the load failed.
constexpr int kMaxFailuresPerClient = 2000;

QString tag(int client, int slip, int line)
{
    return QStringLiteral("C%1S%2L%3").arg(client).arg(slip).arg(line);
}

// Whether the first error row is a database error.
bool databaseError(const DataPacket& errors)
{
    return firstErrorCode(errors).startsWith(QLatin1String("ORA"));
}

}  // namespace

QString loadSeller(int client) { return QStringLiteral("売手%1").arg(client); }

// Slip 3 has 4 lines, slip 4 has 1.
int loadSlipLines(int slip) { return 1 + slip % 4; }

qint64 loadLineYen(int client, int slip, int line)
{
    return 100 * (client + 1) + 7 * slip + line;
}

DataPacket loadSlipRequest(int client, int slip)
{
    namespace k = schema::keisan;
    ClientTable work(QStringLiteral("cdsDTL"), layouts::keisan().fields);
    work.CreateDataSet();
    for (int i = 0; i < loadSlipLines(slip); ++i) {
        const QString yen = QString::number(loadLineYen(client, slip, i));
        // Lines are numbered from 101, and the member code is client + 1 padded to eight digits,
        // e.g. 00000001 for client 0.
        const StatementLine line{QStringLiteral("本部"), QStringLiteral("2025/04/01"),
                                 QStringLiteral("新規"), QString::number(101 + i),
                                 QStringLiteral("%1").arg(client + 1, 8, 10, QLatin1Char('0')),
                                 loadSeller(client), loadSeller(client),
                                 QStringLiteral("00000099"), QStringLiteral("買手商店"),
                                 QStringLiteral("買手"), tag(client, slip, i),
                                 QStringLiteral("1"), yen, yen, QStringLiteral("0"),
                                 QStringLiteral("0001"), QStringLiteral("担当")};
        appendStatementLine(work, line);
        work.Edit();
        work.FieldByName(schema::work::InsertKB).SetAsString(QStringLiteral("1"));
        work.Post();
    }
    return work.GetData();
}

SlipLoad::SlipLoad(ClientSettings settings, int clients, int slipsPerClient)
    : m_settings(std::move(settings)), m_slipsPerClient(slipsPerClient),
      m_acknowledged(size_t(clients))
{
}

SlipLoad::~SlipLoad() { wait(); }

void SlipLoad::start()
{
    for (int c = 0; c < int(m_acknowledged.size()); ++c) {
        // The lambda captures this, so the SlipLoad must outlive its threads; the destructor waits
        // for them.
        m_threads.emplace_back(QThread::create([this, c] { run(c); }));
        m_threads.back()->start();
    }
}

bool SlipLoad::wait()
{
    for (auto& t : m_threads) t->wait();
    return !m_failed.load();
}

void SlipLoad::run(int client)
{
    RemoteDataService service(m_settings);
    service.setOperator(Operator{QStringLiteral("USER%1").arg(client, 2, 10, QLatin1Char('0')),
                                 QStringLiteral("PC%1").arg(client, 2, 10, QLatin1Char('0'))});
    // Only this thread writes this entry, and the test reads acknowledged() after wait().
    QList<int>& acknowledged = m_acknowledged[size_t(client)];
    int failures = 0;
    // The slip number advances on every attempt, so a lost or refused slip is never sent again and
    // acknowledged numbers can have gaps.
    for (int slip = 0; acknowledged.size() < m_slipsPerClient; ++slip) {
        QList<DataPacket> results;
        DataPacket errors;
        const int r = service.call(requests::UpdateDempyo, loadSlipRequest(client, slip),
                                   results, errors);
        if (r == 0) {
            acknowledged << slip;
            ++m_acknowledgedCount;
        } else if (r == service::kConnectionLost && ++failures < kMaxFailuresPerClient) {
            ++m_lostCount;
            QThread::msleep(20);
        } else if (r == service::kErrors && databaseError(errors)
                   && ++failures < kMaxFailuresPerClient) {
            ++m_refusedCount;
            QThread::msleep(20);
        } else {
            m_failed = true;
            return;
        }
    }
}

QString checkStoredSlips(const DataPacket& statementLines,
                         const std::vector<QList<int>>& acknowledged)
{
    namespace k = schema::keisan;
    static const QRegularExpression tagged(QStringLiteral("^C(\\d+)S(\\d+)L(\\d+)$"));
    ClientTable t;
    t.SetData(statementLines);
    // Per slip ("C1S5"): its slip number and the lines seen.
    QHash<QString, QString> numberOf;
    QHash<QString, QSet<int>> linesOf;
    QHash<QString, QString> slipOfNumber;
    // Each line's tag ties it to a slip; a slip under two numbers, a number given to two slips or
    // a line seen twice is reported at once.
    for (t.First(); !t.Eof(); t.Next()) {
        const QString product = t.FieldByName(k::SyohinNM).AsString();
        const QRegularExpressionMatch m = tagged.match(product);
        if (!m.hasMatch()) return QStringLiteral("untagged line ") + product;
        const QString slip = QStringLiteral("C%1S%2").arg(m.captured(1), m.captured(2));
        const QString number = t.FieldByName(k::DempyoNo).AsString();
        if (numberOf.contains(slip) && numberOf[slip] != number)
            return slip + QStringLiteral(" under two slip numbers");
        numberOf[slip] = number;
        if (slipOfNumber.contains(number) && slipOfNumber[number] != slip)
            return QStringLiteral("slip number %1 given twice").arg(number);
        slipOfNumber[number] = slip;
        const int line = m.captured(3).toInt();
        if (linesOf[slip].contains(line)) return slip + QStringLiteral(" has a line twice");
        linesOf[slip].insert(line);
    }
    for (auto it = linesOf.cbegin(); it != linesOf.cend(); ++it) {
        // The slip number follows the first S of the key, e.g. C12S7 gives 7, which must have 1 +
        // 7 % 4 = 4 lines.
        const int slip = it.key().mid(it.key().indexOf(u'S') + 1).toInt();
        if (it.value().size() != loadSlipLines(slip))
            return it.key() + QStringLiteral(" half stored");
    }
    // Stored slips that were never acknowledged are accepted here, since a save that got -999 may
    // have been stored.
    for (int c = 0; c < int(acknowledged.size()); ++c)
        for (int slip : acknowledged[size_t(c)])
            if (!linesOf.contains(QStringLiteral("C%1S%2").arg(c).arg(slip)))
                return QStringLiteral("acknowledged C%1S%2 missing").arg(c).arg(slip);
    return {};
}

QMap<QString, qint64> sentTotals(const std::vector<QList<int>>& acknowledged)
{
    QMap<QString, qint64> totals;
    for (int c = 0; c < int(acknowledged.size()); ++c)
        for (int slip : acknowledged[size_t(c)])
            for (int line = 0; line < loadSlipLines(slip); ++line)
                totals[loadSeller(c)] += loadLineYen(c, slip, line);
    return totals;
}

QMap<QString, qint64> lineTotals(const DataPacket& statementLines)
{
    namespace k = schema::keisan;
    ClientTable t;
    t.SetData(statementLines);
    QMap<QString, qint64> out;
    for (t.First(); !t.Eof(); t.Next())
        out[t.FieldByName(k::KaiinRyakusyo).AsString()] +=
            t.FieldByName(k::Kingaku).AsCurrency().raw() / Currency::kScale;
    return out;
}

QMap<QString, qint64> periodTotals(const DataPacket& totals)
{
    namespace p = schema::periodTotals;
    ClientTable t;
    t.SetData(totals);
    QMap<QString, qint64> out;
    for (t.First(); !t.Eof(); t.Next()) {
        const Currency sum = t.FieldByName(p::SoGokei).AsCurrency();
        // Rows whose total is null are left out of the map rather than counted as zero.
        if (!t.FieldByName(p::SoGokei).IsNull())
            out[t.FieldByName(p::KaiinRyakusyo).AsString()] = sum.raw() / Currency::kScale;
    }
    return out;
}

DataPacket noConditions()
{
    // One condition row whose only field is never set.
    ClientTable t(QStringLiteral("cdsSearch"), {FieldDef::text(schema::keisan::ShusaiNM, 50)});
    t.CreateDataSet();
    t.Append();
    t.Post();
    return t.GetData();
}

}  // namespace krb::test
