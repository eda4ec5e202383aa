// The slip entry screen (GTN1000) on a generated statement table, timed through the
// screen's own actions: opening a stored slip (F08), turning a page, saving a new slip of
// 125 lines (F11). The screen runs on the offscreen platform; no message box is shown.
// Usage: bench_slip_screen [ROWS...]   (default: 1000000)
// One line per figure. "index" figures run with the statement table's loading index,
// "organizer" figures after the organizer list (GTN1010) left it ordered by 主催名 alone.

#include "bench_util.h"
#include "statement_generator.h"

#include "data/client_table.h"
#include "data/local_data_service.h"
#include "data/main_tables.h"
#include "data/schema.h"
#include "data/table_layouts.h"
#include "app_core/app_state.h"
#include "shell/error_dialog.h"
#include "shell/error_reporter.h"
#include "app_core/error_table.h"
#include "shell/messages.h"
#include "slips/slip_entry_screen.h"
#include "slips/slip_header_panel.h"

#include <QApplication>
#include <QPushButton>

#include <cstdio>
#include <memory>
#include <stdexcept>

using namespace krb;
using namespace krb::bench;

namespace {

// Each figure from the slip list, opening and page turns is a median taken over this many timed
// rounds.
constexpr int kRuns = 7;
// Each save keys in 125 lines, so after these five saves runMode expects the statement table to
// have grown by 625 rows.
constexpr int kSaveRuns = 5;
// report marks a figure "ok" only when its median is below this many milliseconds, so a median of
// 87.2 prints ok and one of 120.0 prints MISSED.
constexpr double kTargetMs = 100.0;

// Answers every question with Yes and counts the boxes that report a failure.
class YesMessages : public MessageLayer
{
public:
    // Counts every error box and every dialog run. runMode prints a MISMATCH line when this is
    // nonzero after the saves.
    int failures = 0;
    void info(const QString&, const QString&) override {}
    void error(const QString& text, const QString&) override
    {
        ++failures;
        std::printf("unexpected error: %s\n", qPrintable(text));
    }
    void confirm(const QString&, const QString&) override {}
    // Each yes/no and yes/no/cancel question gets Yes, so any confirmation the screen asks for on
    // save or cancel goes ahead without a user.
    bool askYesNo(const QString&, const QString&, bool) override { return true; }
    Answer askYesNoCancel(const QString&, const QString&) override { return Answer::Yes; }
    int execDialog(QDialog&) override
    {
        ++failures;  // the error dialog: something failed
        // The dialog's result is reported as 0. The failure has already been counted above.
        return 0;
    }
};

// The stored slip the screen opens. The header values chooseSlip keys in come with the line count
// longSlip counted, and runMode compares that count with the lines the screen loads.
struct SlipKey
{
    QString organizer, date, sellerCode, sellerName, seller, slipNo;
    int lines = 0;
};

// Reads one cell by field name. A null cell comes back as an empty QString, so in a slip id a null
// compares the same as empty text.
QString text(const ColumnStore& store, const char* field, uint32_t row)
{
    const Column& c = store.column(store.fieldIndex(QString::fromUtf8(field)));
    return c.isNull(row) ? QString() : c.text(row);
}

// The first slip of more than 40 lines (two or three pages) met walking from the middle.
SlipKey longSlip(const ClientTable& statements)
{
    const ColumnStore& s = statements.Store();
    const auto& order = statements.Order();
    QString runId;
    int run = 0;
    // Walks the table's present order from its middle row to the end. A run is a stretch of
    // consecutive rows that carry the same id.
    for (size_t i = order.size() / 2; i < order.size(); ++i) {
        const uint32_t r = order[i];
        // The id joins organizer, date, seller short name and slip number. Rows of one slip follow
        // each other in this order, so each change of id ends a slip.
        const QString id = text(s, "主催名", r) + text(s, "伝票日付", r) + text(s, "会員名略称", r)
                           + text(s, "伝票番号", r);
        if (id == runId) {
            ++run;
            continue;
        }
        // A run is judged only when the next id differs, so its values are read from order[i-1],
        // the run's last row. For example, 45 rows of one slip followed by a new id give run = 45
        // and a SlipKey with lines = 45.
        if (run > 40) {
            const uint32_t last = order[i - 1];
            return {text(s, "主催名", last),   text(s, "伝票日付", last),
                    text(s, "会員コード", last), text(s, "会員名", last),
                    text(s, "会員名略称", last), text(s, "伝票番号", last), run};
        }
        runId = id;
        run = 1;
    }
    // Reached when no run longer than 40 rows ends before the order does.
    throw std::runtime_error("no slip of more than 40 lines");
}

class Bench
{
public:
    Bench(MainTables& tables, LocalDataService& service, const SlipKey& slip)
        : m_slip(slip)
    {
        m_app.UserCD = QStringLiteral("BENCH");
        m_app.PcName = QStringLiteral("BENCHPC");
        m_app.CurShusaiNM = slip.organizer;
        m_app.CurTantoCD = QStringLiteral("0001");
        m_app.CurTantoNM = QStringLiteral("担当一");
        m_app.CurTantoRyakusyo = QStringLiteral("担当");
        Q_UNUSED(tables);
        // The context refers to members of this object. m_screen is declared last, so it is
        // destroyed first, before the state it uses.
        const ScreenContext context{m_app, service, m_messages, m_reporter, m_errors.cdsError};
        m_screen = std::make_unique<TfrmGTN1000>(
            context,
            [](const QString&) { return CommissionRate::fromPercent(Currency::fromInt(5)); },
            [] { return nullptr; }, [] { return nullptr; });
        m_screen->show();
    }

