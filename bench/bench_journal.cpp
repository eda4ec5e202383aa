// The commit journal (KRB.JNL) on a large statement table.
// Usage: bench_journal [ROWS]   (default: 1000000)
// Figures, one a line:
//   save_journal_median_ms  a 25-line new slip saved through the data service, journal
//                           record written and fdatasync'ed before the answer
//   save_plain_median_ms    the same save without a journal
//   journal_median_ms       the journal's part of a save (encode, write, fdatasync)
//   encode_median_ms        encoding the change set (part of journal_median_ms)
//   fsync_share             (journal_median_ms - encode_median_ms) / save_journal_median_ms:
//                           writing and fdatasync
//   replay_ms               start-up replay of one busy day: 400 requests, 10,000 lines
//   load_ms, load_empty_journal_ms  loading the six tables, and the same followed by
//                           opening an empty journal
#include "bench_util.h"
#include "statement_folder.h"
#include "table_requests.h"

#include "data/client_table.h"
#include "data/journal.h"
#include "data/local_data_service.h"
#include "data/main_tables.h"
#include "data/table_layouts.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <stdexcept>

using namespace krb;
using namespace krb::bench;

namespace {

constexpr int kRuns = 21;
constexpr int kDayRequests = 400;

// Times each commit of the journal it passes on to.
class TimedSink : public ChangeSink
{
public:
    explicit TimedSink(Journal& journal) : m_journal(journal) {}
    void commit(const ChangeSet& changes) override
    {
        Stopwatch e;
        const QByteArray bytes = changes.encode();
        encodeRuns.add(e.ms());
        Stopwatch w;
        m_journal.commit(changes);
        runs.add(w.ms());
        bytesPerRecord = bytes.size();
    }
    Runs runs;
    Runs encodeRuns;
    qsizetype bytesPerRecord = 0;

private:
    Journal& m_journal;
};

void loadFolder(MainTables& tables, const QString& folder)
{
    tables.createAll();
    const QList<TableLayout> files = layouts::tableFiles();
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString path = QDir(folder).filePath(files[i].fileName);
        if (!QFileInfo::exists(path)) continue;
        tables.fileTables()[i]->LoadFromFile(path);
        tables.fileTables()[i]->SetIndexFieldNames(files[i].indexNames);
    }
}

DataPacket slip(int i)
{
    return test::newSlipRequest(QStringLiteral("東京交換会"), QStringLiteral("2024/06/01"),
                                QStringLiteral("売方%1").arg(i % 50), 25);
}

void call(LocalDataService& service, const DataPacket& input)
{
    QList<DataPacket> results;
    DataPacket errors;
    if (service.call(requests::UpdateDempyo, input, results, errors) != 0)
        throw std::runtime_error("slip save failed");
}

void run(uint32_t rows, const QString& folder)
{
    // The folder: a large statement table saved under an empty journal.
    writeStatementFolder(folder, rows);

    MainTables tables;
    Stopwatch loadWatch;
    loadFolder(tables, folder);
    const double loadMs = loadWatch.ms();
    Journal journal(folder);
    Stopwatch openWatch;
    journal.open(tables.fileTables(), {});
    const double openMs = openWatch.ms();

    LocalDataService journaled(tables);
    TimedSink sink(journal);
    journaled.setChangeSink(&sink);
    Runs journalRuns;
    for (int i = 0; i < kRuns; ++i) {
        const DataPacket input = slip(i);
        Stopwatch w;
        call(journaled, input);
        journalRuns.add(w.ms());
    }
    // The rest of a busy day, so the journal holds 400 requests of 25 lines.
    for (int i = kRuns; i < kDayRequests; ++i) call(journaled, slip(i));
    // Then the same saves without a journal (they stay out of it, so the replay below
    // sees exactly the day).
    LocalDataService plain(tables);
    Runs plainRuns;
    for (int i = 0; i < kRuns; ++i) {
        const DataPacket input = slip(i);
        Stopwatch w;
        call(plain, input);
        plainRuns.add(w.ms());
    }
    std::printf("rows=%u save_plain_median_ms=%.2f\n", rows, plainRuns.median());
    std::printf("rows=%u save_journal_median_ms=%.2f %s\n", rows, journalRuns.median(),
                journalRuns.median() < 10 ? "ok" : "MISSED");
    std::printf("rows=%u journal_median_ms=%.2f\n", rows, sink.runs.median());
    std::printf("rows=%u encode_median_ms=%.3f record_bytes=%lld\n", rows,
                sink.encodeRuns.median(), static_cast<long long>(sink.bytesPerRecord));
    std::printf("rows=%u fsync_share=%.2f\n", rows,
                (sink.runs.median() - sink.encodeRuns.median()) / journalRuns.median());

    // Start-up after a crash: the same files, the day replayed.
    MainTables again;
    loadFolder(again, folder);
    Journal replaying(folder);
    Stopwatch replayWatch;
    const Journal::OpenReport report = replaying.open(again.fileTables(), {});
    const double replayMs = replayWatch.ms();
    if (report.restored != kDayRequests || !report.problem.isEmpty())
        throw std::runtime_error("replay restored " + std::to_string(report.restored));
    std::printf("rows=%u replay_ms=%.1f requests=%d %s\n", rows, replayMs, report.restored,
                replayMs < 1000 ? "ok" : "MISSED");
    std::printf("rows=%u load_ms=%.1f load_empty_journal_ms=%.1f journal_open_ms=%.3f\n", rows,
                loadMs, loadMs + openMs, openMs);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const uint32_t rows = argc > 1 ? uint32_t(std::strtoul(argv[1], nullptr, 10)) : 1000000;
    printLoadAverage();
    QTemporaryDir dir;
    try {
        run(rows, dir.path());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_journal: %s\n", e.what());
        return 1;
    }
    return 0;
}
