/*
 * Turns the pg-import and pg-export command lines into a copy between a folder of table files and
 * the PostgreSQL database named by the configuration file. Both public handlers pass their name
 * and a direction to one shared routine. That routine checks the arguments, reads the [PGSQL]
 * settings, runs the copy and prints one line for each table copied.
 */
#include "tools/pg_commands.h"

#include "pgstore/pg_copy.h"
#include "tools/tool_commands.h"
#include "tools/tool_output.h"

namespace krb {

namespace {

int copyCommand(const QString& command, const QStringList& args, QIODevice& out, QIODevice& err,
                bool toDatabase)
{
    // Exactly "--ini KRB.INI FOLDER" is accepted. Any other count or order of arguments prints the
    // usage text and gives BadUsage.
    if (args.size() != 3 || args[0] != QLatin1String("--ini")) {
        say(err, QStringLiteral("krbtool %1: --ini KRB.INI FOLDER を指定します").arg(command));
        err.write(ToolCommands::usage().toUtf8());
        return ToolCommands::BadUsage;
    }
    QString error;
    PgSettings database;
    if (!readPgSettings(args[1], &database, &error)) return fail(err, command, error);
    const std::optional<QList<pgcopy::TableCopy>> copied =
        toDatabase ? pgcopy::toDatabase(args[2], database, &error)
                   : pgcopy::toFolder(database, args[2], &error);
    if (!copied) return fail(err, command, error);
    for (const pgcopy::TableCopy& t : *copied)
        say(out, QStringLiteral("%1: %2 行 checksum %3")
                     .arg(t.fileName)
                     .arg(t.rows)
                     .arg(QString::fromLatin1(t.checksum)));
    return ToolCommands::Success;
}

}  // namespace

int pgImportCommand(const QStringList& args, QIODevice&, QIODevice& out, QIODevice& err)
{
    return copyCommand(QStringLiteral("pg-import"), args, out, err, true);
}

int pgExportCommand(const QStringList& args, QIODevice&, QIODevice& out, QIODevice& err)
{
    return copyCommand(QStringLiteral("pg-export"), args, out, err, false);
}

}  // namespace krb