    // Header entry: the seller and date taken, the slip-number list built; the entry
    // slipNo made current. Gives the time the list took.
    double chooseSlip(const QString& slipNo)
    {
        // Writes the slip's header values into the screen's own search row and posts them, as
        // typing into the header would. Only the number-list build is timed.
        ClientTable& header = m_screen->tables().cdsSearch;
        header.Edit();
        header.FieldByName(schema::keisan::KaiinCD).SetAsString(m_slip.sellerCode);
        header.FieldByName(schema::keisan::KaiinNM).SetAsString(m_slip.sellerName);
        header.FieldByName(schema::keisan::KaiinRyakusyo).SetAsString(m_slip.seller);
        header.FieldByName(schema::keisan::DempyoBi).SetAsString(m_slip.date);
        header.FieldByName(schema::keisan::ShusaiNM).SetAsString(m_slip.organizer);
        header.Post();
        Stopwatch w;
        m_screen->header()->buildNumberList();
        const double ms = w.ms();
        // Locate makes the wanted number the current entry, which open() then loads. runMode
        // passes 新規 to pick the new-slip entry instead of a stored one.
        if (!m_screen->tables().cdsDempyoNo.Locate(schema::keisan::DempyoNo, slipNo))
            throw std::runtime_error("slip number not listed");
        return ms;
    }

    double open()
    {
        Stopwatch w;
        // The click's handler runs before click() returns, so the stopwatch covers the whole load.
        // Any mode other than LineEntry after it counts as a failed open.
        m_screen->btnEnter()->click();
        const double ms = w.ms();
        if (m_screen->mode() != TfrmGTN1000::Mode::LineEntry)
            throw std::runtime_error("the slip did not open");
        return ms;
    }

    double click(QPushButton* button)
    {
        Stopwatch w;
        button->click();
        return w.ms();
    }

    // Keys 25 lines into the shown page as the cells would take them.
    void fillPage()
    {
        // Each ClientTable here is one shown line of the page. Every line gets the same goods,
        // quantity 2, unit price 12000, and the slip's own seller as trading partner.
        for (ClientTable* row : m_screen->tables().rows()) {
            row->Edit();
            row->FieldByName(schema::keisan::SyohinNM).SetAsString(QStringLiteral("伊万里 茶碗"));
            row->FieldByName(schema::keisan::Suryo).SetAsString(QStringLiteral("2"));
            row->FieldByName(schema::keisan::Tanka).SetAsString(QStringLiteral("12000"));
            row->FieldByName(schema::keisan::BaibaiCD).SetAsString(m_slip.sellerCode);
            row->FieldByName(schema::keisan::BaibaiNM).SetAsString(m_slip.sellerName);
            row->FieldByName(schema::keisan::BaibaiRyakusyo).SetAsString(m_slip.seller);
            row->Post();
        }
    }

