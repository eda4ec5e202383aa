// The period summary report over one year of a generated 1,000,000-line statement table:
// the query, the lines and the pages (data stage), and the PDF written through the PDF
// printer, as the print-conditions screen asks for it.
// Usage: bench_summary_report [ROWS]   (default: 1000000)
// One line per figure; times are wall-clock milliseconds, the median of the runs.

#include "bench_util.h"
#include "statement_generator.h"

#include "data/client_table.h"
#include "data/local_data_service.h"
#include "data/main_tables.h"
#include "data/schema.h"
#include "data/table_layouts.h"
#include "platform/pdf_printer_settings.h"
#include "platform/printer_list.h"
#include "reports/period_summary_report.h"
#include "reports/report_output.h"
#include "app_core/app_state.h"
#include "shell/error_dialog.h"
#include "shell/error_reporter.h"
#include "app_core/error_table.h"
#include "shell/messages.h"
#include "app_core/screen_context.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <string>

using namespace krb;
using namespace krb::bench;

namespace {

constexpr double kTargetMs = 1000;
constexpr int kRuns = 5;

// Answers every message and dialog at once without showing it.
class SilentMessages : public MessageLayer
{
public:
    void info(const QString&, const QString&) override {}
    void error(const QString& text, const QString&) override { errors << text; }
    void confirm(const QString&, const QString&) override {}
    bool askYesNo(const QString&, const QString&, bool) override { return true; }
    Answer askYesNoCancel(const QString&, const QString&) override { return Answer::Yes; }
    int execDialog(QDialog&) override { return 1; }

