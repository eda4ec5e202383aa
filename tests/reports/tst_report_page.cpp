/*
 * Tests how a report's paper reaches Qt output devices. ReportPage::layoutFor turns a paper size
 * in millimetres into a margin-free QPageLayout with a standard size id and an orientation.
 * jobOptions turns an orientation into print-job options. apply overrides a QPrinter's or
 * QPdfWriter's own size, orientation and margins. ReportPainter::paint draws a paginated document
 * on a printer. The printer writes PDF into a temporary folder, and the written page sizes are
 * read back from the file's MediaBox entries.
 */
#include "report_model/report_engine.h"
#include "reports/report_page.h"
#include "reports/report_painter.h"
#include "sample_report.h"

#include <QFile>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using krb::PageSetup;
using krb::ReportPage;

namespace {

// Only the paper size is set; every other PageSetup field keeps its default.
PageSetup paper(double widthMm, double heightMm)
{
    PageSetup page;
    page.paperMm = QSizeF(widthMm, heightMm);
    return page;
}

// A printer as a machine may have it set up: Letter, landscape, wide margins, drawing
// inside them. Its output goes to a PDF file so that no print system is needed.
void setUpLikeAnOfficePrinter(QPrinter& printer, const QString& file)
{
    // PDF output needs no print system. Leaving full-page mode off keeps drawing inside the
    // margins, which apply has to undo.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setFullPage(false);
    QVERIFY(printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape,
                                              QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter)));
}

// The width and height in points of every page of a PDF file written by Qt.
QList<QSizeF> mediaBoxes(const QString& path)
{
    QFile file(path);
    // An unreadable file gives no sizes, so the page count comparison fails instead of crashing.
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Latin-1 maps each byte to one character, so the regular expression can scan the PDF's raw
    // bytes.
    const QString content = QString::fromLatin1(file.readAll());
    // Captures the width and height that follow the zero origin in each page's MediaBox.
    static const QRegularExpression box(QStringLiteral(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])"));
    QList<QSizeF> sizes;
    for (auto it = box.globalMatch(content); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        sizes << QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble());
    }
    return sizes;
}

}  // namespace

class TestReportPage : public QObject
{
    Q_OBJECT

private slots:
    void layoutFor_data();
    void layoutFor();
    void jobOptions_data();
    void jobOptions();
    void printerDefaultsGiveWay_data();
    void printerDefaultsGiveWay();
    void pdfWriterTakesTheLayout_data();
    void pdfWriterTakesTheLayout();
    void printedPagesHaveTheReportsPaper_data();
    void printedPagesHaveTheReportsPaper();
};

// A paper wider than it is tall is reported as the standard size in landscape, so 297 × 210 is A4
// landscape. A size with no standard match becomes Custom but keeps its dimensions. The full
// rectangle is compared within 0.5 mm to allow for unit conversion.
void TestReportPage::layoutFor_data()
{
    QTest::addColumn<QSizeF>("paperMm");
    QTest::addColumn<int>("sizeId");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSizeF>("fullMm");

    QTest::newRow("A4 portrait, the forms' paper")
        << QSizeF(210, 297) << int(QPageSize::A4) << int(QPageLayout::Portrait) << QSizeF(210, 297);
    QTest::newRow("A4 landscape") << QSizeF(297, 210) << int(QPageSize::A4)
                                  << int(QPageLayout::Landscape) << QSizeF(297, 210);
    QTest::newRow("JIS B5 portrait") << QSizeF(182, 257) << int(QPageSize::JisB5)
                                     << int(QPageLayout::Portrait) << QSizeF(182, 257);
    QTest::newRow("a paper of no standard size, landscape")
        << QSizeF(150, 100) << int(QPageSize::Custom) << int(QPageLayout::Landscape)
        << QSizeF(150, 100);
}

void TestReportPage::layoutFor()
{
    QFETCH(QSizeF, paperMm);
    QFETCH(int, sizeId);
    QFETCH(int, orientation);
    QFETCH(QSizeF, fullMm);

    const QPageLayout layout = ReportPage::layoutFor(paper(paperMm.width(), paperMm.height()));
    QVERIFY(layout.isValid());
    QCOMPARE(int(layout.pageSize().id()), sizeId);
    QCOMPARE(int(layout.orientation()), orientation);
    QCOMPARE(layout.margins(), QMarginsF());
    const QRectF full = layout.fullRect(QPageLayout::Millimeter);
    QVERIFY2(qAbs(full.width() - fullMm.width()) < 0.5
                 && qAbs(full.height() - fullMm.height()) < 0.5,
             qPrintable(QStringLiteral("%1 x %2").arg(full.width()).arg(full.height())));
}

