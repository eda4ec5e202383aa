/*
 * Holds krbtool's command table and the handlers for dump, import, check, recover and demo; the
 * other rows point to handlers declared in other headers. run matches the first argument against
 * the command names and passes the rest to that handler. Handlers report through say and fail and
 * return an ExitCode. Handlers that work on a folder hold a CommandLock, for reading or writing,
 * while they touch table files. import and check also read the folder's journal state. The table
 * is a function-local static, so commands added with addCommand are seen by later calls to run and
 * usage.
 */
#include "tools/tool_commands.h"

#include "data/client_table.h"
#include "data/journaled_folder.h"
#include "data/table_layouts.h"
#include "tools/call_command.h"
#include "tools/command_lock.h"
#include "tools/demo_data.h"
#include "tools/password_command.h"
#include "tools/pg_commands.h"
#include "tools/row_rules.h"
#include "tools/table_csv.h"
#include "tools/tool_output.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

namespace krb {

namespace {

// The problem line comes first, then the whole usage text, both on err; the exit code is BadUsage
// (2).
int badUsage(QIODevice& err, const QString& problem)
{
    say(err, QStringLiteral("krbtool: ") + problem);
    err.write(ToolCommands::usage().toUtf8());
    return ToolCommands::BadUsage;
}

int dumpCommand(const QStringList& args, QIODevice& /*in*/, QIODevice& out, QIODevice& err)
{
    if (args.size() != 1) return badUsage(err, QStringLiteral("dump には表ファイルを一つ指定します"));
    // The read lock on the file's folder lives until the function returns, so it covers both the
    // load and the writing of every row.
    const CommandLock lock(CommandLock::folderOf(args[0]), QStringLiteral("dump"),
                           CommandLock::Access::Read);
    if (!lock.ok()) return fail(err, QStringLiteral("dump"), lock.refusal());
    ClientTable table;
    try {
        TableCsv::loadTableFile(table, args[0]);
        TableCsv::write(table, out);
    } catch (const TableError& e) {
        return fail(err, QStringLiteral("dump"), e.message());
    }
    return ToolCommands::Success;
}

int importCommand(const QStringList& args, QIODevice& /*in*/, QIODevice& out, QIODevice& err)
{
    if (args.size() != 2)
        return badUsage(err, QStringLiteral("import には表ファイルと CSV ファイルを指定します"));
    // Checked before anything else: a damaged journal or pending updates refuse the import,
    // because importFile saves at the generation the file was loaded with, which only fits a
    // journal with nothing pending.
    const JournalState journal = describeJournal(QFileInfo(args[0]).absolutePath());
    if (journal.damaged || journal.pending > 0) {
        return fail(err, QStringLiteral("import"),
                    QStringLiteral("%1\n表ファイルに反映していない更新があるため、追加しません"
                                   "（先に krbtool recover を実行してください）")
                        .arg(journal.line));
    }
    // The CSV is opened before the lock is taken, so an unreadable CSV fails without contending
    // for the folder.
    QFile csvFile(args[1]);
    if (!csvFile.open(QIODevice::ReadOnly)) {
        return fail(err, QStringLiteral("import"),
                    QStringLiteral("%1 を読めません: %2").arg(args[1], csvFile.errorString()));
    }
    const CommandLock lock(CommandLock::folderOf(args[0]), QStringLiteral("import"),
                           CommandLock::Access::Write);
    if (!lock.ok()) {
        // The refusal says the table was not changed, which holds because nothing was loaded yet.
        return fail(err, QStringLiteral("import"),
                    lock.refusal() + QStringLiteral("（表は変更していません）"));
    }
    // The whole CSV is read into memory; importFile either appends every row or changes nothing.
    const TableCsv::ImportResult result = TableCsv::importFile(args[0], csvFile.readAll());
    if (!result.ok()) {
        return fail(err, QStringLiteral("import"),
                    QStringLiteral("%1: %2（表は変更していません）").arg(args[1], result.error));
    }
    // rows can be 0 here, when an existing file got a CSV with only a header and was left unsaved.
    say(out, QStringLiteral("%1: %2 行を追加しました").arg(args[0]).arg(result.rows));
    return ToolCommands::Success;
}

int checkCommand(const QStringList& args, QIODevice& /*in*/, QIODevice& out, QIODevice& err)
{
    if (args.size() != 1) return badUsage(err, QStringLiteral("check にはフォルダを一つ指定します"));
    // Unlike dump and import, check locks the given folder itself rather than folderOf a file.
    const CommandLock lock(args[0], QStringLiteral("check"), CommandLock::Access::Read);
    if (!lock.ok()) return fail(err, QStringLiteral("check"), lock.refusal());
    const QDir dir(args[0]);
    bool allGood = true;
    // A missing, unreadable or rule-breaking file clears allGood but does not stop the loop, so
    // every known file gets its own line.
    for (const TableLayout& layout : layouts::tableFiles()) {
        const QString path = dir.filePath(layout.fileName);
        if (!QFileInfo::exists(path)) {
            say(out, QStringLiteral("%1: MISSING ファイルがありません").arg(layout.fileName));
            allGood = false;
            continue;
        }
        ClientTable table(layout.tableName, layout.fields);
        try {
            table.LoadFromFile(path);
            table.SetIndexFieldNames(layout.indexNames);
            // Rows an old import let in that the screens could never have written.
            constexpr qsizetype kShown = 20;
            const RowRules rules(layout.tableName);
            // Rows are checked in table.Order(), the order dump writes them; nullptr compares
            // against no other table, and the cap of kShown + 1 collects one extra break, just
            // enough to tell that more exist.
            const QList<RowRules::Break> breaks =
                rules.check(table, table.Order(), nullptr, kShown + 1);
            if (breaks.isEmpty()) {
                say(out, QStringLiteral("%1: OK %2 行")
                             .arg(layout.fileName)
                             .arg(table.RecordCount()));
                continue;
            }
            allGood = false;
            for (qsizetype i = 0; i < std::min(breaks.size(), kShown); ++i) {
                // Numbered as the lines of its dump (the header is line 1).
                say(out, QStringLiteral("%1: RULE %2 行目、項目 '%3': %4")
                             .arg(layout.fileName)
                             .arg(breaks[i].row + 2)
                             .arg(breaks[i].field, breaks[i].problem));
            }
            // True only when the 21st break was collected.
            if (breaks.size() > kShown)
                say(out, QStringLiteral("%1: RULE ほかにもあります").arg(layout.fileName));
        } catch (const TableError& e) {
            say(out, QStringLiteral("%1: REFUSED %2").arg(layout.fileName, e.message()));
            allGood = false;
        }
    }
    // The journal line is always printed after the file lines. Table problems are reported before
    // journal damage, and a journal with pending updates but no damage does not fail the check.
    const JournalState journal = describeJournal(args[0]);
    say(out, journal.line);
    if (!allGood) {
        say(err, QStringLiteral("krbtool check: %1 に読めない表ファイルか、画面では書けない行があります")
                     .arg(args[0]));
        return ToolCommands::Failure;
    }
    if (journal.damaged) {
        say(err, QStringLiteral("krbtool check: %1 のジャーナルが壊れています").arg(args[0]));
        return ToolCommands::Failure;
    }
    return ToolCommands::Success;
}

int recoverCommand(const QStringList& args, QIODevice& /*in*/, QIODevice& out, QIODevice& err)
{
    if (args.size() != 1) return badUsage(err, QStringLiteral("recover にはフォルダを一つ指定します"));
    const QString command = QStringLiteral("recover");
    // Opening the folder replays the journal; report.restored counts the replayed updates.
    JournaledFolder folder(args[0], QStringLiteral("krbtool recover"));
    QString error;
    if (!folder.open(&error)) return fail(err, command, error);
    const Journal::OpenReport& report = folder.report();
    // A problem stops the replay part way; it is reported with the path of the original journal,
    // but the folder is still saved and the command then exits with Failure.
    if (!report.problem.isEmpty()) {
        say(err, QStringLiteral("krbtool recover: 復元を途中で止めました: %1（元のジャーナルは %2）")
                     .arg(report.problem, report.asidePath));
    }
    if (!folder.save(&error)) return fail(err, command, error);
    say(out, QStringLiteral("%1: ジャーナルから %2 件の更新を表ファイルに反映しました")
                 .arg(args[0]).arg(report.restored));
    return report.problem.isEmpty() ? ToolCommands::Success : ToolCommands::Failure;
}

int demoCommand(const QStringList& args, QIODevice& /*in*/, QIODevice& out, QIODevice& err)
{
    bool force = false;
    QStringList folders;
    // --force may come anywhere among the arguments; any other argument starting with '-' is
    // refused, and everything else counts as a folder, of which exactly one is required.
    for (const QString& a : args) {
        if (a == QLatin1String("--force")) force = true;
        else if (a.startsWith(u'-')) return badUsage(err, QStringLiteral("知らないオプション ") + a);
        else folders << a;
    }
    if (folders.size() != 1) return badUsage(err, QStringLiteral("demo にはフォルダを一つ指定します"));
    const QString folder = folders.front();
    const QString command = QStringLiteral("demo");

    // mkpath also creates missing parent folders, and succeeds when the folder already exists; it
    // runs before the lock and the file check, which both work in that folder.
    if (!QDir().mkpath(folder))
        return fail(err, command, QStringLiteral("フォルダ %1 を作れません").arg(folder));
    const CommandLock lock(folder, command, CommandLock::Access::Write);
    if (!lock.ok()) return fail(err, command, lock.refusal());
    const QStringList existing = DemoData::existingFiles(folder);
    // Without --force, any table file already present refuses the command; with it,
    // DemoData::write replaces them.
    if (!existing.isEmpty() && !force) {
        return fail(err, command,
                    QStringLiteral("表ファイルがすでにあります（--force で置き換えます）: %1")
                        .arg(existing.join(QStringLiteral(", "))));
    }
    try {
        // Dated today; each written file is reported with its path and row count.
        for (const DemoData::WrittenFile& f : DemoData::write(folder, QDate::currentDate()))
            say(out, QStringLiteral("%1: %2 行").arg(f.path).arg(f.rows));
    } catch (const TableError& e) {
        return fail(err, command, e.message());
    }
    return ToolCommands::Success;
}

}  // namespace

QList<ToolCommands::Command>& ToolCommands::table()
{
    // The row order is the order shown by usage and the order run searches; the first name that
    // matches wins, and addCommand appends after these rows.
    static QList<Command> table = {
        {QStringLiteral("dump"), QStringLiteral("FILE"),
         QStringLiteral("表ファイルを CSV（UTF-8）で標準出力に書きます"), dumpCommand},
        {QStringLiteral("import"), QStringLiteral("FILE CSV"),
         QStringLiteral("CSV の行を表ファイルに追加します（すべての行が正しいときだけ）"),
         importCommand},
        {QStringLiteral("check"), QStringLiteral("FOLDER"),
         QStringLiteral("フォルダの六つの表ファイルが読めるか、画面では書けない行や未反映の"
                        "ジャーナルがないかを調べます"),
         checkCommand},
        {QStringLiteral("recover"), QStringLiteral("FOLDER"),
         QStringLiteral("ジャーナル（KRB.JNL）の未反映の更新を表ファイルに反映し、"
                        "ジャーナルを空にします"),
         recoverCommand},
        {QStringLiteral("demo"), QStringLiteral("[--force] FOLDER"),
         QStringLiteral("フォルダに見本データの表ファイルを書きます"), demoCommand},
        {QStringLiteral("call"), QStringLiteral("PROGRAM_ID OPCODE --data FOLDER [--user CODE]"),
         QStringLiteral("標準入力の CSV 行を入力としてデータ処理を一つ実行し、戻り値と結果を CSV で"
                        "書きます（表を変える処理ならジャーナルに記録し、表ファイルを保存します）"),
         callCommand},
        {QStringLiteral("password"), QStringLiteral("--ini KRB.INI"),
         QStringLiteral("入力したパスワードのハッシュを KRB.INI の [PASSWORD] HASH に書きます"),
         passwordCommand},
        {QStringLiteral("secret"), QStringLiteral("KRB.INI"),
         QStringLiteral("入力した共有の秘密（サーバーモード）を [APPSVR] SECRET に書きます。"
                        "プログラムとサーバーの KRB.INI に同じ行を置きます"),
         secretCommand},
        {QStringLiteral("pgpassword"), QStringLiteral("--ini KRB.INI"),
         QStringLiteral(
             "入力したパスワードを [PGSQL] のデータベースのロールに設定し、その保存形式を"
             "[PGSQL] PASSWORD に書きます"),
         pgPasswordCommand},
        {QStringLiteral("pg-import"), QStringLiteral("--ini KRB.INI FOLDER"),
         QStringLiteral("フォルダの六つの表ファイルを [PGSQL] の空のデータベースに写し、表ごとに"
                        "行数とチェックサムを書きます"),
         pgImportCommand},
        {QStringLiteral("pg-export"), QStringLiteral("--ini KRB.INI FOLDER"),
         QStringLiteral("[PGSQL] のデータベースの六つの表を表ファイルのないフォルダに書き出し、"
                        "表ごとに行数とチェックサムを書きます"),
         pgExportCommand},
    };
    // A reference to the static itself is returned, so addCommand's appends persist for later
    // readers.
    return table;
}

const QList<ToolCommands::Command>& ToolCommands::commands()
{
    return table();
}

void ToolCommands::addCommand(const Command& command)
{
    table().append(command);
}

QString ToolCommands::usage()
{
    QString text = QStringLiteral("使い方:\n");
    for (const Command& c : commands()) {
        // E.g. the dump row gives "  krbtool dump FILE" and its summary indented on the next line.
        text += QStringLiteral("  krbtool %1 %2\n      %3\n").arg(c.name, c.arguments, c.summary);
    }
    return text;
}

int ToolCommands::run(const QStringList& args, QIODevice& in, QIODevice& out, QIODevice& err)
{
    if (args.isEmpty()) return badUsage(err, QStringLiteral("コマンドがありません"));
    // Help is recognised only as the first argument; it goes to out with Success, while bad usage
    // goes to err with BadUsage.
    if (args.front() == QLatin1String("--help") || args.front() == QLatin1String("-h")) {
        out.write(usage().toUtf8());
        return Success;
    }
    for (const Command& c : commands()) {
        // args.mid(1) drops the command name, so handlers count only their own arguments.
        if (c.name == args.front()) return c.run(args.mid(1), in, out, err);
    }
    return badUsage(err, QStringLiteral("知らないコマンド ") + args.front());
}

}  // namespace krb
