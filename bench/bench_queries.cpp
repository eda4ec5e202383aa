// The statement queries on generated statement tables, next to SQLite answering the
// same questions on the same rows.
// Usage: bench_queries [ROWS...]   (default: 100000 1000000)
// One line per figure. Every query is timed through the data service, as a screen
// calls it; SQLite runs the equivalent SQL and steps through every result column.
// Before timing, every result table of ours is compared with SQLite's, value by value and
// in order (result_check=ok, or the first difference).

#include "bench_util.h"
#include "sqlite_reference.h"
#include "statement_generator.h"

#include "data/client_table.h"
#include "data/local_data_service.h"
#include "data/main_tables.h"
#include "data/schema.h"
#include "data/table_layouts.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>

using namespace krb;
using namespace krb::bench;

namespace {

constexpr uint32_t kTargetRows = 1000000;

const char* verdict(bool ok) { return ok ? "ok" : "MISSED"; }

// ---- SQLite side --------------------------------------------------------------------------

class Db
{
public:
    explicit Db(const QString& path)
    {
        // On failure, fail throws with SQLite's own message for the connection.
        if (sqlite3_open(path.toUtf8().constData(), &m_db) != SQLITE_OK) fail("open");
        // Room for the whole file, so SQLite scans pages from memory, as we do.
        exec("PRAGMA cache_size=-4000000");
    }
    // runSize calls finalizeAll before the Db goes out of scope, because sqlite3_close leaves the
    // connection open while prepared statements remain.
    ~Db() { sqlite3_close(m_db); }

    // Runs one or more statements and discards any rows. On error the message carries the SQL
    // text, and SQLite's buffer is freed once it has been copied.
    void exec(const std::string& sql)
    {
        char* err = nullptr;
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            const std::string msg = sql + ": " + (err ? err : "?");
            sqlite3_free(err);
            throw std::runtime_error(msg);
        }
    }

    // Runs sql with text parameters and reads every column of every row; the row count.
    int run(const std::string& sql, const std::vector<std::string>& params)
    {
        // A reference into the cache: the first sight of a SQL text inserts a null slot, which
        // prepare then fills. Later calls with the same exact text reuse that statement.
        sqlite3_stmt*& stmt = m_cache[sql];
        if (!stmt && sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            fail(sql.c_str());
        // Resetting first lets a statement left at SQLITE_DONE by the previous call step again.
        // Bindings at the indexes given are replaced.
        sqlite3_reset(stmt);
        // Parameters are numbered from 1. SQLITE_STATIC means the strings must stay alive until
        // stepping ends, which holds because params belongs to the caller for the whole call.
        for (size_t i = 0; i < params.size(); ++i)
            sqlite3_bind_text(stmt, int(i + 1), params[i].data(), int(params[i].size()),
                              SQLITE_STATIC);
        int rows = 0;
        int rc;
        const int columns = sqlite3_column_count(stmt);
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            ++rows;
            // Folding each value's length and first byte, or its integer, into m_sink makes SQLite
            // fetch and convert every column, as a screen reading the result would.
            for (int c = 0; c < columns; ++c) {
                if (sqlite3_column_type(stmt, c) == SQLITE_TEXT) {
                    m_sink += size_t(sqlite3_column_bytes(stmt, c));
                    m_sink += size_t(*sqlite3_column_text(stmt, c));
                } else {
                    // Non-text values, including NULL (read as 0), are read as 64-bit integers.
                    m_sink += size_t(sqlite3_column_int64(stmt, c));
                }
            }
        }
        // Stepping stops on the first non-row code; anything other than SQLITE_DONE is an error.
        if (rc != SQLITE_DONE) fail("step");
        return rows;
    }

