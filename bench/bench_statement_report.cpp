// The statement report "交換会計算書" of one member with about 500 statement lines, on a
// generated statement table: the fetch through the data service, the data stage (header
// row, printable lines, pagination) and the PDF file, as the report form runs them.
// Usage: bench_statement_report [ROWS]   (default: 1000000)
// One line per figure; times are wall-clock milliseconds, the best of 3 runs.

#include "bench_util.h"
#include "statement_generator.h"

#include "data/client_table.h"
#include "data/data_service.h"
#include "data/local_data_service.h"
#include "data/main_tables.h"
#include "data/schema.h"
#include "data/table_layouts.h"
#include "reports/report_output.h"
#include "reports/statement_report.h"
#include "report_model/statement_report_layout.h"
#include "app_core/app_state.h"
#include "shell/error_dialog.h"
#include "shell/error_reporter.h"
#include "app_core/error_table.h"
#include "shell/messages.h"
#include "app_core/screen_context.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <stdexcept>

using namespace krb;
using namespace krb::bench;

namespace {

// The verdict on report_ms is printed only when the run has at least this many rows.
constexpr uint32_t kTargetRows = 1000000;
// pickStatement stops taking new days once the member's line count reaches this. The day on which
// it is reached is still taken whole, so the final count can exceed 500.
constexpr int kWantedLines = 500;
constexpr double kTargetMs = 1000;

// Any message would mean the run went wrong; they are counted, never shown.
class CountingMessages : public MessageLayer
{
public:
    // runSize throws if this is above zero after all runs. Any message or dialog during the
    // benchmark therefore fails it.
    int shown = 0;
    void info(const QString&, const QString&) override { ++shown; }
    void error(const QString&, const QString&) override { ++shown; }
    void confirm(const QString&, const QString&) override { ++shown; }
    // The comma operator counts the question and then answers no.
    bool askYesNo(const QString&, const QString&, bool) override { return ++shown, false; }
    Answer askYesNoCancel(const QString&, const QString&) override
    {
        ++shown;
        return Answer::Cancel;
    }
    int execDialog(QDialog&) override { return ++shown, 0; }
};

// The search conditions handed to the report, and the number of lines the fetch is expected to
// return.
struct Statement
{
    QString organizer;
    QString member;
    QString from;
    QString to;
    // A row counts once for each side the member is on. A row where the member is both seller and
    // buyer adds 2.
    int lines = 0;
};

// The busiest organizer's busiest seller, over the days from its first until its lines
// (sold and bought) reach kWantedLines. Rows are in entry order, day by day.
Statement pickStatement(const ColumnStore& s)
{
    // The columns are dictionary coded: ids()[r] is row r's index into pool(), so per-value counts
    // can be kept in vectors sized by the pool.
    const Column& org = s.column(s.fieldIndex(schema::keisan::ShusaiNM));
    const Column& day = s.column(s.fieldIndex(schema::keisan::DempyoBi));
    const Column& seller = s.column(s.fieldIndex(schema::keisan::KaiinRyakusyo));
    const Column& buyer = s.column(s.fieldIndex(schema::keisan::BaibaiRyakusyo));
    std::vector<uint32_t> perOrg(org.pool().size(), 0);
    for (uint32_t r = 0; r < s.rowCount(); ++r) ++perOrg[org.ids()[r]];
    // std::max_element returns the first maximum, so ties go to the lowest pool id.
    const uint32_t o = uint32_t(std::max_element(perOrg.begin(), perOrg.end()) - perOrg.begin());
    std::vector<uint32_t> perSeller(seller.pool().size(), 0);
    for (uint32_t r = 0; r < s.rowCount(); ++r)
        if (org.ids()[r] == o) ++perSeller[seller.ids()[r]];
    const uint32_t m =
        uint32_t(std::max_element(perSeller.begin(), perSeller.end()) - perSeller.begin());

    Statement st;
    st.organizer = org.pool().at(o);
    st.member = seller.pool().at(m);
    // The buyer column has its own pool, so the member's id there is looked up by text. If the
    // member never buys, only seller matches count.
    const std::optional<uint32_t> asBuyer = buyer.pool().find(st.member);
    for (uint32_t r = 0; r < s.rowCount(); ++r) {
        if (org.ids()[r] != o) continue;
        const QString& d = day.text(r);
        // Example: the count passes 500 during one day. The rest of that day's rows are still
        // added because d equals st.to. The first row of a later day, matching or not, ends the
        // loop. This relies on rows being in day order.
        if (st.lines >= kWantedLines && d != st.to) break;  // the last day is taken whole
        const int add = (seller.ids()[r] == m) + (asBuyer && buyer.ids()[r] == *asBuyer);
        if (add == 0) continue;
        // The period starts on the first day with a matching row, not the organizer's first day.
        if (st.from.isEmpty()) st.from = d;
        st.to = d;
        st.lines += add;
    }
    return st;
}

// A one-row table in the query-conditions layout, carrying the same fields the report form reads.
// The caller owns it.
ClientTable* conditionTable(const Statement& st)
{
    auto* t = new ClientTable(QStringLiteral("cdsSearch"), layouts::queryConditions().fields);
    // The dataset must be created before Append, and the row exists only after Post.
    t->CreateDataSet();
    t->Append();
    t->FieldByName(schema::keisan::ShusaiNM).SetAsString(st.organizer);
    t->FieldByName(schema::queryConditions::KaishiHizuke).SetAsString(st.from);
    t->FieldByName(schema::queryConditions::SyuryoHizuke).SetAsString(st.to);
    t->FieldByName(schema::queryConditions::Ryakusyo).SetAsString(st.member);
    t->Post();
    return t;
}

// Runs the step three times and returns the best of the three times, as Runs reports it.
template <typename F>
double bestOf3(F&& run)
{
    Runs runs;
    for (int i = 0; i < 3; ++i) {
        Stopwatch watch;
        run();
        runs.add(watch.ms());
    }
    return runs.best();
}

void runSize(uint32_t n)
{
    StatementGenConfig config;
    config.rows = n;
    MainTables tables;
    tables.createAll();
    // The generated columns are loaded into the main statement table and indexed like the
    // program's own table, before the service reads it.
    tables.cdsMainKeisan.SetData(DataPacket(generateStatementStore(config)));
    tables.cdsMainKeisan.SetIndexFieldNames(layouts::keisan().indexNames);
    LocalDataService service(tables);
    // The statement is chosen before any timing, so the search over all rows is not part of any
    // figure.
    const Statement st = pickStatement(tables.cdsMainKeisan.Store());
    std::printf("rows=%u organizer=%s member=%s period=%s..%s statement_lines=%d\n", n,
                qPrintable(st.organizer), qPrintable(st.member), qPrintable(st.from),
                qPrintable(st.to), st.lines);

    AppState app;
    CountingMessages messages;
    TdmlComERR errorModule;
    TfrmComERR errorDialog;
    ErrorReporter reporter(messages, errorDialog);
    const ScreenContext context{app, service, messages, reporter, errorModule.cdsError};
    const std::unique_ptr<ClientTable> condition(conditionTable(st));
    // The folder and the PDF inside it are deleted when dir goes out of scope at the end of
    // runSize.
    QTemporaryDir dir;
    if (!dir.isValid()) throw std::runtime_error("no temporary folder");
    const QString pdf = dir.filePath(QStringLiteral("計算書.pdf"));

    // The row count returned by the service is checked against st.lines after all timings.
    int fetched = 0;
    const double queryMs = bestOf3([&] {
        QList<DataPacket> results;
        DataPacket errors;
        fetched =
            service.call(requests::GetKeisanSyoMeisai, condition->GetData(), results, errors);
    });
    // Keeps the document from the last data-stage run. It supplies the page and line counts and is
    // the input to the PDF step.
    ReportDocument document;
    const double dataMs = bestOf3([&] {
        StatementReportLayout layout;
        layout.fetchMember(context, st.organizer, st.from, st.to, st.member);
        // A fixed creation-date text keeps every run's pages the same.
        document = layout.paginate(QStringLiteral("作成日：2024年05月01日"));
    });
    const double pdfMs = bestOf3([&] {
        // Each run overwrites the same file; a failed write throws and ends the benchmark.
        if (!ReportOutput::writePdf(document, pdf).ok) throw std::runtime_error("no PDF");
    });
    bool ok = true;
    const double reportMs = bestOf3([&] {
        TfrmGTN1120PR1 report(context);
        report.setPdfFile(pdf);
        // Once one run fails, ok stays false for the later runs.
        ok = ok && report.PrintExecute(*condition);
    });
    // Any failure, shown message or fetch count differing from pickStatement's count throws, so
    // main prints the reason and returns 1.
    if (!ok || messages.shown > 0 || fetched != st.lines)
        throw std::runtime_error("the report did not run cleanly");

    std::printf("rows=%u query_ms=%.1f fetched_lines=%d\n", n, queryMs, fetched);
    std::printf("rows=%u data_stage_ms=%.1f printed_lines=%d pages=%d\n", n, dataMs,
                document.lineCount(), document.pageCount());
    std::printf("rows=%u pdf_ms=%.1f pdf_bytes=%lld\n", n, pdfMs,
                static_cast<long long>(QFileInfo(pdf).size()));
    const char* verdict = reportMs < kTargetMs ? " target<1000 ok" : " target<1000 MISSED";
    // Below kTargetRows no verdict is appended.
    std::printf("rows=%u report_ms=%.1f%s\n", n, reportMs, n >= kTargetRows ? verdict : "");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    // The report's fonts need a GUI application; no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Created before anything that uses fonts or painting.
    QApplication application(argc, argv);
    // std::strtoul gives 0 for a non-numeric argument, so such an argument runs on an empty table.
    const uint32_t rows = argc > 1 ? uint32_t(std::strtoul(argv[1], nullptr, 10)) : kTargetRows;
    try {
        runSize(rows);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_statement_report: %s\n", e.what());
        return 1;
    }
    return 0;
}
