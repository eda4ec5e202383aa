/*
 * Runs one of five reports from the command line against a folder of table files and writes it as
 * PDF or CSV. reportMain first requires a QApplication. It then picks the kind by name, reads
 * option pairs and dates into Conditions, and loads the tables under a read lock. Finally it hands
 * a ReportRun to the kind's runner. Each runner builds the conditions the print screens would pass
 * and calls PrintExecute on the matching report form through printTo. Error rows left in the run's
 * error table are printed afterwards, whether the run succeeded or not.
 */
#include "tools/report_command.h"

#include "tools/report_entry.h"

#include "app_core/app_state.h"
#include "app_core/common_routines.h"
#include "app_core/error_table.h"
#include "app_core/screen_context.h"
#include "data/client_table.h"
#include "data/local_data_service.h"
#include "data/main_tables.h"
#include "data/schema.h"
#include "data/table_folder.h"
#include "data/table_layouts.h"
#include "data/work_rows.h"
#include "reports/daily_summary_report.h"
#include "reports/period_summary_report.h"
#include "reports/slip_report.h"
#include "reports/statement_report.h"
#include "reports/statement_report_variant.h"
#include "shell/error_dialog.h"
#include "shell/error_reporter.h"
#include "tools/command_lock.h"
#include "tools/console_messages.h"
#include "tools/tool_output.h"

#include <QApplication>
#include <QHash>
#include <QIODevice>

#include <functional>

namespace krb {

namespace {

// The conditions given on the command line, dates already "yyyy/mm/dd".
struct Conditions
{
    QString organizer;
    QString from;
    QString to;
    QString date;
    QString member;
    QString slip;
};

// What a report run works with, as the screens have it.
struct ReportRun
{
    // Members are built in declaration order. So app exists before the body reads app.UserCD, and
    // messages and errorDialog exist before reporter takes them. Moving reporter above either
    // field would hand it objects not yet built.
    explicit ReportRun(MainTables& tables, QIODevice& err)
        : service(tables), messages(err), reporter(messages, errorDialog)
    {
        service.setOperator({app.UserCD, ReadPcName()});
    }

    // Bundles the run's state, data service, messages, reporter and error table for the form that
    // printTo builds.
    ScreenContext context() { return {app, service, messages, reporter, errorModule.cdsError}; }

