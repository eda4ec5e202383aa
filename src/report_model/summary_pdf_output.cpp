/*
 * Prints a report once for each requested file name into the configured BINDIR folder. Before each
 * print it points the PDF printer's settings at that file and restores them afterwards. It stops
 * at the first failure and keeps its reason.
 */
#include "report_model/summary_pdf_output.h"

#include "app_core/common_routines.h"
#include "app_core/startup_config.h"

#include <QDir>

namespace krb {

SummaryPdfOutput::Result SummaryPdfOutput::run(const QStringList& fileNames,
                                               const Print& print) const
{
    Result result;
    const IniValue bin = ReadIniValue(m_iniPath, QStringLiteral("DIR"), QStringLiteral("BINDIR"));
    const QString folder = config::configuredPath(bin.value.trimmed());
    // A missing key or an empty configured path gives NoFolder with no reason text; every failure
    // below gives Failed.
    if (!bin.found || folder.isEmpty()) {
        result.outcome = Outcome::NoFolder;
        return result;
    }
    if (fileNames.isEmpty()) {
        result.why = QStringLiteral("PDFファイル名が指定されていません。");
        return result;
    }
    for (const QString& name : fileNames) {
        const QString file =
            QDir::cleanPath(folder + u'/' + PdfPrinterSettings::safeFileName(name));
        const QString settingsError =
            QStringLiteral("PDFプリンターの設定ファイルに書き込めません：%1").arg(m_settings.path());
        PdfPrinterSettings::Saved saved;
        if (!m_settings.redirectTo(file, &saved)) {
            result.why = settingsError;
            return result;
        }
        QString written;
        const bool printed = print(&result.why, &written);
        // The settings go back even when printing failed, so the next print is not sent
        // to this file.
        const bool restored = m_settings.restore(saved);
        // A print failure returns Failed with the reason that print gave; files written before it
        // stay listed.
        if (!printed) return result;
        if (!restored) {
            result.why = settingsError;
            return result;
        }
        // The name the printer reports is preferred, since the printer may pick another name
        // rather than overwrite a file.
        result.files << (written.isEmpty() ? file : written);
    }
    result.outcome = Outcome::Written;
    return result;
}

}  // namespace krb
