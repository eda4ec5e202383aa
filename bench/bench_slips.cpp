// Slip storage (GTN1000 0110, 0090, 0100, 0200) on generated statement tables, next to
// SQLite doing the same work on the same rows (no extra indexes).
// Usage: bench_slips [ROWS...]   (default: 100000 1000000)
// One line per figure. "index" figures run with the statement table's loading index
// (主催名;伝票日付;会員名略称;...), "organizer" figures after GetShusaiIchiran left it
// ordered by 主催名 alone.

#include "bench_util.h"
#include "sqlite_reference.h"
#include "statement_folder.h"
#include "statement_generator.h"

#include "data/client_table.h"
#include "data/journaled_folder.h"
#include "data/local_data_service.h"
#include "data/main_tables.h"
#include "data/schema.h"
#include "data/table_layouts.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <set>
#include <stdexcept>

using namespace krb;
using namespace krb::bench;

namespace {

// Runs per figure on our side. SQLite figures use 3 runs, and each round of timeOperations takes
// this many edit slips.
constexpr int kRuns = 7;
// Lines per new slip, both for our UpdateDempyo packet and for SQLite's inserts.
constexpr int kSlipLines = 25;

// Times each call of fn on its own, so the Runs hold one figure per call, not one total.
template <typename Fn>
Runs repeat(int runs, Fn fn)
{
    Runs r;
    for (int i = 0; i < runs; ++i) {
        Stopwatch w;
        fn();
        r.add(w.ms());
    }
    return r;
}

struct SlipKey
{
    QString organizer, date, seller, slipNo;
};

// Reads a cell by field name. A null cell comes back as an empty QString.
QString text(const ColumnStore& store, const QString& field, uint32_t row)
{
    const Column& c = store.column(store.fieldIndex(field));
    return c.isNull(row) ? QString() : c.text(row);
}

// The four values that identify a slip in the search conditions: organizer, date, seller short
// name and slip number.
SlipKey keyOfRow(const ClientTable& t, uint32_t row)
{
    const ColumnStore& s = t.Store();
    namespace k = schema::keisan;
    return {text(s, k::ShusaiNM, row), text(s, k::DempyoBi, row), text(s, k::KaiinRyakusyo, row),
            text(s, k::DempyoNo, row)};
}

// Distinct slips met walking the order from its middle, for edits that each touch a
// slip of their own.
std::vector<SlipKey> slipsFromMiddle(const ClientTable& t, size_t count)
{
    // The walk stops once count slips are found, or at the end of the order, so fewer than count
    // can come back on a small table.
    std::vector<SlipKey> out;
    QString last;
    const auto& order = t.Order();
    for (size_t i = order.size() / 2; i < order.size() && out.size() < count; ++i) {
        SlipKey k = keyOfRow(t, order[i]);
        const QString id = k.organizer + k.date + k.seller + k.slipNo;
        // Only equal ids on neighbouring rows are skipped. This relies on a slip's lines lying
        // together in the present order.
        if (id == last) continue;
        last = id;
        out.push_back(std::move(k));
    }
    return out;
}

DataPacket conditions(const SlipKey& k, bool withSlipNo)
{
    // The search row carries three key fields. It carries a fourth, the slip number, only when one
    // slip's lines are wanted, not the list of numbers.
    FieldDefs fields{FieldDef::text(schema::keisan::ShusaiNM, 50),
                     FieldDef::text(schema::keisan::DempyoBi, 10),
                     FieldDef::text(schema::keisan::KaiinRyakusyo, 10)};
    if (withSlipNo) fields << FieldDef::text(schema::keisan::DempyoNo, 6);
    ClientTable t(QStringLiteral("cdsSearch"), fields);
    t.CreateDataSet();
    t.Append();
    t.FieldByName(schema::keisan::ShusaiNM).SetAsString(k.organizer);
    t.FieldByName(schema::keisan::DempyoBi).SetAsString(k.date);
    t.FieldByName(schema::keisan::KaiinRyakusyo).SetAsString(k.seller);
    if (withSlipNo) t.FieldByName(schema::keisan::DempyoNo).SetAsString(k.slipNo);
    t.Post();
    // A packet of one posted row, sent as the conditions of a request.
    return t.GetData();
}

DataPacket emptyOrganizerList()
{
    // No rows, only the three fields the organizer list returns. The request is given the shape of
    // its answer.
    ClientTable t(QStringLiteral("cdsShusai"),
                  {FieldDef::text(schema::keisan::ShusaiNM, 50),
                   FieldDef::text(schema::organizerList::SaisyoDempyoBi, 10),
                   FieldDef::text(schema::organizerList::SaidaiDempyoBi, 10)});
    t.CreateDataSet();
    return t.GetData();
}

// A new slip of 25 lines as the slip screen sends it: taken from a stored slip's first
// line with the number 新規 and the insert flag.
DataPacket newSlip(ClientTable& statements, const SlipKey& k)
{
    // The work table takes the statement table's active fields. The copy below goes by position:
    // work field f takes store column f.
    ClientTable work(QStringLiteral("cdsDTL"), statements.ActiveFields());
    work.CreateDataSet();
    const ColumnStore& s = statements.Store();
    uint32_t model = UINT32_MAX;
    // The first row in order with the target's slip number and seller serves as the model for
    // every new line. A slip number or seller not found throws logic_error.
    for (uint32_t r : statements.Order()) {
        if (text(s, schema::keisan::DempyoNo, r) == k.slipNo
            && text(s, schema::keisan::KaiinRyakusyo, r) == k.seller) {
            model = r;
            break;
        }
    }
    if (model == UINT32_MAX) throw std::logic_error("model line not found");
    for (int i = 0; i < kSlipLines; ++i) {
        work.Append();
        for (int f = 0; f < work.FieldCount(); ++f) {
            const Column& c = s.column(f);
            if (c.isNull(model)) continue;
            const Field field = work.Fields(f);
            // Each value is set through the setter for its column type. A null model cell leaves
            // the work field unset.
            switch (c.type()) {
            case FieldType::Text: field.SetAsString(c.text(model)); break;
            case FieldType::Currency:
                field.SetAsCurrency(Currency::fromRaw(c.longs()[model]));
                break;
            case FieldType::DateTime:
                field.SetAsDateTime(millisToDateTime(c.longs()[model]));
                break;
            case FieldType::Integer: field.SetAsInteger(c.ints()[model]); break;
            case FieldType::Float: field.SetAsFloat(c.doubles()[model]); break;
            }
        }
        // Marks the line as new: the number 新規, line number text built from i, row number i+1, and
        // insert flag "1". Update and delete flags are cleared so that only the insert applies.
        work.FieldByName(schema::keisan::DempyoNo).SetAsString(QStringLiteral("新規"));
        work.FieldByName(schema::keisan::MeisaiGyoban)
            .SetAsString(StatementGenerator::lineNoText(i));
        work.FieldByName(schema::work::GyoNo).SetAsInteger(i + 1);
        work.FieldByName(schema::work::InsertKB).SetAsString(QStringLiteral("1"));
        work.FieldByName(schema::work::UpdateKB).Clear();
        work.FieldByName(schema::work::DeleteKB).Clear();
        work.Post();
    }
    return work.GetData();
}

// An edit of a stored slip: its lines as loaded, the first changed, the second deleted.
DataPacket editedSlip(const DataPacket& lines)
{
    // The loaded lines arrive as a packet and are edited in a fresh table, so the statement table
    // is not touched here.
    ClientTable work;
    work.SetData(lines);
    work.First();
    work.Edit();
    // The first line gets a new amount and the update flag.
    work.FieldByName(schema::keisan::Kingaku).SetAsString(QStringLiteral("123456"));
    work.FieldByName(schema::work::UpdateKB).SetAsString(QStringLiteral("1"));
    work.Post();
    work.Next();
    // A slip of a single line has no second line, so it is sent with the change only.
    if (!work.Eof()) {
        work.Edit();
        work.FieldByName(schema::work::DeleteKB).SetAsString(QStringLiteral("1"));
        work.Post();
    }
    return work.GetData();
}

// ---- SQLite ----------------------------------------------------------------------------

class Sqlite
{
public:
    explicit Sqlite(const QString& path)
    {
        // The open fails if the path cannot be opened or created. The constructor then throws, so
        // the destructor never runs for a half-opened handle.
        if (sqlite3_open(path.toUtf8().constData(), &m_db) != SQLITE_OK)
            throw std::runtime_error("sqlite open");
        // Saves are compared as work in memory: the program writes its files at exit.
        exec("PRAGMA synchronous=OFF");
    }
    ~Sqlite() { sqlite3_close(m_db); }

