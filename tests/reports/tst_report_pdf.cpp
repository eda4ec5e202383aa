/*
 * Checks that reports reach PDF and the print preview intact. The PDF printer writes to the file
 * named in its settings, or, without one, to a dated and numbered file in the bin folder. An
 * unknown printer fails without writing anything. The preview shows the paginated pages centred on
 * the screen, text wider than its box is clipped, and every CP932 character comes back out of the
 * PDF text. init gives each test its own folder under one temporary directory, and writeSettings
 * fills that folder's settings path before a ReportOutput is built.
 */
#include "platform/pdf_printer_settings.h"
#include "platform/printer_list.h"
#include "platform/profile_file.h"
#include "platform/sjis.h"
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
#include <QSet>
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
    // A failed start, a run longer than 60 seconds and a nonzero exit all give an empty string, so
    // a caller's check on the output fails and shows the empty output.
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// One fixed line plus lines − 1 numbered ones, so the document holds exactly lines detail lines;
// lines must be at least 1. The tests below expect 31 lines to give two pages and 61 to give
// three.
ReportDocument sampleDocument(int lines)
{
    SampleReport report;
    report.addLines({{QStringLiteral("山形の米"), QStringLiteral("1234.5"),
                      QStringLiteral("鈴木"), QStringLiteral("佐藤"),
                      QStringLiteral("髙島の茶"), QStringLiteral("98765")}});
    report.addNumberedLines(lines - 1);
    return ReportEngine::paginate(report.definition());
}

// Every character with a CP932 code, once, in code order; blanks and the user-defined
// area (private use characters that no face draws) left out.
QString codePageCharacters()
{
    // seen keeps a character that several codes decode to from being added twice, since the set
    // stores the character itself rather than its code.
    QString all;
    QSet<QChar> seen;
    const auto add = [&](const QByteArray& code) {
        const QString c = krb::fromSjis(code);
        // Skips a code that decodes to anything but one character, a control character below '!',
        // a blank such as the ideographic space, the replacement character, a private use
        // character, or a character already taken.
        if (c.size() != 1 || c.at(0) < u'\x21' || c.at(0).isSpace()
            || c.at(0) == QChar::ReplacementCharacter
            || c.at(0).category() == QChar::Other_PrivateUse || seen.contains(c.at(0)))
            return;
        seen.insert(c.at(0));
        all += c;
    };
    // Single bytes 0x21–0x7E and 0xA1–0xDF; 0x7F and 0x80–0xA0 are skipped.
    for (int b = 0x21; b < 0xE0; ++b)
        if (b < 0x7F || b > 0xA0) add(QByteArray(1, char(b)));
    // Lead bytes 0x81–0x9F and 0xE0–0xFC; 0xA0–0xDF are single-byte codes and never lead a pair.
    // Every trail from 0x40 to 0xFC except 0x7F is tried.
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead >= 0xA0 && lead < 0xE0) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail)
            if (trail != 0x7F) {
                const char code[] = {char(lead), char(trail)};
                add(QByteArray(code, 2));
            }
    }
    return all;
}

// A document of text, 40 characters a line and 40 lines a page.
ReportDocument textDocument(const QString& text, bool bold)
{
    ReportDocument doc;
    doc.title = QStringLiteral("文字");
    constexpr int perLine = 40;
    constexpr int perPage = 40;
    // Each step takes the next 40 characters. The line within the page is the chunk index modulo
    // 40, and a new page starts whenever that wraps to 0. For example, 7482 characters make 188
    // chunks, the last holding 2 characters, spread over 5 pages.
    for (qsizetype at = 0; at < text.size(); at += perLine) {
        const int line = int(at / perLine) % perPage;
        if (line == 0) {
            krb::PrintedPage page;
            // The number is taken before the append, so pages count from 1.
            page.number = doc.pageCount() + 1;
            // Each new page gets an empty header band, so the dereference of header below is
            // always valid.
            page.header = krb::PrintedBand{};
            doc.pages << page;
        }
        krb::PrintedItem item;
        // Rows are 6.5 mm apart and 6 mm tall, so the 40 rows of one page end at 15 + 39 × 6.5 + 6
        // = 274.5 mm.
        item.rectMm = QRectF(15, 15 + line * 6.5, 180, 6);
        item.font = krb::ReportFont(9, bold);
        item.text = text.mid(at, perLine);
        doc.pages.last().header->items << item;
    }
    return doc;
}

QString withoutBlanks(QString text)
{
    // Removes the newlines and form feeds the text extraction adds along with the spaces, so the
    // result can be compared with the chunks joined together.
    text.removeIf([](QChar c) { return c.isSpace(); });
    return text;
}

