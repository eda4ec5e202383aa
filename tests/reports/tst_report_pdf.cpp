#include "platform/pdf_printer_settings.h"
#include "platform/printer_list.h"
#include "platform/profile_file.h"
#include "report_model/report_engine.h"
#include "reports/report_output.h"
#include "pdf_text.h"
#include "sample_report.h"
#include "screen_test.h"
#include "scripted_messages.h"

#include <QDialog>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using krb::PdfPrinterSettings;
using krb::PrinterList;
using krb::ReportDocument;
using krb::ReportEngine;
using krb::ReportOutput;
using krb::test::pdfText;
using krb::test::SampleReport;
using krb::test::ScriptedMessages;

namespace {

// Output of a poppler tool; empty when the tool cannot run.
QString runTool(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

ReportDocument sampleDocument(int lines)
{
    SampleReport report;
    report.addLines({{QStringLiteral("山形の米"), QStringLiteral("1234.5"),
                      QStringLiteral("鈴木"), QStringLiteral("佐藤"),
                      QStringLiteral("髙島の茶"), QStringLiteral("98765")}});
    report.addNumberedLines(lines - 1);
    return ReportEngine::paginate(report.definition());
}

}  // namespace

class TestReportPdf : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void pdfPrinterWritesConfiguredFile();
    void pdfPrinterWithoutFileNameWritesIntoBinFolder();
    void pdfPrinterWithoutAnyDestinationFails();
    void printerNotInstalledFails_data();
    void printerNotInstalledFails();
    void previewShowsThePages();
    void textWiderThanItsBoxStaysInside();

private:
    void writeSettings(const QString& pdfFileName);

    QTemporaryDir m_dir;
    QString m_settingsPath;
    QString m_binFolder;
    ScriptedMessages m_messages;
};

void TestReportPdf::initTestCase()
{
    QVERIFY(m_dir.isValid());
    for (const char* tool : {"pdftotext", "pdffonts"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QSKIP("poppler-utils are not installed");
}

void TestReportPdf::init()
{
    m_messages.reset();
    const QString base = m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()));
    m_settingsPath = PdfPrinterSettings::pathUnder(base + QStringLiteral("/SYSTEM"));
    m_binFolder = base + QStringLiteral("/BIN");
    QVERIFY(QDir().mkpath(m_binFolder));
}

void TestReportPdf::writeSettings(const QString& pdfFileName)
{
    krb::ProfileFile file;
    QVERIFY(file.setValue(PdfPrinterSettings::sectionName(), QStringLiteral("PDFFileName"),
                          pdfFileName));
    QVERIFY(file.setValue(PdfPrinterSettings::sectionName(), QStringLiteral("bDocInfo"),
                          QStringLiteral("1")));
    QVERIFY(file.setValue(PdfPrinterSettings::sectionName(), QStringLiteral("bExecViewer"),
                          QStringLiteral("0")));
    QVERIFY(QDir().mkpath(QFileInfo(m_settingsPath).absolutePath()));
    QVERIFY(file.save(m_settingsPath));
}

void TestReportPdf::pdfPrinterWritesConfiguredFile()
{
    const QString target = m_dir.filePath(QStringLiteral("出力/計算書(本)山田商店.pdf"));
    writeSettings(target);
    ReportOutput output(m_messages);
    output.setPrinters(PrinterList({QStringLiteral("事務所のプリンター")}));
    output.setPdfPrinterSettings(PdfPrinterSettings(m_settingsPath));
    output.setBinFolder(m_binFolder);
    const ReportDocument doc = sampleDocument(31);

    const ReportOutput::Result result = output.printTo(doc, PrinterList::pdfPrinterName());

    QVERIFY2(result.ok, qPrintable(result.message));
    QCOMPARE(result.file, QFileInfo(target).absoluteFilePath());
    QVERIFY(QFileInfo(target).size() > 0);
    QVERIFY(QDir(m_binFolder).isEmpty());

    const QString text = pdfText(target);
    QCOMPARE(text.count(u'\f'), 2);  // pdftotext ends every page with a form feed
    for (const QString& word :
         {QStringLiteral("交換会計算書"), QStringLiteral("山田交換会"), QStringLiteral("山田商店"),
          QStringLiteral("山形の米"), QStringLiteral("髙島の茶"), QStringLiteral("1,235"),
          QStringLiteral("98,765"), QStringLiteral("12,345,679"), QStringLiteral("1頁"),
          QStringLiteral("2頁")})
        QVERIFY2(text.contains(word), qPrintable(word));
    // pdftotext drops the blanks between spaced-out characters.
    QVERIFY(QString(text).remove(u' ').contains(QStringLiteral("売上小計")));
    // Page 2 holds line 31 alone, and its footer only that line's amount.
    const QString page2 = text.section(u'\f', 1, 1);
    QVERIFY(page2.contains(QStringLiteral("商品31")));
    QVERIFY(!page2.contains(QStringLiteral("商品30")));
    QVERIFY(page2.contains(QStringLiteral("31,001")));

    const QString fonts = runTool(QStringLiteral("pdffonts"), {target});
    const QStringList cjk = fonts.split(u'\n').filter(QStringLiteral("NotoSansCJK"));
    QVERIFY2(!cjk.isEmpty(), qPrintable(fonts));
    for (const QString& line : cjk) {
        // name type encoding emb sub uni object ID: the emb column says yes.
        const QStringList columns = line.simplified().split(u' ');
        QVERIFY2(columns.size() >= 7 && columns.at(columns.size() - 5) == QStringLiteral("yes"),
                 qPrintable(line));
    }
}