    AppState app;
    LocalDataService service;
    ConsoleMessages messages;
    TdmlComERR errorModule;
    TfrmComERR errorDialog;
    ErrorReporter reporter;
};

// The slip or member list of the organizer's period, as the print-conditions searches
// fetch it; empty when the request failed.
bool fetchList(ReportRun& run, const Request& request, const Conditions& c, ClientTable& list)
{
    // A one-row condition table holding organizer and period, filled as the print-conditions
    // screen fills it, is sent with the request.
    ClientTable search(QStringLiteral("cdsSearch"), layouts::queryConditions().fields);
    search.CreateDataSet();
    search.Append();
    search.FieldByName(schema::keisan::ShusaiNM).SetAsString(c.organizer);
    search.FieldByName(schema::queryConditions::KaishiHizuke).SetAsString(c.from);
    search.FieldByName(schema::queryConditions::SyuryoHizuke).SetAsString(c.to);
    search.Post();
    ClientTable empty(QStringLiteral("cdsList"), layouts::slipMemberList().fields);
    empty.CreateDataSet();
    // The result slot starts as an empty list of the slip/member layout. If the service returns no
    // result at all, value(0, ...) still gives an empty table of that layout.
    QList<DataPacket> results{empty.GetData()};
    DataPacket errors;
    const int rc = run.service.call(request, search.GetData(), results, errors);
    list.Close();
    list.SetData(results.value(0, empty.GetData()));
    // The list is kept in organizer, slip date and short-name order, the order in which the rows
    // are walked afterwards.
    list.SetIndexFieldNames(QStringLiteral("主催名;伝票日付;略称"));
    // A negative return code counts as failure. The list has already been replaced by then,
    // possibly with the empty table.
    return rc >= 0;
}

// Keeps the rows that match the member and slip conditions given.
void narrow(ClientTable& list, const Conditions& c)
{
    const Field member = list.FieldByName(schema::queryConditions::Ryakusyo);
    const Field slip = list.FieldByName(schema::keisan::DempyoNo);
    // The loop relies on Delete leaving the cursor on the following row, so it calls Next only for
    // rows it keeps. The member is compared trimmed, so a stored "ABC  " matches --member ABC; the
    // slip number must match exactly.
    list.First();
    while (!list.Eof()) {
        const bool wanted = (c.member.isEmpty() || member.AsString().trimmed() == c.member)
                            && (c.slip.isEmpty() || slip.AsString() == c.slip);
        if (wanted) list.Next();
        else list.Delete();
    }
}

// Keeps the rows the print-conditions screen prints statements for.
void keepMemberRunStarts(ClientTable& list)
{
    // Record numbers run from RecordCount down to 1, so deleting a row never shifts the rows still
    // to be visited. Example: with 5 rows and starts {1, 4}, rows 5, 3 and 2 are deleted and rows
    // 1 and 4 stay.
    const QList<int> starts = TfrmGTN1520PR1::memberRunStarts(list);
    for (int recNo = list.RecordCount(); recNo >= 1; --recNo) {
        if (starts.contains(recNo)) continue;
        list.SetRecNo(recNo);
        list.Delete();
    }
}

// Builds the colon-separated request the daily and period forms take. Organizer "X" with
// conditions F and T gives "X:0::F:T::", six fields joined by colons plus the closing one.
QString request(const Conditions& c, const QString& field4, const QString& field5)
{
    // organizer, preview mode, no printer, the two conditions, no PDF name, closing ":".
    return QStringList{c.organizer, QStringLiteral("0"), QString(), field4, field5, QString()}
               .join(u':')
           + u':';
}

// Where a run writes: the file and its format.
struct ReportFile
{
    QString file;
    // Stays Pdf unless --format csv is given.
    ReportForm::FileFormat format = ReportForm::FileFormat::Pdf;
};

using Runner =
    std::function<bool(ReportRun&, const Conditions&, const ReportFile& out, QString* problem)>;

// One entry of the report table: the KIND name, its line in the usage text, and the runner. A
// runner returns false on failure and may set problem to its own message.
struct Kind
{
    QString name;
    QString summary;
    Runner run;
};

// Builds the form over the run's context and points it at the output file and format. The
// remaining arguments go to PrintExecute, whose result becomes the runner's result.
template <typename Form, typename... Args>
bool printTo(ReportRun& run, const ReportFile& out, Args&&... args)
{
    Form form(run.context());
    form.setOutputFile(out.file, out.format);
    return form.PrintExecute(std::forward<Args>(args)...);
}

bool slipsReport(ReportRun& run, const Conditions& c, const ReportFile& out, QString* problem)
{
    ClientTable list;
    if (!fetchList(run, requests::GetDempyoIchiran, c, list)) return false;
    narrow(list, c);
    // An empty list after narrowing is refused here with its own message, so the form is never
    // asked to print nothing.
    if (list.RecordCount() == 0) {
        *problem = QStringLiteral("該当する伝票がありません");
        return false;
    }
    return printTo<TfrmGTN1510PR1>(run, out, list);
}

// Works like slips but on the member list. Only the row where each member's run starts is kept, so
// each member gets one statement. The form also receives a separate condition row holding just the
// period.
bool statementsReport(ReportRun& run, const Conditions& c, const ReportFile& out, QString* problem)
{
    ClientTable list;
    if (!fetchList(run, requests::GetKaiinIchiran, c, list)) return false;
    narrow(list, c);
    keepMemberRunStarts(list);
    if (list.RecordCount() == 0) {
        *problem = QStringLiteral("該当する会員がありません");
        return false;
    }
    ClientTable period(QStringLiteral("cdsSearch"), layouts::queryConditions().fields);
    period.CreateDataSet();
    period.Append();
    period.FieldByName(schema::queryConditions::KaishiHizuke).SetAsString(c.from);
    period.FieldByName(schema::queryConditions::SyuryoHizuke).SetAsString(c.to);
    period.Post();
    return printTo<TfrmGTN1520PR1>(run, out, period, list);
}

bool statementReport(ReportRun& run, const Conditions& c, const ReportFile& out, QString* problem)
{
    // Only this kind needs a member, because it prints one member's statement.
    if (c.member.isEmpty()) {
        *problem = QStringLiteral("statement には --member が要ります");
        return false;
    }
    ClientTable condition(QStringLiteral("cdsSearch"), layouts::queryConditions().fields);
    condition.CreateDataSet();
    condition.Append();
    condition.FieldByName(schema::keisan::ShusaiNM).SetAsString(c.organizer);
    condition.FieldByName(schema::queryConditions::KaishiHizuke).SetAsString(c.from);
    condition.FieldByName(schema::queryConditions::SyuryoHizuke).SetAsString(c.to);
    condition.FieldByName(schema::queryConditions::Ryakusyo).SetAsString(c.member);
    condition.Post();
    return printTo<TfrmGTN1120PR1>(run, out, condition);
}

bool dailyReport(ReportRun& run, const Conditions& c, const ReportFile& out, QString* problem)
{
    // The date and the optional member become the request's two condition fields.
    if (c.date.isEmpty()) {
        *problem = QStringLiteral("daily には --date が要ります");
        return false;
    }
    return printTo<TfrmGTN1530PR1>(run, out, request(c, c.date, c.member));
}

// Never sets problem. On failure, reportMain falls back to the error rows or its generic messages.
bool periodReport(ReportRun& run, const Conditions& c, const ReportFile& out, QString*)
{
    return printTo<TfrmGTN1540PR1>(run, out, request(c, c.from, c.to));
}

const QList<Kind>& kinds()
{
    // Built once, on first use. The order here is the order of the usage text's KIND list.
    static const QList<Kind> table = {
        {QStringLiteral("slips"), QStringLiteral("売上伝票（期間の伝票、--member・--slip で絞込み）"),
         slipsReport},
        {QStringLiteral("statement"), QStringLiteral("一人の会員の計算書（--member 必須）"),
         statementReport},
        {QStringLiteral("statements"),
         QStringLiteral("期間に売買のあった会員の計算書を続けて（--member で絞込み）"), statementsReport},
        {QStringLiteral("daily"), QStringLiteral("一日の計算書一覧（--date 必須、--member）"),
         dailyReport},
        {QStringLiteral("period"), QStringLiteral("期間の計算書一覧"), periodReport},
    };
    return table;
}

QString usageText()
{
    QString text =
        QStringLiteral("使い方: krbtool report KIND --data FOLDER --out FILE [--format pdf|csv] "
                       "[--organizer NAME] [--from DATE] [--to DATE] [--date DATE] [--member 略称] "
                       "[--slip NO]\n"
                       "  DATE は yyyymmdd または yyyy/mm/dd。--format csv は帳票の明細と合計を CSV"
                       "（UTF-8、BOM 付き、見出し行）で書きます。KIND:\n");
    for (const Kind& k : kinds()) text += QStringLiteral("    %1  %2\n").arg(k.name, k.summary);
    return text;
}

int reportMain(const QStringList& args, QIODevice& /*in*/, QIODevice& out, QIODevice& err)
{
    // Checked before anything else: report forms lay out text with GUI fonts, so a plain
    // QCoreApplication is refused here.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return fail(err, u"report", QStringLiteral("帳票の出力には GUI の初期化が要ります"));
    if (args.isEmpty()) return fail(err, u"report", usageText(), ToolCommands::BadUsage);

    const QString kindName = args.front();
    const Kind* kind = nullptr;
    // KIND must match a name exactly, case included; no match leaves kind null.
    for (const Kind& k : kinds())
        if (k.name == kindName) kind = &k;
    if (!kind)
        return fail(err, u"report", QStringLiteral("知らない帳票 %1\n").arg(kindName) + usageText(),
                    ToolCommands::BadUsage);

    QHash<QString, QString> options;
    static const QStringList known{"--data", "--out",  "--format", "--organizer", "--from",
                                   "--to",   "--date", "--member", "--slip"};
    // Options must come in pairs after KIND. An unknown option, or one with nothing after it, is a
    // usage error. A repeated option keeps its last value. A value is never checked for looking
    // like an option: "--out --from" stores "--from" as the output file.
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (!known.contains(args[i]) || i + 1 >= args.size())
            return fail(err, u"report",
                        QStringLiteral("引数 %1 が分かりません\n").arg(args[i]) + usageText(),
                        ToolCommands::BadUsage);
        options.insert(args[i], args[i + 1]);
        ++i;
    }
    const QString folder = options.value(QStringLiteral("--data"));
    ReportFile output;
    output.file = options.value(QStringLiteral("--out"));
    if (folder.isEmpty() || output.file.isEmpty())
        return fail(err, u"report", QStringLiteral("--data と --out が要ります\n") + usageText(),
                    ToolCommands::BadUsage);
    // Defaults to pdf. Any value other than exactly "pdf" or "csv" is refused.
    const QString format = options.value(QStringLiteral("--format"), QStringLiteral("pdf"));
    if (format == QLatin1String("csv"))
        output.format = ReportForm::FileFormat::Csv;
    else if (format != QLatin1String("pdf"))
        return fail(err, u"report",
                    QStringLiteral("知らない形式 %1（pdf か csv）\n").arg(format) + usageText(),
                    ToolCommands::BadUsage);

