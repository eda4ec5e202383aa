// Loading and saving the statement table file, next to SQLite doing the same.
// Usage: bench_tables [ROWS...]   (default: 1000000 5000000)
//        bench_tables --write-folder FOLDER ROWS   (a table folder with ROWS lines; tables
//                                                   already there, such as masters, stay)
// One line per figure; see bench/README.md for what each one means.

#include "bench_util.h"
#include "sqlite_reference.h"
#include "statement_folder.h"
#include "statement_generator.h"

#include "data/client_table.h"
#include "data/schema.h"
#include "data/table_file.h"
#include "data/table_layouts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <zlib.h>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <numeric>
#include <sys/stat.h>
#include <unistd.h>

using namespace krb;
using namespace krb::bench;

namespace {

// Each timed step in benchSave and benchLoad is repeated this many times. Figures use the best,
// and some also the median.
constexpr int kRuns = 3;
// Appending row by row is measured on at most this many rows; it is a per-row figure.
constexpr uint32_t kAppendSampleRows = 200000;
// targetNote prints a verdict only from this size upward, unless given another threshold.
constexpr uint32_t kTargetRows = 1000000;
// The size at which cost must still grow linearly: loaded within a second, under 1 GB.
constexpr uint32_t kLargeRows = 5000000;
// Bytes per MiB, used to print memoryBytes in MB.
constexpr double kMiB = 1024.0 * 1024.0;

const char* verdict(bool ok) { return ok ? "ok" : "MISSED"; }

// The identity order 0..n-1, so a store that has no order of its own is encoded in row order.
std::vector<uint32_t> allRows(uint32_t n)
{
    std::vector<uint32_t> rows(n);
    std::iota(rows.begin(), rows.end(), 0u);
    return rows;
}

// The floor: the file's bytes into a fresh buffer with plain read().
void readWholeFile(const QString& path)
{
    // This is timed as the lower bound for a load. Allocating the buffer on each call is part of
    // that cost.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("open");
    struct stat st;
    ::fstat(fd, &st);
    std::unique_ptr<char[]> buf(new char[size_t(st.st_size)]);
    size_t done = 0;
    // read() may return fewer bytes than asked, so it loops. A zero return before st_size bytes,
    // or an error, throws.
    while (done < size_t(st.st_size)) {
        const ssize_t n = ::read(fd, buf.get() + done, size_t(st.st_size) - done);
        if (n <= 0) throw std::runtime_error("read");
        done += size_t(n);
    }
    ::close(fd);
}

// Load and index together, as a full load is timed. The caller owns the table.
std::unique_ptr<ClientTable> loadStatements(const QString& path)
{
    const TableLayout layout = layouts::keisan();
    auto t = std::make_unique<ClientTable>(layout.tableName, layout.fields);
    t->LoadFromFile(path);
    t->SetIndexFieldNames(layout.indexNames);
    return t;
}

// Child process: the resident memory a freshly loaded statement table takes.
int measureLoadMemory(const QString& path)
{
    const int64_t before = procStatusKb("VmRSS");
    const int64_t faults = minorFaults();
    Stopwatch w;
    auto t = loadStatements(path);
    const double ms = w.ms();
    const int64_t loadFaults = minorFaults() - faults;
    const int64_t after = procStatusKb("VmRSS");
    const int64_t hwm = procStatusKb("VmHWM");
    std::printf("%d %lld %lld %lld %zu %.1f %lld\n", t->RecordCount(), (long long)before,
                (long long)after, (long long)hwm, t->Store().memoryBytes(), ms,
                (long long)loadFaults);
    return 0;
}

// Child process: SQLite's read into plain rows, as at program start.
int measureSqliteRead(const QString& dbPath, uint32_t n)
{
    std::vector<PlainStatementRow> rows;
    const int64_t faults = minorFaults();
    Stopwatch w;
    rows.reserve(n);
    sqliteReadAll(dbPath, layouts::keisan().fields, rows);
    const double ms = w.ms();
    std::printf("%zu %.1f %lld\n", rows.size(), ms, (long long)(minorFaults() - faults));
    return 0;
}

// Sums only the first rowCount amounts. benchLoad compares this total with the sum over the rows
// SQLite reads back.
int64_t sumAmounts(const ColumnStore& store)
{
    const Column& c = store.column(store.fieldIndex(schema::keisan::Kingaku));
    return std::accumulate(c.longs().begin(), c.longs().begin() + store.rowCount(), int64_t(0));
}

// Example: n=1000000 with what "<=0.1" and ok true gives " target<=0.1 ok". Below from it gives an
// empty string.
std::string targetNote(uint32_t n, const char* what, bool ok, uint32_t from = kTargetRows)
{
    return n >= from ? std::string(" target") + what + ' ' + verdict(ok) : std::string();
}

// Generates n lines both ways, reports the per-row cost of Append/Post and returns the
// columns built directly.
ColumnStore generate(uint32_t n)
{
    const TableLayout layout = layouts::keisan();
    StatementGenConfig config;
    config.rows = n;
    Stopwatch genWatch;
    ColumnStore generated = generateStatementStore(config);
    const double genMs = genWatch.ms();

    StatementGenConfig sample = config;
    sample.rows = std::min(n, kAppendSampleRows);
    ClientTable appended(layout.tableName, layout.fields);
    appended.CreateDataSet();
    Stopwatch w;
    appendStatementRows(appended, sample);
    const double ms = w.ms();
    // Both ways must give the same rows, byte for byte once encoded.
    const QByteArray viaRows = encodeTable(appended.Store(), appended.Order(), {});
    const QByteArray viaColumns = sample.rows == n
        ? encodeTable(generated, allRows(n), {})
        : encodeTable(generateStatementStore(sample), allRows(sample.rows), {});

    // The same number of Append + Post with no field set: the per-row cost of the
    // table itself, apart from setting the values.
    ClientTable bare(layout.tableName, layout.fields);
    bare.CreateDataSet();
    // Controls stay disabled only during the timed loop.
    bare.DisableControls();
    Stopwatch bw;
    for (uint32_t i = 0; i < sample.rows; ++i) {
        bare.Append();
        bare.Post();
    }
    const double bareMs = bw.ms();
    bare.EnableControls();
    // Per-row figures are ms*1000/rows. Example: 400 ms over 200000 rows prints 2.00 us per row.
    std::printf("rows=%u generate_ms=%.1f append_post_rows=%u append_post_ms=%.1f "
                "append_post_us_per_row=%.2f empty_append_post_us_per_row=%.2f "
                "generator_check=%s\n",
                n, genMs, sample.rows, ms, ms * 1000.0 / sample.rows,
                bareMs * 1000.0 / sample.rows, viaRows == viaColumns ? "ok" : "MISMATCH");
    std::fflush(stdout);
    return generated;
}

// Saving next to SQLite inserting; runs alternate so that both meet the same
// machine. Returns the file's bytes for checking the loads.
QByteArray benchSave(uint32_t n, ClientTable& table, const QString& path, const QString& dbPath)
{
    const TableLayout layout = layouts::keisan();
    // Encoded once, outside the runs, with the index names a save writes. Returned so that loads
    // can be checked against the saved bytes.
    const QByteArray encoded = encodeTable(table.Store(), table.Order(), layout.indexNames);
    Runs encodes, crcs, saves, inserts, saveCpus, insertCpus;
    int64_t saveFaults = 0;
    // Prepared once, outside the timings, and reused by every insert.
    const SqliteSource source = prepareSqliteSource(table.Store());
    for (int i = 0; i < kRuns; ++i) {
        // Encoding alone, the pieces dropped as they come (what a save does apart from
        // writing them).
        size_t encodedBytes = 0;
        Stopwatch e;
        // The callback only counts bytes, so this times encoding without keeping the output. The
        // total is checked against the one-shot encoding.
        encodeTableTo(table.Store(), table.Order(), layout.indexNames,
                      [&](const char*, size_t size) { encodedBytes += size; });
        encodes.add(e.ms());
        if (encodedBytes != size_t(encoded.size()))
            std::printf("rows=%u encode_check=MISMATCH\n", n);
        Stopwatch c;
        // CRC over the whole encoded buffer, timed apart from the save.
        const uLong crc = crc32_z(0L, reinterpret_cast<const Bytef*>(encoded.constData()),
                                  size_t(encoded.size()));
        crcs.add(c.ms());
        if (crc == 0) std::printf("rows=%u crc32=0\n", n);  // uses the result, keeps the call
        const int64_t faults = minorFaults();
        Stopwatch s;
        CpuStopwatch sc;
        // Timed in wall time and CPU time. The fault count kept is that of the last run only.
        table.SaveToFile(path);
        saves.add(s.ms());
        saveCpus.add(sc.ms());
        saveFaults = minorFaults() - faults;
        Stopwatch q;
        CpuStopwatch qc;
        // The insert follows the save in the same iteration, so the two alternate run by run.
        sqliteInsertAll(dbPath, table.Store(), table.Order(), source);
        inserts.add(q.ms());
        insertCpus.add(qc.ms());
    }
    const qint64 fileBytes = QFileInfo(path).size();
    const qint64 dbBytes = QFileInfo(dbPath).size();
    // Both ratios in these lines use the best runs, with a target of at most 0.1 from kTargetRows.
    const double ratio = saves.best() / inserts.best();
    std::printf("rows=%u save_ms=%.1f sqlite_insert_ms=%.1f ratio=%.4f%s\n", n, saves.best(),
                inserts.best(), ratio, targetNote(n, "<=0.1", ratio <= 0.1).c_str());
    std::printf("rows=%u save_ns_per_row=%.1f save_page_faults=%lld\n", n, saves.best() * 1e6 / n,
                (long long)saveFaults);
    // write_sync_rename_ms is the best save minus the best encode, which may come from different
    // runs.
    std::printf("rows=%u save_median_ms=%.1f encode_ms=%.1f crc32_ms=%.1f "
                "write_sync_rename_ms=%.1f sqlite_insert_median_ms=%.1f\n",
                n, saves.median(), encodes.best(), crcs.best(), saves.best() - encodes.best(),
                inserts.median());
    std::printf("rows=%u save_cpu_ms=%.1f sqlite_insert_cpu_ms=%.1f ratio=%.4f\n", n,
                saveCpus.best(), insertCpus.best(), saveCpus.best() / insertCpus.best());
    std::printf("rows=%u file_bytes=%lld sqlite_file_bytes=%lld ratio=%.3f\n", n,
                (long long)fileBytes, (long long)dbBytes, double(fileBytes) / double(dbBytes));
    std::fflush(stdout);
    return encoded;
}

// Loading next to the read() floor and to SQLite reading, alternating likewise.
void benchLoad(uint32_t n, const QString& path, const QString& dbPath,
               const QByteArray& encoded, int64_t amountSum)
{
    const TableLayout layout = layouts::keisan();
    // 金額 among the number columns of a plain row.
    size_t amountSlot = 0;
    for (const FieldDef& f : layout.fields) {
        if (f.name == schema::keisan::Kingaku) break;
        if (f.type != FieldType::Text) ++amountSlot;
    }
    Runs loads, loadFiles, setIndexes, floors, reads, loadCpus, readCpus;
    int64_t plainRowsKb = 0;
    for (int i = 0; i < kRuns; ++i) {
        {
            Stopwatch w;
            CpuStopwatch c;
            auto t = loadStatements(path);
            loads.add(w.ms());
            loadCpus.add(c.ms());
            // Only the first run is checked: the record count and a re-encoding must equal the
            // saved bytes.
            if (i == 0) {
                const bool same = t->RecordCount() == int(n)
                    && encodeTable(t->Store(), t->Order(), layout.indexNames) == encoded;
                if (!same) std::printf("rows=%u load_check=MISMATCH\n", n);
            }
        }
        {
            // Where a load's time goes: reading + checking + decoding, then the index.
            ClientTable t(layout.tableName, layout.fields);
            Stopwatch w;
            t.LoadFromFile(path);
            loadFiles.add(w.ms());
            Stopwatch w2;
            t.SetIndexFieldNames(layout.indexNames);
            setIndexes.add(w2.ms());
        }
        Stopwatch f;
        readWholeFile(path);
        floors.add(f.ms());

        // The rows are on the heap so the first run's RSS growth can be read as the plain rows'
        // memory.
        auto rows = std::make_unique<std::vector<PlainStatementRow>>();
        const int64_t before = procStatusKb("VmRSS");
        Stopwatch w;
        CpuStopwatch c;
        rows->reserve(n);
        sqliteReadAll(dbPath, layout.fields, *rows);
        reads.add(w.ms());
        readCpus.add(c.ms());
        if (i == 0) {
            plainRowsKb = procStatusKb("VmRSS") - before;
            int64_t sum = 0;
            // The SQLite read is checked by row count and by the amount total taken from the
            // generated store.
            for (const PlainStatementRow& r : *rows) sum += r.numbers[amountSlot];
            if (rows->size() != n || sum != amountSum)
                std::printf("rows=%u sqlite_check=MISMATCH\n", n);
        }
    }
    const double ratio = loads.best() / reads.best();
    std::printf("rows=%u load_ms=%.1f sqlite_read_ms=%.1f ratio=%.4f%s\n", n, loads.best(),
                reads.best(), ratio, targetNote(n, "<=0.1", ratio <= 0.1).c_str());
    std::printf("rows=%u load_cpu_ms=%.1f sqlite_read_cpu_ms=%.1f ratio=%.4f\n", n,
                loadCpus.best(), readCpus.best(), loadCpus.best() / readCpus.best());
    // The load against reading the file's bytes alone, with a target of at most 3 times.
    const double floorRatio = loads.best() / floors.best();
    std::printf("rows=%u load_ms=%.1f read_floor_ms=%.1f ratio=%.2f%s\n", n, loads.best(),
                floors.best(), floorRatio, targetNote(n, "<=3", floorRatio <= 3).c_str());
    std::printf("rows=%u load_median_ms=%.1f load_file_ms=%.1f set_index_ms=%.1f "
                "sqlite_read_median_ms=%.1f sqlite_plain_rows_rss_mb=%.1f\n",
                n, loads.median(), loadFiles.best(), setIndexes.best(), reads.median(),
                plainRowsKb / 1024.0);
    std::fflush(stdout);
}

// Runs this program again with args and returns its output's fields.
QList<QByteArray> runChild(const QStringList& args)
{
    // Starts this same executable and waits with no time limit. A non-zero exit prints a # line
    // with the child's stderr, but its stdout is still parsed.
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), args);
    child.waitForFinished(-1);
    if (child.exitCode() != 0)
        std::printf("# child %s failed: %s\n", qPrintable(args.join(u' ')),
                    child.readAllStandardError().constData());
    // Fields are split on single spaces after trimming, so the children's printf formats must stay
    // space-separated.
    return child.readAllStandardOutput().trimmed().split(' ');
}