    void exec(const char* sql)
    {
        char* err = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            // The message joins the SQL text with SQLite's error, or "?" when no error string was
            // returned. The string is freed before the throw.
            const std::string msg = std::string(sql) + ": " + (err ? err : "?");
            sqlite3_free(err);
            throw std::runtime_error(msg);
        }
    }
    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("prepare: ") + sqlite3_errmsg(m_db));
        return s;
    }
    // Steps through every row reading every column, as a program building a result does.
    int readAll(sqlite3_stmt* s)
    {
        // Returns the number of rows stepped. For example, a slip of 30 lines gives 30, and
        // runSize uses that as the expected line count.
        int rows = 0;
        const int n = sqlite3_column_count(s);
        while (sqlite3_step(s) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < n; ++c) {
                if (sqlite3_column_type(s, c) == SQLITE_TEXT) {
                    sqlite3_column_text(s, c);
                    // Text cells add their byte length, and other cells add their low bit. This
                    // forces each value to be fetched without printing anything.
                    m_sink = m_sink + size_t(sqlite3_column_bytes(s, c));
                } else {
                    m_sink = m_sink + size_t(sqlite3_column_int64(s, c) & 1);
                }
            }
        }
        // Reset rewinds the statement so the next run can step it again. Reset keeps the bindings,
        // so each query is bound only once, before its timed runs.
        sqlite3_reset(s);
        return rows;
    }
    void step(sqlite3_stmt* s)
    {
        const int rc = sqlite3_step(s);
        // The call accepts a row or completion. Both INSERT/UPDATE/DELETE and the MAX query pass
        // through here; the MAX result is stepped but not read.
        if (rc != SQLITE_DONE && rc != SQLITE_ROW)
            throw std::runtime_error(std::string("step: ") + sqlite3_errmsg(m_db));
        sqlite3_reset(s);
    }

