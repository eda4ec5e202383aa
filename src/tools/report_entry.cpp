/*
 * Describes the report command for krbtool's command list. It also hands a report command line
 * over to the separate report program found in krbtool's own folder.
 */
#include "tools/report_entry.h"

#include "platform/process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QIODevice>

namespace krb {

ToolCommands::Command reportCommandEntry(ToolCommands::Handler run)
{
    return {QStringLiteral("report"),
            QStringLiteral("KIND --data FOLDER --out FILE [--format pdf|csv] [--organizer NAME] "
                           "[--from DATE] [--to DATE] [--date DATE] [--member 略称] [--slip NO]"),
            QStringLiteral("帳票（slips, statement, statements, daily, period）を PDF または "
                           "CSV ファイルに書きます"),
            run};
}

int forwardToReportProgram(const QStringList& args, QIODevice& /*in*/, QIODevice& out,
                           QIODevice& err)
{
    const QString program =
        QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(kReportProgram));
    // Output still buffered is written and flushed before the process is replaced; without this it
    // would never reach the output.
    out.waitForBytesWritten(-1);
    if (auto* file = qobject_cast<QFile*>(&out)) file->flush();
    const SystemError why = runInstead(program, QStringList{QStringLiteral("report")} + args);
    // Reached only when runInstead returns, which happens when the program could not be started.
    err.write(QStringLiteral("%1 を起動できません: %2\n").arg(program, why.text()).toUtf8());
    return ToolCommands::Failure;
}

}  // namespace krb