// As at program start: the memory of a loaded table, and a load and a SQLite read each
// in a fresh process, where every page of the result is new to the process.
void benchFreshProcess(uint32_t n, const QString& path, const QString& dbPath)
{
    Runs loads, reads;
    QList<QByteArray> mem;
    int64_t loadFaults = 0, readFaults = 0;
    // Two rounds, each with one load child and one SQLite child. Times keep the best, and fault
    // counts the last round's.
    for (int i = 0; i < 2; ++i) {
        const QList<QByteArray> f = runChild({QStringLiteral("--load-memory"), path});
        // A child with the wrong field count or row count ends the fresh-process figures for this
        // size.
        if (f.size() != 7 || f[0].toUInt() != n) {
            std::printf("rows=%u fresh_load_check=FAILED\n", n);
            return;
        }
        // Memory figures come from the first round only.
        if (i == 0) mem = f;
        loads.add(f[5].toDouble());
        loadFaults = f[6].toLongLong();
        const QList<QByteArray> q = runChild(
            {QStringLiteral("--sqlite-read"), dbPath, QString::number(n)});
        if (q.size() != 3 || q[0].toUInt() != n) {
            std::printf("rows=%u fresh_sqlite_check=FAILED\n", n);
            return;
        }
        reads.add(q[1].toDouble());
        readFaults = q[2].toLongLong();
    }
    // KiB differences into MB. Table size is RSS after minus before; the load peak is the
    // high-water mark minus before.
    const double tableMb = (mem[2].toLongLong() - mem[1].toLongLong()) / 1024.0;
    const double peakMb = (mem[3].toLongLong() - mem[1].toLongLong()) / 1024.0;
    std::printf("rows=%u table_rss_mb=%.1f load_peak_mb=%.1f process_rss_mb=%.1f "
                "memory_bytes_mb=%.1f%s\n",
                n, tableMb, peakMb, mem[2].toLongLong() / 1024.0, mem[4].toULongLong() / kMiB,
                n >= kLargeRows ? targetNote(n, "<1GB", peakMb < 1024, kLargeRows).c_str()
                                : targetNote(n, "<300MB", tableMb < 300 && peakMb < 300).c_str());
    const double ratio = loads.best() / reads.best();
    std::printf("rows=%u fresh_process_load_ms=%.1f fresh_process_sqlite_read_ms=%.1f "
                "ratio=%.4f%s%s\n",
                n, loads.best(), reads.best(), ratio,
                targetNote(n, "<=0.07", ratio <= 0.07).c_str(),
                targetNote(n, "<1s", loads.best() < 1000, kLargeRows).c_str());
    std::printf("rows=%u fresh_process_load_ns_per_row=%.1f fresh_process_load_faults=%lld "
                "fresh_process_sqlite_read_faults=%lld\n",
                n, loads.best() * 1e6 / n, (long long)loadFaults, (long long)readFaults);
    std::fflush(stdout);
}

