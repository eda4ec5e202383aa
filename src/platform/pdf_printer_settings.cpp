/*
 * Reads and changes the PDF printer's profile file at m_path through ProfileFile, and picks the
 * path a print is written to. redirectTo records the three keys as found in a Saved and points the
 * printer at a file with both switches off. restore later writes that record back through the same
 * write helper. Every getter reloads the file, so it shows changes made after construction.
 */
#include "platform/pdf_printer_settings.h"

#include "platform/profile_file.h"
#include "platform/system_directory.h"

#include <QDir>
#include <QFile>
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
    // Each matched character becomes one "_", so "a/b:c" gives "a_b_c" and the length is kept.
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
    // Only exactly "1" counts as on; a missing key reads as empty and is off.
    return value(kDocInfo) == u'1';
}

bool PdfPrinterSettings::execViewer() const
{
    return value(kExecViewer) == u'1';
}

QString PdfPrinterSettings::outputFile(const QString& binFolder, const QString& title,
                                       const QString& subject, const QDate& today) const
{
    const QString configured = pdfFileName();
    // Paths in settings files may be written with "\" as on the machines they come from.
    if (!configured.isEmpty()) return unusedName(QString(configured).replace(u'\\', u'/'));
    // With no configured name and no folder, no path can be built, and the empty result tells the
    // caller so.
    if (binFolder.isEmpty()) return {};
    QString stem = safeFileName(title);
    if (stem.isEmpty()) stem = QStringLiteral("report");
    // For title "a/b" and no subject, the stem becomes "a_b_" followed by the eight date digits.
    stem += u'_' + today.toString(QStringLiteral("yyyyMMdd"));
    if (!subject.isEmpty()) stem += u'_' + safeFileName(subject);
    return unusedName(
        QDir(QString(binFolder).replace(u'\\', u'/')).filePath(stem + QStringLiteral(".pdf")));
}

QString PdfPrinterSettings::unusedName(const QString& path)
{
    if (!QFileInfo::exists(path)) return path;
    const QFileInfo info(path);
    // For "/out/r.pdf" the suffix is ".pdf" and the stem "/out/r", so the first candidate is
    // "/out/r_2.pdf"; a path without a suffix gets "_2" at its end.
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    const QString stem = path.left(path.size() - suffix.size());
    // The loop has no upper bound; it ends at the first number whose name does not exist.
    for (int n = 2;; ++n) {
        const QString candidate = stem + u'_' + QString::number(n) + suffix;
        if (!QFileInfo::exists(candidate)) return candidate;
    }
}

// Sets each key that has a value and takes out each key that has none.
bool PdfPrinterSettings::write(const std::optional<QString>& pdfFileName,
                               const std::optional<QString>& docInfo,
                               const std::optional<QString>& execViewer) const
{
    ProfileFile file;
    // A settings file that does not exist yet is created; one that cannot be read as a
    // file (a folder in its place, no permission) fails at save.
    file.load(m_path);
    const std::pair<const QString&, const std::optional<QString>&> entries[] = {
        {kFileName, pdfFileName}, {kDocInfo, docInfo}, {kExecViewer, execViewer}};
    for (const auto& [key, value] : entries) {
        // removeValue takes out only the first line for the key, the one every read sees.
        if (!value) file.removeValue(sectionName(), key);
        else if (!file.setValue(sectionName(), key, *value)) return false;
    }
    // The folder that holds the settings file is made first, so a missing folder does not make the
    // save fail.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    return file.save(m_path);
}

bool PdfPrinterSettings::redirectTo(const QString& file, Saved* saved) const
{
    Q_ASSERT(saved);
    ProfileFile current;
    // When the path is not a readable file, current stays empty, so every key is recorded as
    // absent and restore will remove the file again.
    saved->fileExisted = QFileInfo(m_path).isFile() && current.load(m_path);
    const auto kept = [&](const QString& key) -> std::optional<QString> {
        if (!current.contains(sectionName(), key)) return std::nullopt;
        return current.value(sectionName(), key);
    };
    saved->pdfFileName = kept(kFileName);
    saved->docInfo = kept(kDocInfo);
    saved->execViewer = kept(kExecViewer);
    return write(file, QStringLiteral("0"), QStringLiteral("0"));
}

bool PdfPrinterSettings::restore(const Saved& saved) const
{
    // Also succeeds when the file is already gone, so a second restore of the same record does not
    // fail.
    if (!saved.fileExisted) return QFile::remove(m_path) || !QFileInfo::exists(m_path);
    const auto onOff = [](const std::optional<QString>& v) -> std::optional<QString> {
        if (!v) return std::nullopt;
        // Any saved text other than "0", such as "yes" or an empty value, is written back as "1".
        return *v == u'0' ? QStringLiteral("0") : QStringLiteral("1");
    };
    return write(saved.pdfFileName, onOff(saved.docInfo), onOff(saved.execViewer));
}

}  // namespace krb