    // Every row of sql's result as texts (numbers in decimal, null as "(null)"), leaving out
    // the helper columns "f" and "part" that only order the rows.
    std::vector<std::vector<std::string>> rows(const std::string& sql,
                                               const std::vector<std::string>& params)
    {
        // A fresh statement, kept out of the cache and finalized at the end, because this runs
        // only for the result check and never inside a timing.
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            fail(sql.c_str());
        for (size_t i = 0; i < params.size(); ++i)
            sqlite3_bind_text(stmt, int(i + 1), params[i].data(), int(params[i].size()),
                              SQLITE_STATIC);
        // Columns are dropped by name, so every helper column in the SQL must be aliased "f" or
        // "part", and no answer column may carry those names. The kept columns then line up by
        // position with our result table.
        std::vector<int> kept;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            const std::string name = sqlite3_column_name(stmt, c);
            if (name != "f" && name != "part") kept.push_back(c);
        }
        std::vector<std::vector<std::string>> out;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            std::vector<std::string>& row = out.emplace_back();
            for (int c : kept) {
                // Text is copied by its byte length. Anything neither NULL nor text is printed as
                // a decimal int64, which is the form ourRows gives its integer, date and money
                // columns.
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_NULL: row.push_back("(null)"); break;
                case SQLITE_TEXT:
                    row.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                                     size_t(sqlite3_column_bytes(stmt, c)));
                    break;
                default: row.push_back(std::to_string(sqlite3_column_int64(stmt, c))); break;
                }
            }
        }
        // Finalized before the error check, so the statement is released whether or not the last
        // step failed.
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) fail("step");
        return out;
    }

    // Clears the cache, so the next run of each SQL text prepares it again.
    void finalizeAll()
    {
        for (auto& [sql, stmt] : m_cache) sqlite3_finalize(stmt);
        m_cache.clear();
    }

private:
    [[noreturn]] void fail(const char* what)
    {
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(m_db));
    }

    sqlite3* m_db = nullptr;
    // Statements keyed by their exact SQL text and owned by this object until finalizeAll.
    std::map<std::string, sqlite3_stmt*> m_cache;
    // Running total of the values run reads.
    size_t m_sink = 0;
};

// ---- what to ask ------------------------------------------------------------------------

struct Question
{
    // Dates are texts in the table's yyyy/MM/dd form. slipSeller is always set equal to member.
    std::string org, day, monthFrom, monthTo, yearFrom, member, slip, slipSeller;
};

// A busy organizer's day in the middle of the data, its most active seller and one of
// that seller's slips; the month of that day and the year up to it.
Question pickQuestion(const ColumnStore& s)
{
    const Column& org = s.column(s.fieldIndex(schema::keisan::ShusaiNM));
    const Column& day = s.column(s.fieldIndex(schema::keisan::DempyoBi));
    const Column& seller = s.column(s.fieldIndex(schema::keisan::KaiinRyakusyo));
    const Column& slip = s.column(s.fieldIndex(schema::keisan::DempyoNo));
    // Counts rows per organizer, indexed by the pool id each row stores. max_element returns the
    // first of equal maxima, so ties go to the lowest id.
    std::vector<uint32_t> perOrg(org.pool().size(), 0);
    for (uint32_t r = 0; r < s.rowCount(); ++r) ++perOrg[org.ids()[r]];
    const uint32_t o = uint32_t(std::max_element(perOrg.begin(), perOrg.end()) - perOrg.begin());
    // Only adjacent repeats are skipped, so the list follows row order. Days A,A,B,B,C give
    // [A,B,C], and the middle pick at index 1 is B.
    std::vector<QString> days;
    for (uint32_t r = 0; r < s.rowCount(); ++r)
        if (org.ids()[r] == o && (days.empty() || days.back() != day.text(r)))
            days.push_back(day.text(r));
    const QString d = days[days.size() / 2];
    // The same counting restricted to the chosen organizer and day picks its busiest seller, again
    // with ties going to the lowest id.
    std::vector<uint32_t> perSeller(seller.pool().size(), 0);
    for (uint32_t r = 0; r < s.rowCount(); ++r)
        if (org.ids()[r] == o && day.text(r) == d) ++perSeller[seller.ids()[r]];
    const uint32_t m =
        uint32_t(std::max_element(perSeller.begin(), perSeller.end()) - perSeller.begin());
    QString slipNo;
    // The slip number of that seller's first row on the day; the loop ends as soon as one is
    // found.
    for (uint32_t r = 0; r < s.rowCount() && slipNo.isEmpty(); ++r)
        if (org.ids()[r] == o && day.text(r) == d && seller.ids()[r] == m) slipNo = slip.text(r);

    // For 2024/06/15: monthFrom is 2024/06/01 and monthTo is 2024/06/30. yearFrom is 2023/06/17,
    // since 364 days back gives a span of 365 days counting both ends.
    const QDate date = QDate::fromString(d, QStringLiteral("yyyy/MM/dd"));
    const auto text = [](const QDate& x) { return x.toString(QStringLiteral("yyyy/MM/dd")); };
    Question q;
    q.org = org.pool().at(o).toStdString();
    q.day = d.toStdString();
    q.monthFrom = text(QDate(date.year(), date.month(), 1)).toStdString();
    q.monthTo = text(QDate(date.year(), date.month(), date.daysInMonth())).toStdString();
    q.yearFrom = text(date.addDays(-364)).toStdString();
    q.member = seller.pool().at(m).toStdString();
    q.slip = slipNo.toStdString();
    q.slipSeller = q.member;
    return q;
}