    Conditions c;
    c.organizer = options.value(QStringLiteral("--organizer")).trimmed();
    c.member = options.value(QStringLiteral("--member")).trimmed();
    c.slip = options.value(QStringLiteral("--slip")).trimmed();
    const std::pair<const char*, QString*> dates[] = {
        {"--from", &c.from}, {"--to", &c.to}, {"--date", &c.date}};
    // Each given date is rewritten into slash form by ToSlashDate, and an empty result means it
    // could not be read. Omitted dates stay empty.
    for (const auto& [option, target] : dates) {
        const QString typed = options.value(QString::fromLatin1(option)).trimmed();
        if (typed.isEmpty()) continue;
        *target = ToSlashDate(typed);
        if (target->isEmpty())
            return fail(err, u"report",
                        QStringLiteral("%1 の日付 %2 を読めません").arg(option, typed),
                        ToolCommands::BadUsage);
    }

    MainTables tables;
    QStringList missing;
    QString loadError;
    {
        // The lock covers only the loading of the tables. It is released at the end of this block,
        // so the report runs from the loaded copy.
        const CommandLock lock(folder, QStringLiteral("report"), CommandLock::Access::Read);
        if (!lock.ok()) return fail(err, u"report", lock.refusal());
        if (!LoadTableFolder(tables, folder, &missing, &loadError))
            return fail(err, u"report", loadError);
    }
    // Other missing table files are tolerated; only the keisan table file must be present.
    if (missing.contains(layouts::keisan().fileName))
        return fail(
            err, u"report",
            QStringLiteral("%1 に %2 がありません").arg(folder, layouts::keisan().fileName));

