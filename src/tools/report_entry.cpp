#include "tools/report_entry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QIODevice>

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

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
    std::vector<QByteArray> storage;
    storage.push_back(QFile::encodeName(program));
    storage.push_back(QByteArrayLiteral("report"));
    for (const QString& arg : args) storage.push_back(arg.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : storage) argv.push_back(a.data());
    argv.push_back(nullptr);
    out.waitForBytesWritten(-1);
    if (auto* file = qobject_cast<QFile*>(&out)) file->flush();
    ::execv(argv[0], argv.data());
    const int why = errno;
    err.write(QStringLiteral("%1 を起動できません: %2\n")
                  .arg(program, QString::fromLocal8Bit(std::strerror(why)))
                  .toUtf8());
    return ToolCommands::Failure;
}

}  // namespace krb