// The steps depend on their order: benchSave writes the table file and the SQLite file, and
// benchLoad and benchFreshProcess read them.
void runSize(uint32_t n)
{
    const TableLayout layout = layouts::keisan();
    QTemporaryDir dir;
    if (!dir.isValid()) throw std::runtime_error("no temporary folder");
    const QString path = dir.filePath(layout.fileName);
    const QString dbPath = dir.filePath(QStringLiteral("keisan.sqlite"));

    ColumnStore generated = generate(n);
    // The total is taken before the store is moved into the table.
    const int64_t amountSum = sumAmounts(generated);
    ClientTable table(layout.tableName, layout.fields);
    Stopwatch setWatch;
    // generated is moved from here and not used again.
    table.SetData(DataPacket(std::move(generated)));
    const double setDataMs = setWatch.ms();
    Stopwatch indexWatch;
    table.SetIndexFieldNames(layout.indexNames);
    const double indexMs = indexWatch.ms();
    std::printf("rows=%u set_data_ms=%.1f index_sort_ms=%.1f\n", n, setDataMs, indexMs);

    const QByteArray encoded = benchSave(n, table, path, dbPath);
    benchLoad(n, path, dbPath, encoded, amountSum);
    benchFreshProcess(n, path, dbPath);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The child modes are matched by exact argument count before anything else, so a child prints
    // only its fields.
    if (args.size() == 3 && args[1] == QStringLiteral("--load-memory"))
        return measureLoadMemory(args[2]);
    if (args.size() == 4 && args[1] == QStringLiteral("--sqlite-read"))
        return measureSqliteRead(args[2], args[3].toUInt());
    // A folder for trying the program (or a profiler) on a large table.
    if (args.size() == 4 && args[1] == QStringLiteral("--write-folder")) {
        // Tables already in the folder are left in place. A TableError is reported and gives exit
        // code 1.
        if (!QDir().mkpath(args[2])) {
            std::fprintf(stderr, "cannot make the folder %s\n", qPrintable(args[2]));
            return 1;
        }
        try {
            writeStatementFolder(args[2], args[3].toUInt());
        } catch (const TableError& e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.message()));
            return 1;
        }
        return 0;
    }

    std::vector<uint32_t> sizes;
    for (qsizetype i = 1; i < args.size(); ++i) {
        bool ok = false;
        const uint32_t n = args[i].toUInt(&ok);
        // Any non-numeric or zero size prints the usage and exits with 2.
        if (!ok || n == 0) {
            std::fprintf(stderr, "usage: bench_tables [ROWS...]\n");
            return 2;
        }
        sizes.push_back(n);
    }
    // With no sizes given, the program runs on 1,000,000 and then 5,000,000 rows.
    if (sizes.empty()) sizes = {kTargetRows, kLargeRows};

    std::printf("# statement table (%d fields) vs SQLite %s; times are the best of %d runs\n"
                "# (ours and SQLite's alternating); loads read the file from the page cache\n"
                "# right after saving it, SQLite reads likewise after inserting;\n"
                "# sqlite: file db, journal_mode=delete, synchronous=FULL, no index\n",
                int(layouts::keisan().fields.size()), sqlite3_libversion(), kRuns);
    printLoadAverage();
    // Covers every size and is printed in seconds at the end.
    Stopwatch total;
    try {
        for (uint32_t n : sizes) runSize(n);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_tables: %s\n", e.what());
        return 1;
    }
    std::printf("# total_s=%.1f\n", total.ms() / 1000.0);
    printLoadAverage();
    return 0;
}
