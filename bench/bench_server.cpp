// The application server on loopback over a large statement table.
// Usage: bench_server [ROWS] [folder|postgres]   (default: 1000000, both stores)
// Each store in turn: the table folder (journal) and a PostgreSQL database on a throwaway
// local cluster (the folder copied in first). Figures, one a line, each with its store:
//   server_start_ms                      loading the tables (folder: files and journal;
//                                        PostgreSQL: COPY of the six tables) and listening
//   save_median_ms, save_p99_ms          a new 25-line slip (UpdateDempyo) through
//                                        RemoteDataService: call, server, journal sync or
//                                        database commit, answer
//   day_statement_median_ms, ..._p99_ms  one member's statement lines of one day (1520)
//   day_totals_median_ms, ..._p99_ms     the daily totals of one organizer's day (1530)
//   saves_per_s                          25-line slips saved by 8 clients at once
//   server_save_execute_median_ms        the server's own time for one of those saves
#include "bench_util.h"
#include "pg_cluster.h"
#include "server_thread.h"
#include "statement_folder.h"
#include "statement_generator.h"
#include "table_requests.h"
#include "test_support.h"

#include "data/client_table.h"
#include "data/requests.h"
#include "data/schema.h"
#include "data/table_layouts.h"
#include "pgstore/pg_copy.h"
#include "pgstore/postgres_store.h"
#include "service/remote_data_service.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace krb;
using namespace krb::bench;