// ---- our side -----------------------------------------------------------------------------

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Builds a one-row condition table named cdsSearch with one 50-wide text field per condition. An
// empty list yields a row with no fields, which period_totals_everything uses to ask with no
// condition.
DataPacket conditionPacket(const QList<std::pair<QString, std::string>>& values)
{
    FieldDefs fields;
    for (const auto& v : values) fields << FieldDef::text(v.first, 50);
    ClientTable t(QStringLiteral("cdsSearch"), fields);
    t.CreateDataSet();
    t.Append();
    for (const auto& v : values) t.FieldByName(v.first).SetAsString(qs(v.second));
    t.Post();
    return t.GetData();
}

// An empty table with the given fields, handed to the service as one result table's layout.
DataPacket empty(const FieldDefs& f) { return DataPacket(ColumnStore(f)); }

FieldDefs listLayout()
{
    return layouts::slipMemberList().fields;
}

// The sales layout is passed first and the purchase layout second, in the order of the two daily
// SQL statements.
FieldDefs dailyLayout(bool purchases)
{
    return purchases ? layouts::dailyPurchaseTotals().fields : layouts::dailySalesTotals().fields;
}

FieldDefs periodLayout()
{
    return layouts::periodMemberTotals().fields;
}

struct Query
{
    // Printed on each line and used as the key of g_scaling and of the unindexed SQLite figures.
    const char* name;
    Request request;
    DataPacket input;
    // One entry per result table handed in. It is empty for the two line queries, whose result
    // tables come back from the call.
    QList<FieldDefs> layouts;
    // The same question in SQL: statements run one after the other, with parameters.
    std::vector<std::pair<std::string, std::vector<std::string>>> sql;
    // Whether the query is timed again once SQLite has its organizer-and-date index. It also
    // chooses 5 rather than 3 SQLite runs in the first pass.
    bool oneDay;
    // Our timing count, and also SQLite's count in the indexed pass.
    int runs;
};

// A result table of ours as the texts Db::rows gives: numbers as their stored integers
// (money in its raw units, as the reference holds it), null as "(null)".
std::vector<std::vector<std::string>> ourRows(const DataPacket& packet)
{
    // Null is tested before the type. Integer columns print from ints, while DateTime and Currency
    // print their raw 64-bit values from longs.
    const ColumnStore& store = packet.store();
    std::vector<std::vector<std::string>> out(store.rowCount());
    for (uint32_t r = 0; r < store.rowCount(); ++r) {
        for (int c = 0; c < store.fieldCount(); ++c) {
            const Column& col = store.column(c);
            if (col.isNull(r)) {
                out[r].push_back("(null)");
                continue;
            }
            switch (col.type()) {
            case FieldType::Text: out[r].push_back(col.text(r).toStdString()); break;
            case FieldType::Integer: out[r].push_back(std::to_string(col.ints()[r])); break;
            case FieldType::DateTime:
            case FieldType::Currency: out[r].push_back(std::to_string(col.longs()[r])); break;
            case FieldType::Float: out[r].push_back(std::to_string(col.doubles()[r])); break;
            }
        }
    }
    return out;
}