// The first few characters where got differs from expected, as "expected→got".
QString differences(const QString& expected, const QString& got)
{
    QStringList found;
    // Compares position by position up to the shorter length and stops at 20 mismatches. One
    // dropped character shifts every later position, so only the first entry then points at the
    // real cause.
    for (qsizetype i = 0; i < qMin(expected.size(), got.size()) && found.size() < 20; ++i)
        if (expected.at(i) != got.at(i))
            found << QStringLiteral("%1→%2 (U+%3)")
                         .arg(expected.at(i))
                         .arg(got.at(i))
                         .arg(got.at(i).unicode(), 4, 16, QLatin1Char('0'));
    if (expected.size() != got.size())
        found << QStringLiteral("%1 characters written, %2 read")
                     .arg(expected.size())
                     .arg(got.size());
    return found.join(u' ');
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
    void everyCharacterOfTheCodePageComesBack_data();
    void everyCharacterOfTheCodePageComesBack();

private:
    void writeSettings(const QString& pdfFileName);

    // One directory shared by every test; each test works in its own subfolder.
    QTemporaryDir m_dir;
    QString m_settingsPath;
    QString m_binFolder;
    // Passed to each ReportOutput and reset in init so no scripted answer or shown message carries
    // over between tests.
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
    // The subfolder is named after the current test function. Rows of a data-driven test share it,
    // and mkpath accepts a folder that already exists.
    const QString base = m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()));
    // Only the path is fixed here. The SYSTEM folder is created by writeSettings, and
    // pdfPrinterWithoutAnyDestinationFails relies on its not existing.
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
    // The settings folder must exist before save can write the file.
    QVERIFY(QDir().mkpath(QFileInfo(m_settingsPath).absolutePath()));
    QVERIFY(file.save(m_settingsPath));
}

void TestReportPdf::pdfPrinterWritesConfiguredFile()
{
    // The folder 出力 is not made by the test, so the size check passes only if printTo creates it.
    // The name also carries parentheses and non-ASCII characters.
    const QString target = m_dir.filePath(QStringLiteral("出力/計算書(本)山田商店.pdf"));
    writeSettings(target);
    ReportOutput output(m_messages);
    // One ordinary printer is installed; the PDF printer is then chosen by name rather than by
    // index.
    output.setPrinters(PrinterList({QStringLiteral("事務所のプリンター")}));
    output.setPdfPrinterSettings(PdfPrinterSettings(m_settingsPath));
    output.setBinFolder(m_binFolder);
    const ReportDocument doc = sampleDocument(31);

    const ReportOutput::Result result = output.printTo(doc, PrinterList::pdfPrinterName());

    QVERIFY2(result.ok, qPrintable(result.message));
    QCOMPARE(result.file, QFileInfo(target).absoluteFilePath());
    QVERIFY(QFileInfo(target).size() > 0);
    // A configured file name takes precedence, so nothing lands in the bin folder.
    QVERIFY(QDir(m_binFolder).isEmpty());

    const QString text = pdfText(target);
    QCOMPARE(text.count(u'\f'), 2);  // pdftotext ends every page with a form feed
    // The amounts are expected in their printed form, grouped by thousands.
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
    // section(u'\f', 1, 1) is the text between the first and second form feeds, that is, page 2.
    QVERIFY(page2.contains(QStringLiteral("商品31")));
    QVERIFY(!page2.contains(QStringLiteral("商品30")));
    QVERIFY(page2.contains(QStringLiteral("31,001")));

    const QString fonts = runTool(QStringLiteral("pdffonts"), {target});
    // The report face, the one whose every CP932 character maps back to itself.
    const QStringList cjk = fonts.split(u'\n').filter(QStringLiteral("BIZUDGothic"));
    QVERIFY2(!cjk.isEmpty(), qPrintable(fonts));
    for (const QString& line : cjk) {
        // name type encoding emb sub uni object ID: the emb column says yes.
        const QStringList columns = line.simplified().split(u' ');
        // Columns are counted from the end because the type column can hold blanks. The object ID
        // takes two fields, so emb is the fifth from the end: number, generation, uni, sub, emb.
        QVERIFY2(columns.size() >= 7 && columns.at(columns.size() - 5) == QStringLiteral("yes"),
                 qPrintable(line));
    }
}

void TestReportPdf::pdfPrinterWithoutFileNameWritesIntoBinFolder()
{
    // An empty PDFFileName makes the output fall back to the bin folder.
    writeSettings(QString());
    ReportOutput output(m_messages);
    output.setPrinters(PrinterList());
    output.setPdfPrinterSettings(PdfPrinterSettings(m_settingsPath));
    output.setBinFolder(m_binFolder);

    // The same report twice: the second run gets a file of its own.
    ReportDocument doc = sampleDocument(3);
    // The subject becomes the last part of the file name.
    doc.subject = QStringLiteral("山田商店");
    // With no other printers listed, index 0 reaches the PDF printer, as the files in the bin
    // folder show.
    const ReportOutput::Result first = output.print(doc, 0);
    const ReportOutput::Result second = output.print(doc, 0);

    QVERIFY2(first.ok && second.ok, qPrintable(first.message + second.message));
    const QString stem = QStringLiteral("計算書_") + QDate::currentDate().toString("yyyyMMdd")
                         + QStringLiteral("_山田商店");
    // Sorting by name puts stem.pdf before stem_2.pdf because '.' sorts before '_'.
    QCOMPARE(QDir(m_binFolder).entryList(QDir::Files, QDir::Name),
             (QStringList{stem + ".pdf", stem + "_2.pdf"}));
    QCOMPARE(first.file, QDir(m_binFolder).absoluteFilePath(stem + ".pdf"));
    QCOMPARE(second.file, QDir(m_binFolder).absoluteFilePath(stem + "_2.pdf"));
    for (const QString& file : {first.file, second.file})
        QVERIFY(pdfText(file).contains(QStringLiteral("交換会計算書")));
}