    QStringList errors;
};

// The organizer with the most lines and the calendar year in the middle of the data.
std::pair<QString, int> pickOrganizerAndYear(const ColumnStore& s)
{
    const Column& org = s.column(s.fieldIndex(schema::keisan::ShusaiNM));
    const Column& day = s.column(s.fieldIndex(schema::keisan::DempyoBi));
    std::vector<uint32_t> perOrg(org.pool().size(), 0);
    for (uint32_t r = 0; r < s.rowCount(); ++r) ++perOrg[org.ids()[r]];
    const uint32_t o = uint32_t(std::max_element(perOrg.begin(), perOrg.end()) - perOrg.begin());
    const int first = day.text(0).left(4).toInt();
    const int last = day.text(s.rowCount() - 1).left(4).toInt();
    return {org.pool().at(o), (first + last) / 2};
}

double medianOf(const std::function<void()>& run)
{
    Runs runs;
    for (int i = 0; i < kRuns; ++i) {
        Stopwatch w;
        run();
        runs.add(w.ms());
    }
    return runs.median();
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    qputenv("KARUNEDA_SYSTEM_DIR", dir.filePath(QStringLiteral("SYSTEM")).toUtf8());
    QApplication app(argc, argv);
    const uint32_t rows = argc > 1 ? uint32_t(std::strtoul(argv[1], nullptr, 10)) : 1000000;
    printLoadAverage();

    StatementGenConfig config;
    config.rows = rows;
    MainTables tables;
    tables.createAll();
    tables.cdsMainKeisan.SetData(DataPacket(generateStatementStore(config)));
    tables.cdsMainKeisan.SetIndexFieldNames(layouts::keisan().indexNames);
    const auto [organizer, year] = pickOrganizerAndYear(tables.cdsMainKeisan.Store());
    const QString from = QStringLiteral("%1/01/01").arg(year);
    const QString to = QStringLiteral("%1/12/31").arg(year);
    std::printf("rows=%u organizer=%s period=%s..%s\n", rows, organizer.toUtf8().constData(),
                from.toUtf8().constData(), to.toUtf8().constData());

    // KRB.INI names the PDF folder; the PDF printer's settings file starts empty.
    const QString bin = dir.filePath(QStringLiteral("BIN"));
    QDir().mkpath(bin);
    const QString ini = dir.filePath(QStringLiteral("KRB.INI"));
    QFile iniFile(ini);
    if (!iniFile.open(QIODevice::WriteOnly)) return 1;
    iniFile.write(("[DIR]\r\nBINDIR=" + bin + "\r\n").toUtf8());
    iniFile.close();

    AppState state;
    state.IniPath = ini;
    LocalDataService service(tables);
    SilentMessages messages;
    TdmlComERR errorModule;
    TfrmComERR errorDialog;
    ErrorReporter reporter(messages, errorDialog);
    const ScreenContext context{state, service, messages, reporter, errorModule.cdsError};

    const QString printer = PrinterList::pdfPrinterName();
    const auto run = [&](const QString& mode, const QString& pdfName, ReportDocument* doc,
                         const QString& who) {
        TfrmGTN1540PR1 form(context);
        const QString request =
            QStringList{who, mode, printer, from, to, pdfName}.join(u':') + u':';
        if (!form.PrintExecute(request)) {
            std::printf("rows=%u report=FAILED\n", rows);
            std::exit(1);
        }
        if (doc) *doc = form.document();
    };

    // The query alone, as the report sends it.
    ClientTable search(QStringLiteral("cdsSearch"), layouts::queryConditions().fields);
    search.CreateDataSet();
    search.Append();
    search.FieldByName(schema::keisan::ShusaiNM).SetAsString(organizer);
    search.FieldByName(schema::queryConditions::KaishiHizuke).SetAsString(from);
    search.FieldByName(schema::queryConditions::SyuryoHizuke).SetAsString(to);
    search.Post();
    int members = 0;
    const double queryMs = medianOf([&] {
        QList<DataPacket> results{DataPacket(ColumnStore(layouts::periodMemberTotals().fields))};
        DataPacket errors;
        members = service.call(requests::GetKikanSyukei, search.GetData(), results, errors);
    });
    std::printf("rows=%u query_ms=%.1f members=%d\n", rows, queryMs, members);

    // Data stage: query, header, lines and pages, handed to a preview that is answered at
    // once (nothing painted).
    ReportDocument doc;
    run(QStringLiteral("0"), QString(), &doc, organizer);
    const double dataMs =
        medianOf([&] { run(QStringLiteral("0"), QString(), nullptr, organizer); });
    std::printf("rows=%u data_stage_ms=%.1f pages=%d lines=%d\n", rows, dataMs,
                doc.pageCount(), doc.lineCount());

    // Painting the same pages into a PDF file alone.
    const QString paintFile = dir.filePath(QStringLiteral("paint.pdf"));
    const double paintMs =
        medianOf([&] { ReportOutput::writePdf(doc, paintFile, true); });
    std::printf("rows=%u pdf_paint_ms=%.1f pdf_bytes=%lld\n", rows, paintMs,
                (long long)QFileInfo(paintFile).size());

    // The whole run through the PDF printer: data stage, settings redirected, PDF written,
    // settings restored.
    const QString name = QStringLiteral("計算書(本)一覧.pdf");
    const auto whole = [&](const char* figure, const QString& who) {
        QFile::remove(QDir(bin).filePath(name));
        ReportDocument last;
        run(QStringLiteral("1"), name, &last, who);
        const double ms = medianOf([&] { run(QStringLiteral("1"), name, nullptr, who); });
        const bool written = QFileInfo(QDir(bin).filePath(name)).size() > 0;
        std::printf("rows=%u %s=%.1f pages=%d written=%s target<%.0f %s\n", rows, figure, ms,
                    last.pageCount(), written ? "yes" : "NO", kTargetMs,
                    written && ms < kTargetMs ? "ok" : "MISSED");
    };
    whole("period_summary_pdf_ms", organizer);
    // Every organizer of the year: one line per organizer and member.
    whole("period_summary_all_organizers_pdf_ms", QString());
    return 0;
}
