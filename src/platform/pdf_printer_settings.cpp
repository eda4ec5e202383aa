#include "platform/pdf_printer_settings.h"

#include "platform/profile_file.h"
#include "platform/system_directory.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace krb {

namespace {
const QString kFileName = QStringLiteral("PDFFileName");
const QString kDocInfo = QStringLiteral("bDocInfo");
const QString kExecViewer = QStringLiteral("bExecViewer");
}  // namespace

QString PdfPrinterSettings::sectionName()
{
    return QStringLiteral("Acrobat PDFWriter");
}

QString PdfPrinterSettings::defaultPath()
{
    return pathUnder(systemDirectory());
}

QString PdfPrinterSettings::pathUnder(const QString& systemDirectory)
{
    return QDir(systemDirectory).filePath(QStringLiteral("spool/drivers/w32x86/2/__PDF.INI"));
}

QString PdfPrinterSettings::safeFileName(const QString& name)
{
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    return QString(name).replace(unsafe, QStringLiteral("_"));
}

QString PdfPrinterSettings::value(const QString& key) const
{
    return readProfileString(m_path, sectionName(), key, QString());
}

QString PdfPrinterSettings::pdfFileName() const
{
    return value(kFileName);
}

bool PdfPrinterSettings::docInfo() const
{
    return value(kDocInfo) == u'1';
}

bool PdfPrinterSettings::execViewer() const
{
    return value(kExecViewer) == u'1';
}

QString PdfPrinterSettings::outputFile(const QString& binFolder, const QString& title,
                                       const QDateTime& now) const
{
    const QString configured = pdfFileName();
    // Paths in settings files may be written with "\" as on the machines they come from.
    if (!configured.isEmpty()) return QString(configured).replace(u'\\', u'/');
    if (binFolder.isEmpty()) return {};
    QString stem = safeFileName(title);
    if (stem.isEmpty()) stem = QStringLiteral("report");
    const QString name = stem + u'_' + now.toString(QStringLiteral("yyyyMMdd_HHmmss"))
                         + QStringLiteral(".pdf");
    return QDir(QString(binFolder).replace(u'\\', u'/')).filePath(name);
}

bool PdfPrinterSettings::write(const QString& pdfFileName, const QString& docInfo,
                               const QString& execViewer) const
{
    ProfileFile file;
    // A settings file that does not exist yet is created; one that cannot be read as a
    // file (a folder in its place, no permission) fails at save.
    file.load(m_path);
    if (!file.setValue(sectionName(), kFileName, pdfFileName)) return false;
    if (!file.setValue(sectionName(), kDocInfo, docInfo)) return false;
    if (!file.setValue(sectionName(), kExecViewer, execViewer)) return false;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    return file.save(m_path);
}

bool PdfPrinterSettings::redirectTo(const QString& file, Saved* saved) const
{
    Q_ASSERT(saved);
    saved->pdfFileName = value(kFileName);
    saved->docInfo = value(kDocInfo);
    saved->execViewer = value(kExecViewer);
    return write(file, QStringLiteral("0"), QStringLiteral("0"));
}

bool PdfPrinterSettings::restore(const Saved& saved) const
{
    const auto onOff = [](const QString& v) {
        return v == u'0' ? QStringLiteral("0") : QStringLiteral("1");
    };
    return write(saved.pdfFileName, onOff(saved.docInfo), onOff(saved.execViewer));
}

}  // namespace krb