// Whether every result table of ours equals SQLite's answer to the statement of the same
// place, row by row and column by column; otherwise the first difference.
std::string compareResults(LocalDataService& service, Db& db, const Query& query)
{
    // Fresh result tables, as timeOurs builds them. The call's return value is not used here,
    // since the tables themselves are compared.
    QList<DataPacket> results;
    for (const FieldDefs& l : query.layouts) results << empty(l);
    DataPacket errors;
    service.call(query.request, query.input, results, errors);
    // Each SQL statement stands for one result table, so daily_totals_day must come back with
    // exactly two.
    if (results.size() != qsizetype(query.sql.size()))
        return "MISMATCH tables=" + std::to_string(results.size());
    for (size_t t = 0; t < query.sql.size(); ++t) {
        const auto ours = ourRows(results[qsizetype(t)]);
        const auto theirs = db.rows(query.sql[t].first, query.sql[t].second);
        const std::string where = "MISMATCH table=" + std::to_string(t);
        if (ours.size() != theirs.size())
            return where + " rows=" + std::to_string(ours.size()) + "/"
                   + std::to_string(theirs.size());
        // The first difference found ends the check. The column is named from our own table's
        // fields, which line up with SQLite's kept columns by position.
        for (size_t r = 0; r < ours.size(); ++r) {
            if (ours[r].size() != theirs[r].size())
                return where + " columns=" + std::to_string(ours[r].size()) + "/"
                       + std::to_string(theirs[r].size());
            for (size_t c = 0; c < ours[r].size(); ++c)
                if (ours[r][c] != theirs[r][c])
                    return where + " row=" + std::to_string(r) + " column="
                           + results[qsizetype(t)].fields()[qsizetype(c)].name.toStdString()
                           + " ours=" + ours[r][c] + " sqlite=" + theirs[r][c];
        }
    }
    return "ok";
}