void TestReportPdf::pdfPrinterWithoutFileNameWritesIntoBinFolder()
{
    writeSettings(QString());
    ReportOutput output(m_messages);
    output.setPrinters(PrinterList());
    output.setPdfPrinterSettings(PdfPrinterSettings(m_settingsPath));
    output.setBinFolder(m_binFolder);

    // The same report twice: the second run gets a file of its own.
    ReportDocument doc = sampleDocument(3);
    doc.subject = QStringLiteral("山田商店");
    const ReportOutput::Result first = output.print(doc, 0);
    const ReportOutput::Result second = output.print(doc, 0);

    QVERIFY2(first.ok && second.ok, qPrintable(first.message + second.message));
    const QString stem = QStringLiteral("計算書_") + QDate::currentDate().toString("yyyyMMdd")
                         + QStringLiteral("_山田商店");
    QCOMPARE(QDir(m_binFolder).entryList(QDir::Files, QDir::Name),
             (QStringList{stem + ".pdf", stem + "_2.pdf"}));
    QCOMPARE(first.file, QDir(m_binFolder).absoluteFilePath(stem + ".pdf"));
    QCOMPARE(second.file, QDir(m_binFolder).absoluteFilePath(stem + "_2.pdf"));
    for (const QString& file : {first.file, second.file})
        QVERIFY(pdfText(file).contains(QStringLiteral("交換会計算書")));
}

void TestReportPdf::pdfPrinterWithoutAnyDestinationFails()
{
    ReportOutput output(m_messages);  // no settings file, no BINDIR
    output.setPrinters(PrinterList());
    output.setPdfPrinterSettings(PdfPrinterSettings(m_settingsPath));

    const ReportOutput::Result result = output.print(sampleDocument(1), 0);

    QVERIFY(!result.ok);
    QVERIFY(!result.message.isEmpty());
    QVERIFY(result.file.isEmpty());
    QVERIFY(m_messages.shown().isEmpty());
}

void TestReportPdf::printerNotInstalledFails_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");

    QTest::newRow("index -1") << -1 << QString();
    QTest::newRow("index past the end") << 2 << QString();
    QTest::newRow("name not installed") << -1 << QStringLiteral("撤去したプリンター");
}

void TestReportPdf::printerNotInstalledFails()
{
    QFETCH(int, index);
    QFETCH(QString, name);

    writeSettings(m_binFolder + QStringLiteral("/never.pdf"));
    ReportOutput output(m_messages);
    output.setPrinters(PrinterList());
    output.setPdfPrinterSettings(PdfPrinterSettings(m_settingsPath));
    output.setBinFolder(m_binFolder);
    const ReportDocument doc = sampleDocument(2);

    const ReportOutput::Result result =
        name.isEmpty() ? output.print(doc, index) : output.printTo(doc, name);

    QVERIFY(!result.ok);
    QCOMPARE(result.message, QStringLiteral("指定されたプリンターはインストールされていません。"));
    QVERIFY(QDir(m_binFolder).isEmpty());
}

void TestReportPdf::previewShowsThePages()
{
    int pages = -1;
    QString dialogTitle;
    QPoint centre;
    m_messages.onDialog(
        [&](QDialog& dialog) {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(&dialog);
            auto* widget = preview ? preview->findChild<QPrintPreviewWidget*>() : nullptr;
            if (widget) {
                widget->updatePreview();
                pages = widget->pageCount();
            }
            dialogTitle = dialog.windowTitle();
            centre = dialog.geometry().center();
            return int(QDialog::Accepted);
        },
        QStringLiteral("計算書"));
    ReportOutput output(m_messages);

    const int result = output.preview(sampleDocument(61));

    krb::test::verifyMessages(m_messages);
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(pages, 3);
    QCOMPARE(dialogTitle, QStringLiteral("計算書"));
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    QVERIFY((centre - screenCentre).manhattanLength() <= 2);
}

void TestReportPdf::textWiderThanItsBoxStaysInside()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        QSKIP("pdftoppm is not installed");
    krb::ReportDefinition definition;
    definition.title = QStringLiteral("幅");
    definition.pageHeader.heightMm = 20;
    definition.pageHeader.items
        << krb::ReportItem::label(QStringLiteral("lblLong"), QRectF(20, 5, 20, 8),
                                  QStringLiteral("とても長い品種名の掛軸と屏風と茶碗の一揃い"))
        << krb::ReportItem::label(QStringLiteral("lblShort"), QRectF(20, 14, 40, 6),
                                  QStringLiteral("壺"));
    const ReportDocument doc = ReportEngine::paginate(definition);
    const krb::PrintedItem* item = doc.pages.at(0).header->item(QStringLiteral("lblLong"));
    QVERIFY(item);
    const QString pdf = m_dir.filePath(QStringLiteral("wide.pdf"));
    QVERIFY(ReportOutput::writePdf(doc, pdf).ok);
    const QString stem = m_dir.filePath(QStringLiteral("wide"));
    QProcess::execute(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"),
                       QStringLiteral("-singlefile"), pdf, stem});
    const QImage page(stem + QStringLiteral(".png"));
    QVERIFY(!page.isNull());

    const double dotsPerMm = page.width() / doc.page.paperMm.width();
    const QRectF box = item->rectMm;
    const auto inkBetween = [&](double leftMm, double rightMm) {
        int ink = 0;
        for (int y = int(box.top() * dotsPerMm); y < int(box.bottom() * dotsPerMm); ++y)
            for (int x = int(leftMm * dotsPerMm); x < int(rightMm * dotsPerMm); ++x)
                if (qGray(page.pixel(x, y)) < 128) ++ink;
        return ink;
    };
    QVERIFY(inkBetween(box.left(), box.right()) > 0);
    QCOMPARE(inkBetween(box.right() + 0.5, box.right() + 60), 0);
}

QTEST_MAIN(TestReportPdf)
#include "tst_report_pdf.moc"