    ReportRun run(tables, err);
    QString problem;
    const bool ok = kind->run(run, c, output, &problem);
    ClientTable& errors = run.errorModule.cdsError;
    // Every error row the run recorded is printed, including after a successful run.
    for (errors.First(); !errors.Eof(); errors.Next())
        say(err, QStringLiteral("krbtool report: %1 %2")
                     .arg(errors.FieldByName(schema::errors::ErrorCD).AsString(),
                          errors.FieldByName(schema::errors::ErrorMsg).AsString()));
    if (!ok) {
        // A report that finds nothing says so by failing without an error row.
        if (problem.isEmpty() && errors.RecordCount() == 0)
            problem = QStringLiteral("該当するデータがありません");
        // The runner's own message comes first. After that the "no matching data" text set above,
        // then a generic failure, which covers the case where error rows were printed.
        return fail(err, u"report",
                    problem.isEmpty() ? QStringLiteral("帳票を出力できませんでした") : problem);
    }
    say(out, QStringLiteral("%1 を書きました").arg(output.file));
    return ToolCommands::Success;
}

}  // namespace

ToolCommands::Command reportCommand()
{
    // This handler runs the reports inside the current process, unlike forwardToReportProgram.
    return reportCommandEntry(reportMain);
}

}  // namespace krb