std::vector<Query> queries(const Question& q)
{
    const QString org = schema::keisan::ShusaiNM, from = schema::queryConditions::KaishiHizuke,
                  to = schema::queryConditions::SyuryoHizuke;
    // Dates are compared as text, which works because yyyy/MM/dd sorts in date order. The
    // parameters bind as organizer, start, end.
    const std::string where = "WHERE \"主催名\"=? AND \"伝票日付\">=? AND \"伝票日付\"<=?";
    const std::string whereDay = "WHERE \"主催名\"=? AND \"伝票日付\"=?";
    std::vector<Query> out;

    // The member's lines as seller, then as counterparty, each in rowid order. The start and end
    // are both the chosen day.
    out.push_back({"member_statement_day", requests::GetKeisanSyoMeisai,
                   conditionPacket({{org, q.org}, {from, q.day}, {to, q.day},
                                    {schema::queryConditions::Ryakusyo, q.member}}),
                   {},
                   {{"SELECT * FROM keisan " + where + " AND \"会員名略称\"=? ORDER BY rowid",
                     {q.org, q.day, q.day, q.member}},
                    {"SELECT * FROM keisan " + where + " AND \"売買先略称\"=? ORDER BY rowid",
                     {q.org, q.day, q.day, q.member}}},
                   true, 21});

    // With a single MIN aggregate, SQLite takes bare columns such as codes, names and staff from
    // the row holding MIN(rowid), which is the group's first line. Ordering by f lists groups by
    // first appearance.
    const auto daily = [&](const char* code, const char* name, const char* shortName) {
        return std::string("SELECT \"主催名\",\"伝票日付\",\"担当者コード\",\"担当者名\",\"")
               + code + "\",\"" + name + "\",\"" + shortName
               + "\",SUM(\"金額\"),SUM(\"消費税額\"),MIN(rowid) AS f FROM keisan " + whereDay
               + " GROUP BY \"主催名\",\"伝票日付\",\"" + shortName + "\" ORDER BY f";
    };
    // Sellers of the day grouped on the member short name, then counterparties grouped on theirs.
    out.push_back({"daily_totals_day", requests::GetNichiSyukei,
                   conditionPacket({{org, q.org}, {schema::keisan::DempyoBi, q.day}}),
                   {dailyLayout(false), dailyLayout(true)},
                   {{daily("会員コード", "会員名", "会員名略称"), {q.org, q.day}},
                    {daily("売買先コード", "売買先名", "売買先略称"), {q.org, q.day}}},
                   true, 21});

    // The lines of one slip, matched on day, slip number and seller within the organizer.
    out.push_back({"slip_lines", requests::GetDempyoMeisai,
                   conditionPacket({{org, q.org}, {schema::keisan::DempyoBi, q.day},
                                    {schema::keisan::DempyoNo, q.slip},
                                    {schema::keisan::KaiinRyakusyo, q.slipSeller}}),
                   {},
                   {{"SELECT * FROM keisan " + whereDay
                         + " AND \"伝票番号\"=? AND \"会員名略称\"=? ORDER BY rowid",
                     {q.org, q.day, q.slip, q.slipSeller}}},
                   true, 21});

    // Every seller in order of first sale with the purchases of the same short name, then
    // the buyers who did not sell; the dates span every passing line. Name, code and
    // staff come from a group's first line.
    const auto period = [&](const std::string& filter) {
        // p keeps rowid as rid so each group's MIN(rid) can be joined back to keisan for its first
        // line. Part 0 puts the span in the sales date columns, and part 1 puts it in the purchase
        // date columns. An empty filter covers the whole table.
        return "WITH p AS (SELECT rowid AS rid, * FROM keisan " + filter
               + "), span AS (SELECT MIN(\"伝票日付\") lo, MAX(\"伝票日付\") hi FROM p), "
                 "s AS (SELECT \"主催名\" o, \"会員名略称\" n, SUM(\"金額\") a, "
                 "SUM(\"消費税額\") t, MIN(rid) f FROM p GROUP BY 1, 2), "
                 "b AS (SELECT \"主催名\" o, \"売買先略称\" n, SUM(\"金額\") a, "
                 "SUM(\"消費税額\") t, MIN(rid) f FROM p GROUP BY 1, 2) "
                 "SELECT k.\"主催名\", k.\"担当者コード\", k.\"担当者名\", k.\"会員名略称\", "
                 "k.\"会員コード\", k.\"会員名\", span.lo, span.hi, s.a, s.t, NULL, NULL, b.a, b.t, "
                 "0 AS part, s.f AS f FROM s JOIN keisan k ON k.rowid = s.f CROSS JOIN span "
                 "LEFT JOIN b ON b.o = s.o AND b.n = s.n "
                 "UNION ALL "
                 "SELECT k.\"主催名\", k.\"担当者コード\", k.\"担当者名\", k.\"売買先略称\", "
                 "k.\"売買先コード\", k.\"売買先名\", NULL, NULL, NULL, NULL, span.lo, span.hi, "
                 "b.a, b.t, 1, b.f FROM b JOIN keisan k ON k.rowid = b.f CROSS JOIN span "
                 "WHERE NOT EXISTS (SELECT 1 FROM s WHERE s.o = b.o AND s.n = b.n) "
                 "ORDER BY part, f";
    };
    // Organizer and the 365 days ending on the chosen day, bound to where's three parameters.
    out.push_back({"period_totals_year", requests::GetKikanSyukei,
                   conditionPacket({{org, q.org}, {from, q.yearFrom}, {to, q.day}}),
                   {periodLayout()},
                   {{period(where), {q.org, q.yearFrom, q.day}}},
                   false, 7});
    // No condition at all: one full pass over the table, the figure that shows the
    // cost growing with the table.
    out.push_back({"period_totals_everything", requests::GetKikanSyukei, conditionPacket({}),
                   {periodLayout()},
                   {{period(""), {}}},
                   false, 5});

    // One row per slip (organizer, day, slip number, seller), with bare columns taken from the
    // slip's first line.
    out.push_back({"slip_list_month", requests::GetDempyoIchiran,
                   conditionPacket({{org, q.org}, {from, q.monthFrom}, {to, q.monthTo}}),
                   {listLayout()},
                   {{"SELECT \"主催名\",\"伝票日付\",\"伝票番号\",\"会員名略称\",\"会員コード\","
                     "\"会員名\",MIN(rowid) AS f FROM keisan " + where
                         + " GROUP BY \"主催名\",\"伝票日付\",\"伝票番号\",\"会員名略称\" "
                           "ORDER BY f",
                     {q.org, q.monthFrom, q.monthTo}}},
                   false, 7});

    // Each line contributes its seller at rowid*2 and its counterparty at rowid*2+1, so within one
    // line the seller counts first. The slip column is NULL, the date is that of the first
    // appearance, and where's parameters are bound twice.
    out.push_back({"member_list_month", requests::GetKaiinIchiran,
                   conditionPacket({{org, q.org}, {from, q.monthFrom}, {to, q.monthTo}}),
                   {listLayout()},
                   {{"SELECT o, d, NULL, s, c, n, MIN(seq) AS f FROM ("
                     "SELECT \"主催名\" o,\"伝票日付\" d,\"会員名略称\" s,\"会員コード\" c,"
                     "\"会員名\" n, rowid*2 seq FROM keisan " + where
                         + " UNION ALL SELECT \"主催名\",\"伝票日付\",\"売買先略称\","
                           "\"売買先コード\",\"売買先名\", rowid*2+1 FROM keisan " + where
                         + ") GROUP BY o, s ORDER BY f",
                     {q.org, q.monthFrom, q.monthTo, q.org, q.monthFrom, q.monthTo}}},
                   false, 7});
    return out;
}