void TestReportPdf::pdfPrinterWithoutAnyDestinationFails()
{
    // Neither a settings file nor a bin folder exists, so the PDF printer has nowhere to write.
    ReportOutput output(m_messages);  // no settings file, no BINDIR
    output.setPrinters(PrinterList());
    output.setPdfPrinterSettings(PdfPrinterSettings(m_settingsPath));

    const ReportOutput::Result result = output.print(sampleDocument(1), 0);

    QVERIFY(!result.ok);
    QVERIFY(!result.message.isEmpty());
    QVERIFY(result.file.isEmpty());
    // The failure is reported only through the result; no message is shown.
    QVERIFY(m_messages.shown().isEmpty());
}

void TestReportPdf::printerNotInstalledFails_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");

    // An empty name makes the test print by index; a non-empty name makes it print by name.
    QTest::newRow("index -1") << -1 << QString();
    QTest::newRow("index past the end") << 2 << QString();
    QTest::newRow("name not installed") << -1 << QStringLiteral("撤去したプリンター");
}

void TestReportPdf::printerNotInstalledFails()
{
    QFETCH(int, index);
    QFETCH(QString, name);

    // The configured file would land in the bin folder, so any write would break the final isEmpty
    // check.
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
    // The answer is scripted for a dialog titled 計算書. updatePreview renders the pages so that
    // pageCount is current when it is read. The Accepted returned here is what preview must hand
    // back.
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

    // Fails if the scripted dialog never appeared.
    krb::test::verifyMessages(m_messages);
    QCOMPARE(result, int(QDialog::Accepted));
    // 61 lines at 30 a page make three pages.
    QCOMPARE(pages, 3);
    QCOMPARE(dialogTitle, QStringLiteral("計算書"));
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // A tolerance of 2 pixels allows for rounding when the dialog is centred.
    QVERIFY((centre - screenCentre).manhattanLength() <= 2);
}

void TestReportPdf::textWiderThanItsBoxStaysInside()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        QSKIP("pdftoppm is not installed");
    // lblLong is 20 mm wide with far more text than fits. lblShort sits at 14–20 mm, below the
    // 5–13 mm rows scanned, so its character never counts as ink.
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
    // The exit status is not checked; a failed render leaves no PNG, and the isNull check catches
    // that. -singlefile drops the page suffix from the file name.
    QProcess::execute(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"),
                       QStringLiteral("-singlefile"), pdf, stem});
    const QImage page(stem + QStringLiteral(".png"));
    QVERIFY(!page.isNull());

    // Pixels per millimetre of paper; for example, a 210 mm page rendered at 100 dpi is about 827
    // px wide, roughly 3.94 dots per mm.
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
    // The strip starts 0.5 mm past the right edge so antialiased pixels on the edge itself are not
    // counted; any ink in the next 60 mm means the text spilled out.
    QCOMPARE(inkBetween(box.right() + 0.5, box.right() + 60), 0);
}

void TestReportPdf::everyCharacterOfTheCodePageComesBack_data()
{
    QTest::addColumn<bool>("bold");
    // The bold row checks that the bold face maps every character back as well.
    QTest::newRow("regular") << false;
    QTest::newRow("bold") << true;
}

void TestReportPdf::everyCharacterOfTheCodePageComesBack()
{
    QFETCH(bool, bold);
    const QString characters = codePageCharacters();
    // 94 ASCII, 63 half-width katakana, JIS X 0208 (symbols, kana, Greek, Cyrillic, the two
    // levels of kanji) and the NEC and IBM extensions.
    QCOMPARE(characters.size(), 7482);
    const QString pdf = m_dir.filePath(QStringLiteral("文字.pdf"));
    QVERIFY(ReportOutput::writePdf(textDocument(characters, bold), pdf).ok);

    // Blanks are removed because the extraction inserts line breaks and form feeds that the
    // written text never held.
    const QString got = withoutBlanks(pdfText(pdf));

    QVERIFY2(got == characters, qPrintable(differences(characters, got)));
}

QTEST_MAIN(TestReportPdf)
#include "tst_report_pdf.moc"