// The list alternates option name and value. 3 and 4 are the orientation-requested values for
// portrait and landscape in the Internet Printing Protocol.
void TestReportPage::jobOptions_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QStringList>("options");

    QTest::newRow("portrait") << int(QPageLayout::Portrait)
                              << QStringList{"orientation-requested", "3"};
    QTest::newRow("landscape") << int(QPageLayout::Landscape)
                               << QStringList{"orientation-requested", "4"};
}

void TestReportPage::jobOptions()
{
    QFETCH(int, orientation);
    QFETCH(QStringList, options);

    const QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Orientation(orientation),
                             QMarginsF());
    QCOMPARE(ReportPage::jobOptions(layout), options);
}

void TestReportPage::printerDefaultsGiveWay_data()
{
    QTest::addColumn<QSizeF>("paperMm");
    QTest::addColumn<int>("orientation");

    QTest::newRow("A4 portrait") << QSizeF(210, 297) << int(QPageLayout::Portrait);
    QTest::newRow("A4 landscape") << QSizeF(297, 210) << int(QPageLayout::Landscape);
}

// The printer starts as Letter landscape with 20 mm margins. After apply, it must carry A4 in the
// report's orientation, in full-page mode and with no margins.
void TestReportPage::printerDefaultsGiveWay()
{
    QFETCH(QSizeF, paperMm);
    QFETCH(int, orientation);

    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    setUpLikeAnOfficePrinter(printer, dir.filePath(QStringLiteral("out.pdf")));

    QVERIFY(ReportPage::apply(paper(paperMm.width(), paperMm.height()), printer));

    QCOMPARE(int(printer.pageLayout().pageSize().id()), int(QPageSize::A4));
    QCOMPARE(int(printer.pageLayout().orientation()), orientation);
    QVERIFY(printer.fullPage());
    // Drawing starts at the paper's edge: the page is the whole paper.
    const QRectF paperRect = printer.paperRect(QPrinter::Millimeter);
    // The page rectangle equals the paper rectangle only when no margins are left.
    QCOMPARE(printer.pageRect(QPrinter::Millimeter), paperRect);
    QVERIFY(qAbs(paperRect.width() - paperMm.width()) < 0.5);
    QVERIFY(qAbs(paperRect.height() - paperMm.height()) < 0.5);
}

void TestReportPage::pdfWriterTakesTheLayout_data()
{
    // Same rows as the printer test, with the PDF writer as the device.
    printerDefaultsGiveWay_data();
}

void TestReportPage::pdfWriterTakesTheLayout()
{
    QFETCH(QSizeF, paperMm);
    QFETCH(int, orientation);

    QTemporaryDir dir;
    QPdfWriter writer(dir.filePath(QStringLiteral("out.pdf")));
    // The writer starts as Letter portrait with margins. apply must replace all three, leaving
    // zero margins.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                     QMarginsF(20, 20, 20, 20)));

    QVERIFY(ReportPage::apply(paper(paperMm.width(), paperMm.height()), writer));

    QCOMPARE(int(writer.pageLayout().pageSize().id()), int(QPageSize::A4));
    QCOMPARE(int(writer.pageLayout().orientation()), orientation);
    QCOMPARE(writer.pageLayout().margins(), QMarginsF());
}

void TestReportPage::printedPagesHaveTheReportsPaper_data()
{
    QTest::addColumn<QSizeF>("paperMm");
    QTest::addColumn<QSizeF>("points");

    // A4 is 595.3 x 841.9 points.
    QTest::newRow("portrait") << QSizeF(210, 297) << QSizeF(595.3, 841.9);
    QTest::newRow("landscape") << QSizeF(297, 210) << QSizeF(841.9, 595.3);
}

void TestReportPage::printedPagesHaveTheReportsPaper()
{
    QFETCH(QSizeF, paperMm);
    QFETCH(QSizeF, points);

    krb::test::SampleReport report;
    report.definition().page.paperMm = paperMm;
    // 11 rows at 10 a page give two pages, so the check also covers a page started after the
    // first.
    report.definition().linesPerPage = 10;  // what fits on either side of the paper
    report.addNumberedLines(11);
    const krb::ReportDocument document = krb::ReportEngine::paginate(report.definition());
    QCOMPARE(document.pages.size(), 2);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("printed.pdf"));
    {
        QPrinter printer(QPrinter::HighResolution);
        setUpLikeAnOfficePrinter(printer, file);
        QVERIFY(krb::ReportPainter::paint(document, printer));
    }

    const QList<QSizeF> pages = mediaBoxes(file);
    QCOMPARE(pages.size(), 2);
    // Every page must have the report's paper in the report's orientation, to within one point,
    // even though the printer was set up as Letter landscape.
    for (const QSizeF& page : pages)
        QVERIFY2(qAbs(page.width() - points.width()) < 1
                     && qAbs(page.height() - points.height()) < 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(page.width()).arg(page.height())));
}

QTEST_MAIN(TestReportPage)
#include "tst_report_page.moc"