struct Timed
{
    double ms = 0;
    int rows = 0;
};

// The median time of runs calls of fn, in milliseconds.
template <typename Fn>
double medianMs(int runs, Fn fn)
{
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        Stopwatch w;
        fn();
        t.push_back(w.ms());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// The result tables are rebuilt inside each timed call, so their cost is part of the figure. rows
// keeps the last call's return value.
Timed timeOurs(LocalDataService& service, const Query& query)
{
    int rows = 0;
    const double ms = medianMs(query.runs, [&] {
        QList<DataPacket> results;
        for (const FieldDefs& l : query.layouts) results << empty(l);
        DataPacket errors;
        rows = service.call(query.request, query.input, results, errors);
    });
    return {ms, rows};
}

// rows sums every statement of the query and is reset at the start of each run, so it reflects one
// run.
Timed timeSqlite(Db& db, const Query& query, int runs)
{
    int rows = 0;
    const double ms = medianMs(runs, [&] {
        rows = 0;
        for (const auto& [sql, params] : query.sql) rows += db.run(sql, params);
    });
    return {ms, rows};
}

// query name → figures of each size, for the scaling lines at the end.
std::map<std::string, std::map<uint32_t, double>> g_scaling;

void runSize(uint32_t n)
{
    const TableLayout layout = layouts::keisan();
    QTemporaryDir dir;
    if (!dir.isValid()) throw std::runtime_error("no temporary folder");
    const QString dbPath = dir.filePath(QStringLiteral("keisan.sqlite"));

    StatementGenConfig config;
    config.rows = n;
    MainTables tables;
    tables.createAll();
    // The generated rows are loaded straight into the statement table, then ordered by the
    // layout's index fields.
    tables.cdsMainKeisan.SetData(DataPacket(generateStatementStore(config)));
    tables.cdsMainKeisan.SetIndexFieldNames(layout.indexNames);
    LocalDataService service(tables);

    const ColumnStore& store = tables.cdsMainKeisan.Store();
    // Rows go into SQLite in the order the table reports, so rowid order is the row order the
    // comparisons rely on.
    sqliteInsertAll(dbPath, store, tables.cdsMainKeisan.Order(), prepareSqliteSource(store));
    Db db(dbPath);
    // Reads the table once before any timing; the count itself is not used.
    db.exec("SELECT COUNT(*) FROM keisan");

    const Question q = pickQuestion(store);
    std::printf("rows=%u organizer=%s day=%s month=%s..%s year_from=%s member=%s slip=%s\n", n,
                q.org.c_str(), q.day.c_str(), q.monthFrom.c_str(), q.monthTo.c_str(),
                q.yearFrom.c_str(), q.member.c_str(), q.slip.c_str());

    const std::vector<Query> list = queries(q);
    std::map<std::string, Timed> plain;
    for (const Query& query : list) {
        // Warm both sides once (SQLite's page cache, our pools' lookup tables).
        timeSqlite(db, query, 1);
        const Timed ours = timeOurs(service, query);
        // SQLite gets fewer runs than we do; its figure is kept for the 主催名 pass below.
        const Timed sql = timeSqlite(db, query, query.oneDay ? 5 : 3);
        plain[query.name] = sql;
        g_scaling[query.name][n] = ours.ms;
        // At or above kTargetRows, a ratio of at most 0.1 counts as ok, meaning we answer in a
        // tenth of SQLite's time.
        const double ratio = ours.ms / sql.ms;
        const std::string check = compareResults(service, db, query);
        // The target text is a temporary string, and it lives until printf returns.
        std::printf("rows=%u query=%s index=full ours_ms=%.3f result_rows=%d sqlite_ms=%.1f "
                    "sqlite_rows=%d result_check=%s ratio=%.4f%s\n",
                    n, query.name, ours.ms, ours.rows, sql.ms, sql.rows, check.c_str(), ratio,
                    n >= kTargetRows ? (std::string(" target<=0.1 ") + verdict(ratio <= 0.1))
                                           .c_str()
                                     : "");
        std::fflush(stdout);
    }

    // Cached statements are dropped before the schema changes, so each SQL text is prepared again
    // afterwards.
    db.finalizeAll();
    Stopwatch indexWatch;
    // The index covers the two columns every one-day WHERE clause tests. Its build time is
    // reported on its own.
    db.exec("CREATE INDEX keisan_org_day ON keisan(\"主催名\",\"伝票日付\")");
    const double createMs = indexWatch.ms();
    std::printf("rows=%u sqlite_create_index_ms=%.1f\n", n, createMs);
    for (const Query& query : list) {
        if (!query.oneDay) continue;
        timeSqlite(db, query, 1);
        const Timed ours = timeOurs(service, query);
        // Here the target is ours below 1, meaning faster than indexed SQLite.
        const Timed sql = timeSqlite(db, query, query.runs);
        const double ratio = ours.ms / sql.ms;
        std::printf("rows=%u query=%s index=full ours_ms=%.3f sqlite_indexed_ms=%.3f "
                    "sqlite_rows=%d ratio=%.3f%s\n",
                    n, query.name, ours.ms, sql.ms, sql.rows, ratio,
                    n >= kTargetRows ? (std::string(" target<1 ") + verdict(ratio < 1)).c_str()
                                     : "");
        std::fflush(stdout);
    }

    // After the organizer list has been asked for, the table is ordered by 主催名 alone.
    tables.cdsMainKeisan.SetIndexFieldNames(schema::keisan::ShusaiNM);
    for (const Query& query : list) {
        const Timed ours = timeOurs(service, query);
        // The ratio is taken against the unindexed SQLite time from the first pass. The results
        // are checked again because our table's order has changed.
        const double ratio = ours.ms / plain[query.name].ms;
        const std::string check = compareResults(service, db, query);
        std::printf("rows=%u query=%s index=主催名 ours_ms=%.3f result_rows=%d sqlite_ms=%.1f "
                    "result_check=%s ratio=%.4f%s\n",
                    n, query.name, ours.ms, ours.rows, plain[query.name].ms, check.c_str(),
                    ratio,
                    n >= kTargetRows ? (std::string(" target<=0.1 ") + verdict(ratio <= 0.1))
                                           .c_str()
                                     : "");
        std::fflush(stdout);
    }
    // Releases the cached statements before db is destroyed at the end of this scope.
    db.finalizeAll();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<uint32_t> sizes;
    // toUInt turns an argument that is not a number into 0.
    for (const QString& a : app.arguments().mid(1)) sizes.push_back(a.toUInt());
    // With no arguments, two sizes are run, so the scaling lines appear.
    if (sizes.empty()) sizes = {100000, kTargetRows};
    printLoadAverage();
    try {
        for (uint32_t n : sizes) runSize(n);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_queries: %s\n", e.what());
        return 1;
    }
    // Linear means the larger table costs about its size ratio more (one-day queries,
    // which visit one run, grow less).
    if (sizes.size() >= 2) {
        // Only the first and last sizes are compared. For 100000 to 1000000 the size ratio is
        // 10.0, and a query whose cost is linear shows a time ratio near 10.
        const uint32_t a = sizes.front(), b = sizes.back();
        for (const auto& [name, figures] : g_scaling)
            std::printf("scale query=%s rows=%u->%u time_ratio=%.1f size_ratio=%.1f\n",
                        name.c_str(), a, b, figures.at(b) / figures.at(a), double(b) / a);
    }
    // Printed again so the load before and after the run can be compared.
    printLoadAverage();
    return 0;
}