private:
    sqlite3* m_db = nullptr;
    volatile size_t m_sink = 0;  // keeps the column reads from being optimised away
};

void bindText(sqlite3_stmt* s, int i, const QString& v)
{
    const QByteArray b = v.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because the QByteArray ends when this function
    // returns.
    sqlite3_bind_text(s, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

// Parameters 1 to 3 are the search keys, and 4 is the slip number. This matches the ?1 to ?4 order
// of the numbers and lines queries.
void bindSlip(sqlite3_stmt* s, const SlipKey& k, bool withSlipNo)
{
    bindText(s, 1, k.organizer);
    bindText(s, 2, k.date);
    bindText(s, 3, k.seller);
    if (withSlipNo) bindText(s, 4, k.slipNo);
}

void report(uint32_t n, const char* figure, double ms, const char* note = "")
{
    // The note is printed right after the figure with no separator, so callers start it with a
    // space.
    std::printf("rows=%u %s_ms=%.3f%s\n", n, figure, ms, note);
}

void ratio(uint32_t n, const char* figure, double ours, double sqlite, double target)
{
    // Our time over SQLite's. A ratio at or under target is ok, so 0.5 ms against 10 ms gives
    // 0.05, which passes a target of 0.1.
    const double r = ours / sqlite;
    std::printf("rows=%u %s_ratio=%.4f %s\n", n, figure, r, r <= target ? "ok" : "MISSED");
}

struct OurFigures
{
    double numbers = 0, lines = 0, saveNew = 0, saveEdit = 0;
    // best() is the fastest of the runs, printed as min_ms next to the median.
    double saveNewMin = 0, saveEditMin = 0;  // the least disturbed run
};

// The four slip operations on the table in its present order.
OurFigures timeOperations(LocalDataService& service, ClientTable& statements, uint32_t n,
                          const char* mode, const SlipKey& target,
                          std::vector<SlipKey>& editSlips, int expectNumbers, int expectLines)
{
    OurFigures f;
    QList<DataPacket> results;
    DataPacket errors;
    // Both condition packets are built once, outside the timed calls.
    const DataPacket numbersCond = conditions(target, false);
    const DataPacket linesCond = conditions(target, true);
    int got = 0;
    f.numbers = repeat(kRuns, [&] {
        // got keeps the count returned by the last run only. results and errors are overwritten on
        // each call.
        got = service.call(requests::GetDempyoNoIchiran, numbersCond, results, errors);
    }).median();
    if (got != expectNumbers)
        std::printf("rows=%u %s GetDempyoNoIchiran=%d expected=%d MISMATCH\n", n, mode, got,
                    expectNumbers);
    f.lines = repeat(kRuns, [&] {
        got = service.call(requests::GetUriageMeisai, linesCond, results, errors);
    }).median();
    if (got != expectLines)
        std::printf("rows=%u %s GetUriageMeisai=%d expected=%d MISMATCH\n", n, mode, got,
                    expectLines);

    const DataPacket slip = newSlip(statements, target);
    const int before = statements.RecordCount();
    // The same new-slip packet is saved kRuns times. Each save adds 25 rows, so 7 runs should add
    // 175.
    const Runs saveNew = repeat(kRuns, [&] {
        if (service.call(requests::UpdateDempyo, slip, results, errors) != 0)
            throw std::runtime_error("save of a new slip failed");
    });
    f.saveNew = saveNew.median();
    f.saveNewMin = saveNew.best();
    if (statements.RecordCount() != before + kRuns * kSlipLines)
        std::printf("rows=%u %s save_new_slip rows=%d MISMATCH\n", n, mode,
                    statements.RecordCount());

    std::vector<DataPacket> edits;
    // Each edit is loaded and prepared before timing, from a different slip taken off the back of
    // editSlips. No timed save touches a slip another one already changed.
    for (int i = 0; i < kRuns; ++i) {
        const SlipKey k = editSlips.back();
        editSlips.pop_back();
        service.call(requests::GetUriageMeisai, conditions(k, true), results, errors);
        // results[0] holds the slip's lines as GetUriageMeisai returned them.
        edits.push_back(editedSlip(results[0]));
    }
    size_t next = 0;
    const Runs saveEdit = repeat(kRuns, [&] {
        // next picks the prepared edits in turn, so the 7 runs use edits 0 to 6.
        if (service.call(requests::UpdateDempyo, edits[next++], results, errors) != 0)
            throw std::runtime_error("save of an edit failed");
    });
    f.saveEdit = saveEdit.median();
    f.saveEditMin = saveEdit.best();

    const std::string m(mode);
    report(n, ("GetDempyoNoIchiran_" + m).c_str(), f.numbers);
    report(n, ("GetUriageMeisai_" + m).c_str(), f.lines);
    char note[64];
    std::snprintf(note, sizeof note, " min_ms=%.3f", f.saveNewMin);
    report(n, ("UpdateDempyo_new25_" + m).c_str(), f.saveNew, note);
    std::snprintf(note, sizeof note, " min_ms=%.3f", f.saveEditMin);
    report(n, ("UpdateDempyo_edit_" + m).c_str(), f.saveEdit, note);
    return f;
}

void runSize(uint32_t n, const QString& folder)
{
    StatementGenConfig config;
    config.rows = n;
    // The generated rows feed SQLite. The folder written below is opened for our side.
    const ColumnStore generated = generateStatementStore(config);

    // The same rows loaded from their files as the program starts (the pools' lookups and
    // the slip numbers built there), so the first save below is the one a clerk meets.
    const QString tableFolder = folder + QStringLiteral("/tables");
    QDir().mkpath(tableFolder);
    writeStatementFolder(tableFolder, n);
    JournaledFolder opened(tableFolder, QStringLiteral("bench_slips"));
    QString error;
    if (!opened.open(&error)) throw std::runtime_error(error.toStdString());
    // The tables belong to the opened folder and stay valid while it lives, which covers the rest
    // of this function.
    MainTables& tables = opened.tables();
    ClientTable& statements = tables.cdsMainKeisan;
    LocalDataService service(tables);
    service.setOperator({QStringLiteral("BENCH"), QStringLiteral("BENCHPC")});

    // The target is the slip on the middle row of the loading order.
    const SlipKey target = keyOfRow(statements, statements.Order()[statements.Order().size() / 2]);
    // 4 × 7 + 1 = 29 slips are taken from the middle. The first is the target's own, so 28 remain
    // after the erase. Our two rounds take 7 each from the back, and SQLite takes 3 from the
    // front, leaving 11 unused.
    std::vector<SlipKey> editSlips = slipsFromMiddle(statements, 4 * kRuns + 1);
    editSlips.erase(editSlips.begin());  // the target itself stays as it is

    // SQLite on the generated rows, before we add any.
    const QString dbPath = folder + QStringLiteral("/slips.sqlite");
    {
        // Every generated row goes into SQLite, in store order.
        std::vector<uint32_t> all(generated.rowCount());
        for (uint32_t i = 0; i < all.size(); ++i) all[i] = i;
        sqliteInsertAll(dbPath, generated, all, prepareSqliteSource(generated));
    }
    Sqlite db(dbPath);
    sqlite3_stmt* organizers = db.prepare(
        "SELECT 主催名, MIN(伝票日付), MAX(伝票日付) FROM keisan GROUP BY 主催名 ORDER BY 主催名");
    sqlite3_stmt* numbers = db.prepare(
        "SELECT * FROM keisan WHERE 主催名=?1 AND 伝票日付=?2 AND 会員名略称=?3 "
        "ORDER BY 伝票番号, 明細区分, 明細行番");
    sqlite3_stmt* lines = db.prepare(
        "SELECT * FROM keisan WHERE 主催名=?1 AND 伝票日付=?2 AND 会員名略称=?3 "
        "AND 伝票番号=?4 ORDER BY 明細区分, 明細行番");
    sqlite3_stmt* distinctNumbers = db.prepare(
        "SELECT COUNT(DISTINCT 伝票番号) FROM keisan WHERE 主催名=?1 AND 伝票日付=?2 "
        "AND 会員名略称=?3");
    // Each query is bound once. The bindings outlast every reset, so all runs search the target.
    bindSlip(numbers, target, false);
    bindSlip(lines, target, true);
    bindSlip(distinctNumbers, target, false);
    int expectNumbers = 0;
    if (sqlite3_step(distinctNumbers) == SQLITE_ROW)
        expectNumbers = sqlite3_column_int(distinctNumbers, 0) + 1;  // and 新規
    sqlite3_reset(distinctNumbers);
    int expectLines = 0;
    const double sqlOrganizers = repeat(3, [&] { db.readAll(organizers); }).median();
    const double sqlNumbers = repeat(3, [&] { db.readAll(numbers); }).median();
    // The lines query's row count from its last run becomes the number of lines our
    // GetUriageMeisai must return.
    const double sqlLines = repeat(3, [&] { expectLines = db.readAll(lines); }).median();

    // A new slip: the greatest number, then 25 rows, in one transaction.
    sqlite3_stmt* maxNo = db.prepare("SELECT MAX(伝票番号) FROM keisan");
    // One placeholder per generated column, so a row binds every field.
    std::string insertSql = "INSERT INTO keisan VALUES (";
    for (int c = 0; c < generated.fieldCount(); ++c) insertSql += c ? ",?" : "?";
    insertSql += ")";
    sqlite3_stmt* insert = db.prepare(insertSql.c_str());
    // Each inserted line copies the middle row of our table's loading order, found in the
    // generated store by its row number.
    const uint32_t model = statements.Order()[statements.Order().size() / 2];
    const double sqlSaveNew = repeat(3, [&] {
        db.exec("BEGIN");
        // The greatest slip number is read first, as a new number would need. Its value is not
        // used.
        db.step(maxNo);
        for (int i = 0; i < kSlipLines; ++i) {
            for (int c = 0; c < generated.fieldCount(); ++c) {
                const Column& col = generated.column(c);
                if (col.isNull(model))
                    sqlite3_bind_null(insert, c + 1);
                else if (col.type() == FieldType::Text)
                    bindText(insert, c + 1, col.text(model));
                else if (col.type() == FieldType::Integer)
                    sqlite3_bind_int64(insert, c + 1, col.ints()[model]);
                else
                    sqlite3_bind_int64(insert, c + 1, col.longs()[model]);
            }
            db.step(insert);
        }
        db.exec("COMMIT");
    }).median();
    // An edit: one line changed, one deleted, found by the six key columns.
    const char* keyWhere = " WHERE 主催名=?1 AND 伝票日付=?2 AND 伝票番号=?3 AND 明細区分=?4 "
                           "AND 明細行番=?5 AND 会員名略称=?6";
    sqlite3_stmt* update = db.prepare(
        (std::string("UPDATE keisan SET 金額=1234560000, 更新日時=?7") + keyWhere).c_str());
    sqlite3_stmt* remove = db.prepare((std::string("DELETE FROM keisan") + keyWhere).c_str());
    // A line is found by its six key columns. The detail kind is fixed to K, and the line number
    // is given as text.
    const auto bindLine = [&](sqlite3_stmt* s, const SlipKey& k, const char* lineNo) {
        bindText(s, 1, k.organizer);
        bindText(s, 2, k.date);
        bindText(s, 3, k.slipNo);
        bindText(s, 4, QStringLiteral("K"));
        bindText(s, 5, QString::fromLatin1(lineNo));
        bindText(s, 6, k.seller);
    };
    size_t editNo = 0;
    const double sqlSaveEdit = repeat(3, [&] {
        const SlipKey& k = editSlips[editNo++];
        db.exec("BEGIN");
        bindLine(update, k, "101");
        // Parameter 7 sets the update time column to 0.
        sqlite3_bind_int64(update, 7, 0);
        db.step(update);
        bindLine(remove, k, "102");
        db.step(remove);
        db.exec("COMMIT");
    }).median();
    // The three slips SQLite edited are dropped from the front. Only the later ones remain for our
    // rounds, which take theirs from the back.
    editSlips.erase(editSlips.begin(), editSlips.begin() + 3);
    // All statements are finalized here, before db closes at the end of this function.
    sqlite3_finalize(organizers);
    sqlite3_finalize(numbers);
    sqlite3_finalize(lines);
    sqlite3_finalize(distinctNumbers);
    sqlite3_finalize(maxNo);
    sqlite3_finalize(insert);
    sqlite3_finalize(update);
    sqlite3_finalize(remove);

    // The first save after start-up, apart: it grows the columns once.
    QList<DataPacket> results;
    DataPacket errors;
    {
        // The target slip is used once more, now for the first save, timed alone.
        const DataPacket slip = newSlip(statements, target);
        Stopwatch w;
        if (service.call(requests::UpdateDempyo, slip, results, errors) != 0)
            throw std::runtime_error("first save failed");
        report(n, "UpdateDempyo_new25_first_after_load", w.ms());
        // This save adds one more slip number for the target's seller and day, so the list
        // expected next grows by one.
        ++expectNumbers;
    }

    // Ours, first with the loading index, then ordered by organizer alone.
    const OurFigures indexed = timeOperations(service, statements, n, "index", target, editSlips,
                                              expectNumbers, expectLines);
    const DataPacket list = emptyOrganizerList();
    // The first organizer list is timed apart from the repeated ones.
    Stopwatch first;
    const int organizerCount =
        service.call(requests::GetShusaiIchiran, list, results, errors);
    const double firstOrganizers = first.ms();
    const double ourOrganizers = repeat(kRuns, [&] {
        service.call(requests::GetShusaiIchiran, list, results, errors);
    }).median();
    report(n, "GetShusaiIchiran_first", firstOrganizers, " (sets the index to 主催名)");
    report(n, "GetShusaiIchiran", ourOrganizers);
    if (organizerCount <= 0)
        std::printf("rows=%u GetShusaiIchiran=%d MISMATCH\n", n, organizerCount);
    // The first round saved kRuns new slips for the target's seller and day.
    const OurFigures byOrganizer = timeOperations(service, statements, n, "organizer", target,
                                                  editSlips, expectNumbers + kRuns, expectLines);

    // The engine steps a save is made of, on the large table.
    {
        // A slip a third of the way into the present order gives the key for the engine steps.
        const SlipKey k = keyOfRow(statements, statements.Order()[statements.Order().size() / 3]);
        const QVariantList key{k.organizer, k.date, k.slipNo, QStringLiteral("K"),
                               QStringLiteral("101"), k.seller};
        const QString keyNames =
            QStringLiteral("主催名;伝票日付;伝票番号;明細区分;明細行番;会員名略称");
        // Only the lookup by all six key columns is timed here.
        report(n, "engine_Locate_six_keys", repeat(kRuns, [&] {
                   statements.Locate(keyNames, key);
               }).median());
        // The lookup plus an edit and post of one amount on the found row, as a save's update of a
        // stored line does.
        report(n, "engine_Edit_Post_in_place", repeat(kRuns, [&] {
                   statements.Locate(keyNames, key);
                   statements.Edit();
                   statements.FieldByName(schema::keisan::Kingaku).SetAsString(QStringLiteral("1"));
                   statements.Post();
               }).median());
        const QString sameIndex = statements.IndexFieldNames();
        // Setting the index to the names it already has, which shows what a repeated set costs
        // when nothing changes.
        report(n, "engine_SetIndexFieldNames_unchanged", repeat(3, [&] {
                   statements.SetIndexFieldNames(sameIndex);
               }).median());
    }

    report(n, "sqlite_organizers", sqlOrganizers);
    report(n, "sqlite_slip_numbers", sqlNumbers);
    report(n, "sqlite_slip_lines", sqlLines);
    report(n, "sqlite_save_new25", sqlSaveNew, " (synchronous=OFF)");
    report(n, "sqlite_save_edit", sqlSaveEdit, " (synchronous=OFF)");
    // The ratios pass only when ours is at most a tenth of SQLite's time on the same work.
    ratio(n, "GetShusaiIchiran", ourOrganizers, sqlOrganizers, 0.1);
    ratio(n, "GetDempyoNoIchiran_index", indexed.numbers, sqlNumbers, 0.1);
    ratio(n, "GetDempyoNoIchiran_organizer", byOrganizer.numbers, sqlNumbers, 0.1);
    ratio(n, "GetUriageMeisai_index", indexed.lines, sqlLines, 0.1);
    ratio(n, "GetUriageMeisai_organizer", byOrganizer.lines, sqlLines, 0.1);
    // Both new-slip medians, the one with the loading index and the one in organizer order, must
    // be under 10 ms.
    const bool fast = indexed.saveNew < 10 && byOrganizer.saveNew < 10;
    std::printf("rows=%u UpdateDempyo_new25_under_10ms %s\n", n, fast ? "ok" : "MISSED");
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<uint32_t> sizes;
    for (int i = 1; i < argc; ++i) {
        const uint32_t n = uint32_t(std::strtoul(argv[i], nullptr, 10));
        // Sizes under 1000 stop the program with usage and status 2. A value that is not a number
        // parses as 0, so it stops there too.
        if (n < 1000) {
            std::fprintf(stderr, "usage: bench_slips [ROWS...]\n");
            return 2;
        }
        sizes.push_back(n);
    }
    if (sizes.empty()) sizes = {100000, 1000000};
    // The temporary folder holds the table files and the SQLite file of every size, and is removed
    // when main returns.
    QTemporaryDir dir;
    std::printf("# slip storage vs SQLite (no extra indexes); medians of %d runs (SQLite 3)\n",
                kRuns);
    printLoadAverage();
    try {
        // An exception at any size ends the program with status 1 and skips the sizes after it.
        for (uint32_t n : sizes) runSize(n, dir.path());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_slips: %s\n", e.what());
        return 1;
    }
    return 0;
}
