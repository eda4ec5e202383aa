/*
 * Runs pdftotext to read a PDF's text and checks whether the tool is on the search path.
 */
#include "pdf_text.h"

#include <QProcess>
#include <QStandardPaths>

namespace krb::test {

bool havePdfToText()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

QString pdfText(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // A run that fails to start, exceeds 60 seconds or exits non-zero gives an empty string; "-"
    // sends the text to standard output.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace krb::test
