/*
 * Writes a KRB.INI for a test case, launches the server executable on it, and learns the listening
 * port from the server's own standard error. Both functions work on one folder: writeServerConfig
 * must run first, because startServer passes that folder's KRB.INI through --config and keeps the
 * error log beside it.
 */
#include "server_process.h"

#include "test_support.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace krb::test {

bool writeServerConfig(const QString& folder, const QString& secretLine, const QString& extra,
                       quint16 port)
{
    const QString text = QStringLiteral("[DIR]\r\nBUPDIR=%1\r\n[APPSVR]\r\nPORT=%2\r\n%3\r\n%4")
                             .arg(QDir(folder).filePath(QStringLiteral("tables")))
                             .arg(port)
                             .arg(secretLine, extra);
    return writeFile(QDir(folder).filePath(QStringLiteral("KRB.INI")), text.toUtf8());
}

quint16 startServer(QProcess& server, const QString& folder)
{
    // Standard error goes to a file: a pipe nobody reads would stop the server once full.
    const QString errorPath = QDir(folder).filePath(QStringLiteral("server-stderr.txt"));
    // The log is appended across runs in one folder, so only the bytes past this size are
    // searched; an earlier run's message can never match.
    const qint64 from = QFileInfo(errorPath).size();
    server.setStandardErrorFile(errorPath, QIODevice::Append);
    server.start(QStringLiteral(KARUNEDA_SERVER_PATH),
                 {QStringLiteral("--config"), QDir(folder).filePath(QStringLiteral("KRB.INI"))});
    const QRegularExpression listening(
        QStringLiteral("listening on \\S+ port (\\d+)[\\s\\S]*serving"));
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired() && server.state() != QProcess::NotRunning) {
        // This is a 50 ms pause that ends early if the server exits, so a crash ends the loop at
        // once.
        server.waitForFinished(50);
        const QByteArray seen = readFile(errorPath).mid(from);
        const QRegularExpressionMatch m = listening.match(QString::fromUtf8(seen));
        if (m.hasMatch()) return quint16(m.captured(1).toUInt());
    }
    return 0;
}

}  // namespace krb::test