    TfrmGTN1000& screen() { return *m_screen; }
    int failures() const { return m_messages.failures; }

private:
    SlipKey m_slip;
    AppState m_app;
    YesMessages m_messages;
    TdmlComERR m_errors;
    TfrmComERR m_errorDialog;
    ErrorReporter m_reporter{m_messages, m_errorDialog};
    std::unique_ptr<TfrmGTN1000> m_screen;
};

// Prints the median and the best run, and marks ok against kTargetMs.
void report(uint32_t n, const std::string& figure, const Runs& runs)
{
    const double median = runs.median();
    std::printf("rows=%u %s_ms=%.3f min_ms=%.3f %s\n", n, figure.c_str(), median, runs.best(),
                median < kTargetMs ? "ok" : "MISSED");
}

void runMode(uint32_t n, MainTables& tables, LocalDataService& service, const SlipKey& slip,
             const char* mode)
{
    Bench bench(tables, service, slip);
    TfrmGTN1000& screen = bench.screen();
    const std::string m(mode);

    Runs list, open, next, previous;
    for (int i = 0; i < kRuns; ++i) {
        list.add(bench.chooseSlip(slip.slipNo));
        open.add(bench.open());
        // The detail table must hold exactly the number of lines longSlip counted. Otherwise a
        // MISMATCH line is printed, and timing goes on.
        if (screen.tables().cdsDTL.RecordCount() != slip.lines)
            std::printf("rows=%u opened %d lines, expected %d MISMATCH\n", n,
                        screen.tables().cdsDTL.RecordCount(), slip.lines);
        // Next page, then previous page, so the screen is back on the first page before cancel.
        next.add(bench.click(screen.btnJimeisai()));
        previous.add(bench.click(screen.btnZenmeisai()));
        // The click is timed, but the time is not recorded.
        bench.click(screen.btnCancel());  // nothing changed: straight back to the header
    }
    report(n, "slip_number_list_" + m, list);
    report(n, "open_slip_F08_" + m, open);
    report(n, "next_page_" + m, next);
    report(n, "previous_page_" + m, previous);

    Runs save;
    // Row count before the saves, so that only this mode's added rows are compared.
    const int before = tables.cdsMainKeisan.RecordCount();
    for (int i = 0; i < kSaveRuns; ++i) {
        bench.chooseSlip(QStringLiteral("新規"));
        bench.open();
        // Every page but the last is filled and then left with the next-page button. The last page
        // is filled and saved in place. Since the expected count is 125 lines a save at 25 lines a
        // page, kPages comes to five pages.
        for (int page = 1; page < SlipWorkTables::kPages; ++page) {
            bench.fillPage();
            bench.click(screen.btnJimeisai());
        }
        bench.fillPage();
        save.add(bench.click(screen.btnKousin()));
        // The save must end back in header entry, where the next round's chooseSlip edits the
        // header row.
        if (screen.mode() != TfrmGTN1000::Mode::HeaderEntry)
            throw std::runtime_error("the save did not end in header entry");
    }
    report(n, "save_new125_F11_" + m, save);
    // These are rows added over all five saves. Five saves of 125 lines each give 625.
    const int added = tables.cdsMainKeisan.RecordCount() - before;
    if (added != kSaveRuns * 125 || bench.failures() != 0)
        std::printf("rows=%u saved %d lines, %d failures MISMATCH\n", n, added, bench.failures());
}

void runSize(uint32_t n)
{
    StatementGenConfig config;
    config.rows = n;
    auto tables = std::make_unique<MainTables>();
    tables->createAll();
    // The generated rows become the statement table, so that table keeps its loading order and
    // index.
    tables->cdsMainKeisan.SetData(DataPacket(generateStatementStore(config)));
    LocalDataService service(*tables);
    service.setOperator({QStringLiteral("BENCH"), QStringLiteral("BENCHPC")});
    // The slip is picked from the loading order, before the organizer list reorders the table.
    const SlipKey slip = longSlip(tables->cdsMainKeisan);
    std::printf("rows=%u table_rows=%d slip=%s/%s/%s/%s lines=%d\n", n,
                tables->cdsMainKeisan.RecordCount(), qPrintable(slip.organizer),
                qPrintable(slip.date), qPrintable(slip.seller), qPrintable(slip.slipNo),
                slip.lines);

    // First mode on the freshly loaded table. The second mode then runs on a table that already
    // holds the 625 rows saved here.
    runMode(n, *tables, service, slip, "index");
    // What organizer selection leaves behind.
    QList<DataPacket> results;
    DataPacket errors;
    // The organizer list's results and errors are not used. The call is made only for the order it
    // leaves on the statement table.
    service.call(requests::GetShusaiIchiran,
                 DataPacket(ColumnStore(layouts::organizerList().fields)), results, errors);
    runMode(n, *tables, service, slip, "organizer");
}

}  // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed, because that is when the platform plugin is
    // chosen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<uint32_t> sizes;
    // A size that is not a number parses as 0 and is run as such.
    for (int i = 1; i < argc; ++i) sizes.push_back(uint32_t(std::strtoul(argv[i], nullptr, 10)));
    if (sizes.empty()) sizes = {1000000};
    printLoadAverage();
    // An exception at any size skips the sizes after it and ends the program with status 1.
    try {
        for (uint32_t n : sizes) runSize(n);
    } catch (const std::exception& e) {
        std::printf("failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