namespace {

constexpr int kRuns = 201;
constexpr int kClients = 8;
constexpr int kSavesPerClient = 50;
const char* g_store = "folder";  // the store the figures printed are of

DataPacket slip(int i)
{
    return test::newSlipRequest(QStringLiteral("東京交換会"), QStringLiteral("2024/06/01"),
                                QStringLiteral("売方%1").arg(i % 50), 25);
}

DataPacket conditions(const QList<std::pair<QString, QString>>& values)
{
    FieldDefs fields;
    for (const auto& v : values) fields << FieldDef::text(v.first, 50);
    ClientTable t(QStringLiteral("cdsSearch"), fields);
    t.CreateDataSet();
    t.Append();
    for (const auto& [name, value] : values) t.FieldByName(name).SetAsString(value);
    t.Post();
    return t.GetData();
}

// The organizer, day and seller of the line in the middle of the generated table.
struct Day
{
    QString organizer, date, member;
};

Day middleDay(uint32_t rows)
{
    StatementGenConfig config;
    config.rows = rows;
    StatementGenerator generator(config);
    StatementLine line;
    for (uint32_t i = 0; i <= rows / 2 && generator.next(line); ++i) {
    }
    return {generator.organizers()[size_t(line.organizer)], generator.days()[size_t(line.day)],
            generator.members()[size_t(line.member)].shortName};
}

int call(RemoteDataService& service, const Request& request, const DataPacket& input,
         QList<DataPacket> results = {})
{
    DataPacket errors;
    const int r = service.call(request, input, results, errors);
    if (r < 0) throw std::runtime_error("request failed: " + std::to_string(r));
    return r;
}

// found: the rows the request answered (lines, or members with totals); -1: not shown.
void print(const char* name, uint32_t rows, const Runs& runs, double goalMs, int found = -1)
{
    std::printf("store=%s rows=%u %s_median_ms=%.2f %s_p99_ms=%.2f goal_median_ms<%.0f %s", g_store,
                rows, name, runs.median(), name, runs.percentile(0.99), goalMs,
                runs.median() < goalMs ? "ok" : "MISSED");
    if (found >= 0) std::printf(" rows_answered=%d", found);
    std::printf("\n");
}

void run(uint32_t rows, test::ServerThread& server)
{
    Stopwatch startWatch;
    if (!server.launch()) throw std::runtime_error(server.error().toStdString());
    std::printf("store=%s rows=%u server_start_ms=%.0f\n", g_store, rows, startWatch.ms());

    RemoteDataService client(test::loopbackSettings(server.port()));
    client.setOperator(Operator{QStringLiteral("USER01"), QStringLiteral("PC01")});
    call(client, requests::GetTantoMaster, DataPacket());  // connect and usage entry

    Runs saves;
    for (int i = 0; i < kRuns; ++i) {
        const DataPacket input = slip(i);
        Stopwatch w;
        call(client, requests::UpdateDempyo, input);
        saves.add(w.ms());
    }
    print("save", rows, saves, 15);

    namespace c = schema::queryConditions;
    const Day day = middleDay(rows);
    const DataPacket statement = conditions({{c::ShusaiNM, day.organizer},
                                             {c::KaishiHizuke, day.date},
                                             {c::SyuryoHizuke, day.date},
                                             {c::Ryakusyo, day.member}});
    Runs statements;
    int lines = 0;
    for (int i = 0; i < kRuns; ++i) {
        Stopwatch w;
        lines = call(client, requests::GetKeisanSyoMeisai, statement);
        statements.add(w.ms());
    }
    print("day_statement", rows, statements, 5, lines);

    const DataPacket daily = conditions({{c::ShusaiNM, day.organizer}, {c::DempyoBi, day.date}});
    const QList<DataPacket> dailyLayouts{
        DataPacket(ColumnStore(layouts::dailySalesTotals().fields)),
        DataPacket(ColumnStore(layouts::dailyPurchaseTotals().fields))};
    Runs totals;
    int members = 0;
    for (int i = 0; i < kRuns; ++i) {
        Stopwatch w;
        members = call(client, requests::GetNichiSyukei, daily, dailyLayouts);
        totals.add(w.ms());
    }
    print("day_totals", rows, totals, 5, members);

    std::atomic<int> failed{0};
    std::vector<std::unique_ptr<QThread>> threads;
    Stopwatch loadWatch;
    for (int c = 0; c < kClients; ++c) {
        threads.emplace_back(QThread::create([&, c] {
            RemoteDataService own(test::loopbackSettings(server.port()));
            own.setOperator(Operator{QStringLiteral("USER%1").arg(c), QStringLiteral("PC")});
            for (int i = 0; i < kSavesPerClient; ++i) {
                QList<DataPacket> results;
                DataPacket errors;
                if (own.call(requests::UpdateDempyo, slip(c * 1000 + i), results, errors) != 0)
                    ++failed;
            }
        }));
        threads.back()->start();
    }
    for (auto& t : threads) t->wait();
    const double perSecond = kClients * kSavesPerClient / (loadWatch.ms() / 1000.0);
    if (failed > 0) throw std::runtime_error("saves failed under load");
    std::printf("store=%s rows=%u saves_per_s=%.0f clients=%d slip_lines=25 goal>=200 %s\n",
                g_store, rows, perSecond, kClients, perSecond >= 200 ? "ok" : "MISSED");
    client.close();
    server.stop();

    // The server's own time for each save of the load (its request log), the sync aside.
    Runs executed;
    const QList<QByteArray> log = test::readFile(server.logPath()).split('\n');
    static const QRegularExpression saveLine(QStringLiteral("GTN1000 0200 .* ms=(\\d+)"));
    for (qsizetype i = log.size() - 1; i >= 0 && executed.count() < kClients * kSavesPerClient;
         --i) {
        const QRegularExpressionMatch m = saveLine.match(QString::fromUtf8(log[i]));
        if (m.hasMatch()) executed.add(m.captured(1).toDouble());
    }
    if (executed.count() > 0)
        std::printf("store=%s rows=%u server_save_execute_median_ms=%.0f (whole ms, under load)\n",
                    g_store, rows, executed.median());
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const uint32_t rows = argc > 1 ? uint32_t(std::strtoul(argv[1], nullptr, 10)) : 1000000;
    printLoadAverage();
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QTemporaryDir dir;
    ServerOptions options;
    options.key = test::testKey();
    try {
        writeStatementFolder(dir.path(), rows);
        test::PgCluster cluster;
        PgSettings db;
        if (only != QLatin1String("folder")) {
            QString error;
            if (!cluster.start(&error) || !cluster.createDatabase(QStringLiteral("bench"), &error))
                throw std::runtime_error(error.toStdString());
            db = cluster.settings(QStringLiteral("bench"));
            Stopwatch copyWatch;
            if (!pgcopy::toDatabase(dir.path(), db, &error))
                throw std::runtime_error(error.toStdString());
            std::printf("store=postgres rows=%u pg_import_ms=%.0f\n", rows, copyWatch.ms());
        }
        if (only != QLatin1String("postgres")) {
            test::ServerThread server(dir.path(), options);
            run(rows, server);
        }
        if (only != QLatin1String("folder")) {
            g_store = "postgres";
            test::ServerThread server([db] { return std::make_unique<PostgresStore>(db); },
                                      dir.path(), options);
            run(rows, server);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_server: %s\n", e.what());
        return 1;
    }
    return 0;
}
