/*
 * Runs one data-service request against a local table folder from the command line. requestShape
 * gives, for a program id and opcode pair, the input row layout and the result layouts that a
 * screen would supply. callCommand checks the arguments and reads the CSV input rows before it
 * opens the folder, so a bad call leaves the tables untouched. It then opens the folder, restoring
 * from its journal, and runs the request with empty result tables. It prints the return code and
 * every table as CSV, and saves the folder when anything changed or was restored.
 */
#include "tools/call_command.h"

#include "app_core/common_routines.h"
#include "data/client_table.h"
#include "data/local_data_service.h"
#include "data/main_tables.h"
#include "data/requests.h"
#include "data/schema.h"
#include "data/journaled_folder.h"
#include "data/table_layouts.h"
#include "tools/table_csv.h"
#include "tools/tool_output.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>

namespace krb {

// Any pair the local service does not know is refused first. After that the order of the checks
// matters: the master update and clear programs match on the program id alone, so every opcode of
// those programs takes that program's layout.
std::optional<RequestShape> requestShape(const QString& programId, const QString& code)
{
    if (!LocalDataService::knows(programId, code)) return std::nullopt;
    namespace r = requests;
    // Matches both the program id and the opcode, unlike ofProgram below.
    const auto is = [&](const Request& request) {
        return programId == request.programId && code == request.code;
    };
    // The masters and the clears take their rows in their table's layout, by program.
    const auto ofProgram = [&](const Request& request) { return programId == request.programId; };
    if (ofProgram(r::UpdateKaiin)) return RequestShape{layouts::kaiin().fields, {}};
    if (ofProgram(r::UpdateTanto)) return RequestShape{layouts::tanto().fields, {}};
    if (ofProgram(r::UpdateSyohin)) return RequestShape{layouts::syohin().fields, {}};
    if (ofProgram(r::UpdateZeiritsu)) return RequestShape{layouts::zeiritsu().fields, {}};
    // There is no input layout and there are no result layouts, so callCommand refuses any input
    // rows sent with this request.
    if (ofProgram(r::ClearKaiin)) return RequestShape{};
    if (is(r::GetShusaiIchiran)) return RequestShape{layouts::organizerList().fields, {}};
    if (is(r::GetDempyoNoIchiran) || is(r::GetUriageMeisai) || is(r::UpdateDempyo)
        || is(r::GetDempyoMeisai))
        return RequestShape{layouts::keisan().fields, {}};
    // All the remaining requests take their input rows in the query-conditions layout.
    const FieldDefs conditions = layouts::queryConditions().fields;
    if (is(r::GetDempyoIchiran) || is(r::GetKaiinIchiran))
        return RequestShape{conditions, {layouts::slipMemberList().fields}};
    // The two result tables are given in this order, and they are printed in the same order.
    if (is(r::GetNichiSyukei))
        return RequestShape{conditions, {layouts::dailySalesTotals().fields,
                                         layouts::dailyPurchaseTotals().fields}};
    if (is(r::GetKikanSyukei))
        return RequestShape{conditions, {layouts::periodMemberTotals().fields}};
    // GetKeisanSyoMeisai, either code: statement-layout results
    return RequestShape{conditions, {}};
}

int callCommand(const QStringList& args, QIODevice& in, QIODevice& out, QIODevice& err)
{
    QStringList positional;
    QString folder;
    // This user code is used when --user is not given.
    QString user = QStringLiteral("000000");
    // A later --data or --user replaces an earlier one. An option given last, with no value after
    // it, is kept as a positional argument, which makes the count wrong and leads to the usage
    // message.
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--data") && i + 1 < args.size()) folder = args[++i];
        else if (args[i] == QLatin1String("--user") && i + 1 < args.size()) user = args[++i];
        else positional << args[i];
    }
    // Usage errors exit with 2. The other failures below use fail's default code.
    if (positional.size() != 2 || folder.isEmpty())
        return fail(err, u"call",
                    QStringLiteral("使い方: krbtool call PROGRAM_ID OPCODE --data FOLDER "
                                   "[--user CODE]"),
                    2);
    const QString programId = positional[0];
    const QString code = positional[1];
    const auto shape = requestShape(programId, code);
    if (!shape)
        return fail(err, u"call",
                    QStringLiteral("未定義の処理要求です（%1 %2）").arg(programId, code));
    if (!QFileInfo(folder).isDir())
        return fail(err, u"call", QStringLiteral("%1 はフォルダではありません").arg(folder));

    // The request's input rows: refused whole on any malformed line or value.
    ClientTable input(QStringLiteral("cdsInput"), shape->input);
    // The dataset has to be created before rows can be appended to it.
    input.CreateDataSet();
    const QByteArray csv = in.readAll();
    // Input that is empty or only whitespace counts as no rows, so it is accepted even by requests
    // that take no input.
    if (!csv.trimmed().isEmpty()) {
        if (shape->input.isEmpty())
            return fail(err, u"call", QStringLiteral("この処理は入力行を取りません"));
        const TableCsv::ImportResult r = TableCsv::append(input, csv);
        if (!r.ok())
            return fail(err, u"call",
                        QStringLiteral("入力: %1（何も保存していません）").arg(r.error));
    }

    // The input has already been checked at this point, so a malformed call never opens or changes
    // the folder.
    JournaledFolder opened(folder, QStringLiteral("krbtool call"));
    QStringList missing;
    QString openError;
    if (!opened.open(&openError, &missing)) return fail(err, u"call", openError);
    // A missing table file does not stop the command. The request starts with an empty table, and
    // a warning goes to standard error.
    for (const QString& name : missing)
        say(err, QStringLiteral("krbtool call: %1 がないので空の表で始めます").arg(name));
    // A journal restore that stopped partway is only a warning. The command goes on with what was
    // restored and names the path where the original journal was put aside.
    if (!opened.report().problem.isEmpty())
        say(err, QStringLiteral("krbtool call: ジャーナルの復元を途中で止めました: %1（元のジャーナルは %2）")
                     .arg(opened.report().problem, opened.report().asidePath));
    MainTables& tables = opened.tables();

    LocalDataService service(tables);
    // The operator is the given user code together with this machine's name.
    service.setOperator({user, ReadPcName()});
    // Every change the service makes is recorded in the folder's journal. That journal's pending
    // count decides below whether the folder is saved.
    service.setChangeSink(&opened.journal());
    QList<DataPacket> results;
    // There is one empty packet for each result layout the shape lists. Requests that build their
    // own results get none.
    for (const FieldDefs& layout : shape->results) {
        ClientTable empty(QStringLiteral("cdsResult"), layout);
        empty.CreateDataSet();
        results << empty.GetData();
    }
    DataPacket errors;
    // results and errors are passed to the call, and whatever it leaves in them is what gets
    // printed below.
    const int rc = service.call(programId, code, input.GetData(), results, errors);

    // The first output line is the integer return code, ending in CRLF.
    out.write(QString::number(rc).toUtf8() + "\r\n");
    QList<DataPacket> tablesOut = results;
    // The error table is printed only when it is not empty. Each table, errors included, is
    // preceded by an empty line.
    if (!errors.isEmpty()) tablesOut << errors;
    for (const DataPacket& packet : tablesOut) {
        ClientTable t;
        t.SetData(packet);
        out.write("\r\n");
        TableCsv::write(t, out);
    }

    // Like the program's exit: every changed table saved, the journal emptied.
    if (opened.report().restored > 0 || opened.journal().pendingRecords() > 0) {
        QString saveError;
        // A failed save still exits with failure, even though the results have already been
        // written to standard output.
        if (!opened.save(&saveError)) return fail(err, u"call", saveError);
    }
    // The request ran; error rows mean it was refused. They are on standard output with
    // the results; standard error says so, also when the refusal came without rows.
    if (rc == service::kErrors) {
        QStringList reasons;
        if (!errors.isEmpty()) {
            ClientTable rows;
            rows.SetData(errors);
            // Each error row becomes a reason made of its error code and its message, joined by a
            // space.
            for (rows.First(); !rows.Eof(); rows.Next())
                reasons << rows.FieldByName(schema::errors::ErrorCD).AsString() + u' '
                               + rows.FieldByName(schema::errors::ErrorMsg).AsString();
        }
        // A refusal that came without error rows still gets one line on standard error.
        if (reasons.isEmpty()) reasons << QStringLiteral("（エラー行はありません）");
        for (const QString& reason : reasons)
            say(err, QStringLiteral("krbtool call: 要求は拒否されました: ") + reason);
        // A refused request exits with 1, after its output has been printed and the folder saved.
        return 1;
    }
    // Every return code other than service::kErrors counts as success here.
    return 0;
}

}  // namespace krb
