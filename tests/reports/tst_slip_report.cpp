/*
 * Checks that the slip report form TfrmGTN1510PR1 turns rows naming organizer, date, slip and
 * seller into pages. It fetches each slip's lines through the GetDempyoMeisai request, puts 30
 * lines on each page with totals in the header and a subtotal in the footer, and previews the
 * result, or prints it when PrnMode is "1". A slip that cannot be found, a failed request and a
 * missing printer each end the run with rows in errorModule.cdsError. Each test builds a fresh
 * ScreenTestEnv in init and an emptied row table; cleanup checks every scripted message before the
 * environment is dropped.
 */
#include "data/currency.h"
#include "data/schema.h"
#include "data/table_layouts.h"
#include "pdf_text.h"
#include "platform/pdf_printer_settings.h"
#include "platform/printer_list.h"
#include "platform/profile_file.h"
#include "reports/slip_report.h"
#include "screen_test_env.h"
#include "statement_lines.h"
#include "test_support.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace schema = krb::schema;
using krb::ClientTable;
using krb::Currency;
using krb::PdfPrinterSettings;
using krb::PrinterList;
using krb::ReportDocument;
using krb::TfrmGTN1510PR1;
using krb::test::ScreenTestEnv;
using krb::test::ScriptedMessages;

namespace {

// Shared by the statement lines and the request rows so the two match.
const QString kOrganizer = QStringLiteral("山田交換会");

Currency amountOf(int line)
{
    return Currency::fromInt(line * 1000);
}

// A slip of count lines; line n sells "品n" for n × 1000 with n × 50 commission.
void addSlip(ClientTable& statements, const QString& seller, const QString& date,
             const QString& slip, int count)
{
    for (int n = 1; n <= count; ++n) {
        // A block number followed by the position within a 25-line block, padded to two digits: n
        // = 1 gives "101", n = 25 gives "125" and n = 26 gives "201".
        const QString lineNo =
            QStringLiteral("%1%2").arg((n - 1) / 25 + 1).arg((n - 1) % 25 + 1, 2, 10, QChar(u'0'));
        krb::test::appendStatementLine(
            statements,
            {kOrganizer, date, slip, lineNo, QStringLiteral("00000001"),
             seller + QStringLiteral("商店"), seller, QStringLiteral("00000009"),
             QStringLiteral("買主商会"), QStringLiteral("買主"),
             QStringLiteral("品%1").arg(n), QStringLiteral("1"), amountOf(n).toString(),
             amountOf(n).toString(), Currency::fromInt(n * 50).toString(), QStringLiteral("01"),
             QStringLiteral("佐藤"), QStringLiteral("P%1").arg(n, 3, 10, QChar(u'0'))});
    }
}

QStringList texts(const ReportDocument& doc, const QString& item)
{
    // One item's text from every line of every page in order, including the blank filler lines, so
    // continuous numbering can be compared in one list.
    QStringList out;
    for (const auto& page : doc.pages)
        for (const auto& line : page.lines) out << line.text(item);
    return out;
}

}  // namespace

class TestSlipReport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everySlipStartsOnItsOwnPage();
    void longSlipContinuesOnTheNextPage_data();
    void longSlipContinuesOnTheNextPage();
    void nothingFound_data();
    void nothingFound();
    void failedRequest_data();
    void failedRequest();
    void printModeWritesThePdfPrinterFile();
    void printerNotInstalledFails();

private:
    ClientTable& rows() { return m_rows; }
    // Adds one request row; identical rows are allowed, and failedRequest adds the same slip
    // twice.
    void addRow(const QString& seller, const QString& date, const QString& slip);
    // Answers the preview with Accepted.
    void expectPreview();

    // Held by pointer so init can build a new environment for each test and cleanup can drop it
    // after verification.
    std::unique_ptr<ScreenTestEnv> m_env;
    ClientTable m_rows;
    QTemporaryDir m_dir;
};

void TestSlipReport::init()
{
    m_env = std::make_unique<ScreenTestEnv>();
    // Closing first discards the previous test's rows before the fields are declared again and
    // CreateDataSet starts an empty set.
    m_rows.Close();
    m_rows.SetDeclaredFields(krb::layouts::slipMemberList().fields);
    m_rows.CreateDataSet();
}

void TestSlipReport::cleanup()
{
    // Runs before the reset, so an expected message that never came fails the test that expected
    // it.
    krb::test::verifyMessages(m_env->messages);
    m_env.reset();
}

void TestSlipReport::addRow(const QString& seller, const QString& date, const QString& slip)
{
    krb::test::fillTable(m_rows, {{kOrganizer, date, slip, seller, QStringLiteral("00000001"),
                                   seller + QStringLiteral("商店")}});
}

void TestSlipReport::expectPreview()
{
    // Answers only a dialog titled 売上伝票.
    m_env->messages.onDialog([](QDialog&) { return int(QDialog::Accepted); },
                             QStringLiteral("売上伝票"));
}

void TestSlipReport::everySlipStartsOnItsOwnPage()
{
    addSlip(m_env->tables.cdsMainKeisan, QStringLiteral("青木"), QStringLiteral("2024/05/10"),
            QStringLiteral("000001"), 3);
    addSlip(m_env->tables.cdsMainKeisan, QStringLiteral("坂本"), QStringLiteral("2024/05/11"),
            QStringLiteral("000002"), 2);
    addRow(QStringLiteral("青木"), QStringLiteral("2024/05/10"), QStringLiteral("000001"));
    addRow(QStringLiteral("坂本"), QStringLiteral("2024/05/11"), QStringLiteral("000002"));
    expectPreview();
    TfrmGTN1510PR1 form(m_env->context());
    // A fixed date makes the 作成日 line predictable.
    form.setToday(QDate(2024, 6, 1));

    QVERIFY(form.PrintExecute(rows()));

    const ReportDocument& doc = form.document();
    QCOMPARE(doc.pageCount(), 2);
    const QStringList sellers{QStringLiteral("青木"), QStringLiteral("坂本")};
    const QStringList slips{QStringLiteral("000001"), QStringLiteral("000002")};
    const QStringList dates{QStringLiteral("2024/05/10"), QStringLiteral("2024/05/11")};
    const QList<int> lineCounts{3, 2};
    for (int p = 0; p < 2; ++p) {
        const auto& page = doc.pages.at(p);
        const auto& header = *page.header;
        QCOMPARE(header.text(QStringLiteral("qrlTitle")), QStringLiteral("売 上 伝 票"));
        QCOMPARE(header.text(QStringLiteral("qrlSakuseibi")), QStringLiteral("作成日：2024年06月01日"));
        QCOMPARE(header.text(QStringLiteral("qrdShusai")), kOrganizer);
        QCOMPARE(header.text(QStringLiteral("qrdKaiinNM")), sellers.at(p));
        QCOMPARE(header.text(QStringLiteral("qrdDenpyoNo")), slips.at(p));
        QCOMPARE(header.text(QStringLiteral("qrdDenpyoDate")), dates.at(p));
        QCOMPARE(header.text(QStringLiteral("qrdTanto")), QStringLiteral("佐藤"));

        Currency sales;
        Currency commission;
        // Expected totals for slip 1 are sales 1000 + 2000 + 3000 = 6000 and commission 50 + 100 +
        // 150 = 300, so the net in qrdSagakuUri and qrdShiharai is 5700.
        for (int n = 1; n <= lineCounts.at(p); ++n) {
            sales = *sales.checkedAdd(amountOf(n));
            commission = *commission.checkedAdd(Currency::fromInt(n * 50));
        }
        QCOMPARE(header.text(QStringLiteral("qrdUriage")), sales.formatThousands());
        QCOMPARE(header.text(QStringLiteral("qrdUriageTotal")), sales.formatThousands());
        QCOMPARE(header.text(QStringLiteral("qrdBukin")), commission.formatThousands());
        QCOMPARE(header.text(QStringLiteral("qrdSagakuUri")),
                 sales.checkedSubtract(commission)->formatThousands());
        QCOMPARE(header.text(QStringLiteral("qrdShiharai")),
                 sales.checkedSubtract(commission)->formatThousands());
        QCOMPARE(page.footer->text(QStringLiteral("qrlSyokei")), sales.formatThousands());

        // A page always holds 30 lines; lines past the slip's end keep their number but have blank
        // text.
        QCOMPARE(page.lines.size(), 30);
        for (int n = 1; n <= 30; ++n) {
            const auto& line = page.lines.at(n - 1);
            QCOMPARE(line.text(QStringLiteral("qrdGyono")), QString::number(n));
            const bool filled = n <= lineCounts.at(p);
            QCOMPARE(line.text(QStringLiteral("qrdSyohinNM")),
                     filled ? QStringLiteral("品%1").arg(n) : QString());
            QCOMPARE(line.text(QStringLiteral("qrdKingaku")),
                     filled ? amountOf(n).formatThousands() : QString());
            QCOMPARE(line.text(QStringLiteral("qrdKaiNM")),
                     filled ? QStringLiteral("買主") : QString());
            // Only the 30th line's rule is drawn with pen width 7; every other line uses 5.
            QCOMPARE(line.penWidth(QStringLiteral("qrsLine")), n == 30 ? 7 : 5);
        }
    }
}

void TestSlipReport::longSlipContinuesOnTheNextPage_data()
{
    QTest::addColumn<int>("lines");

    QTest::newRow("30 lines: one page") << 30;
    QTest::newRow("31 lines: two pages") << 31;
    QTest::newRow("61 lines: three pages") << 61;
}

void TestSlipReport::longSlipContinuesOnTheNextPage()
{
    QFETCH(int, lines);

    addSlip(m_env->tables.cdsMainKeisan, QStringLiteral("青木"), QStringLiteral("2024/05/10"),
            QStringLiteral("000001"), lines);
    addRow(QStringLiteral("青木"), QStringLiteral("2024/05/10"), QStringLiteral("000001"));
    expectPreview();
    TfrmGTN1510PR1 form(m_env->context());

    QVERIFY(form.PrintExecute(rows()));

    const ReportDocument& doc = form.document();
    // Ceiling of lines / 30: 30 gives 1 page, 31 gives 2 and 61 gives 3.
    const int pages = (lines + 29) / 30;
    QCOMPARE(doc.pageCount(), pages);
    QStringList numbers;
    for (int n = 1; n <= pages * 30; ++n) numbers << QString::number(n);
    // Numbers run on across pages instead of restarting, so two pages hold 1 to 60.
    QCOMPARE(texts(doc, QStringLiteral("qrdGyono")), numbers);
    for (int p = 0; p < pages; ++p) {
        const auto& page = doc.pages.at(p);
        // The same slip on every page: its header stays.
        QCOMPARE(page.header->text(QStringLiteral("qrdDenpyoNo")), QStringLiteral("000001"));
        Currency pageSum;
        for (int n = p * 30 + 1; n <= qMin(lines, p * 30 + 30); ++n)
            pageSum = *pageSum.checkedAdd(amountOf(n));
        QCOMPARE(page.footer->text(QStringLiteral("qrlSyokei")), pageSum.formatThousands());
    }
    const auto& last = doc.pages.last();
    const int onLastPage = lines - (pages - 1) * 30;
    QCOMPARE(last.lines.at(onLastPage - 1).text(QStringLiteral("qrdSyohinNM")),
             QStringLiteral("品%1").arg(lines));
    // The line after the last filled one is checked only when the last page has room left.
    if (onLastPage < 30)
        QVERIFY(last.lines.at(onLastPage).text(QStringLiteral("qrdKingaku")).isEmpty());
}

void TestSlipReport::nothingFound_data()
{
    QTest::addColumn<QString>("slip");

    QTest::newRow("no rows") << QString();
    QTest::newRow("no such slip") << QStringLiteral("000099");
    // The slip query takes its conditions as given, untrimmed.
    QTest::newRow("slip number with a trailing blank") << QStringLiteral("00001 ");
}

void TestSlipReport::nothingFound()
{
    QFETCH(QString, slip);

    addSlip(m_env->tables.cdsMainKeisan, QStringLiteral("青木"), QStringLiteral("2024/05/10"),
            QStringLiteral("00001"), 2);
    // The "no rows" case adds no request row at all.
    if (!slip.isEmpty()) addRow(QStringLiteral("青木"), QStringLiteral("2024/05/10"), slip);
    TfrmGTN1510PR1 form(m_env->context());

    QVERIFY(!form.PrintExecute(rows()));

    ClientTable& errors = m_env->errorModule.cdsError;
    // Exactly one error row, and no message is shown to the user.
    QCOMPARE(krb::test::columnValues(errors, schema::errors::ErrorCD),
             QStringList{QStringLiteral("伝票")});
    QCOMPARE(krb::test::columnValues(errors, schema::errors::ErrorMsg),
             QStringList{QStringLiteral("該当印刷物")});
    QVERIFY(m_env->messages.shown().isEmpty());
}

void TestSlipReport::failedRequest_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("errorCodes");

    // A failed request leaves the service's own code E00003 ahead of the 伝票 row; a lost connection
    // leaves only the 伝票 row.
    QTest::newRow("request failed") << int(krb::service::kErrors)
                                    << QStringList{QStringLiteral("E00003"), QStringLiteral("伝票")};
    QTest::newRow("connection lost") << int(krb::service::kConnectionLost)
                                     << QStringList{QStringLiteral("伝票")};
}

void TestSlipReport::failedRequest()
{
    QFETCH(int, result);
    QFETCH(QStringList, errorCodes);

    addSlip(m_env->tables.cdsMainKeisan, QStringLiteral("青木"), QStringLiteral("2024/05/10"),
            QStringLiteral("000001"), 2);
    addRow(QStringLiteral("青木"), QStringLiteral("2024/05/10"), QStringLiteral("000001"));
    // The second identical row gives the form a second request to make, so the call count below
    // shows that it stops after the first.
    addRow(QStringLiteral("青木"), QStringLiteral("2024/05/10"), QStringLiteral("000001"));
    m_env->service.force(krb::requests::GetDempyoMeisai, result);
    QStringList shownRows;
    if (result == krb::service::kConnectionLost)
        m_env->messages.expect(ScriptedMessages::Kind::Error, QStringLiteral("セッションが切断"));
    else
        m_env->expectErrorDialog(&shownRows);
    TfrmGTN1510PR1 form(m_env->context());

    QVERIFY(!form.PrintExecute(rows()));

    if (result == krb::service::kErrors)
        QCOMPARE(shownRows.first(), QStringLiteral("E00003|抽出に失敗しました。"));
    QCOMPARE(krb::test::columnValues(m_env->errorModule.cdsError, schema::errors::ErrorCD),
             errorCodes);
    // The first failure ends the run.
    QCOMPARE(m_env->service.calls(krb::requests::GetDempyoMeisai), 1);
}

void TestSlipReport::printModeWritesThePdfPrinterFile()
{
    if (!krb::test::havePdfToText()) QSKIP("poppler-utils are not installed");
    const QString settingsPath = m_dir.filePath(QStringLiteral("SYSTEM/__PDF.INI"));
    const QString target = m_dir.filePath(QStringLiteral("売上伝票.pdf"));
    krb::ProfileFile settings;
    settings.setValue(PdfPrinterSettings::sectionName(), QStringLiteral("PDFFileName"), target);
    settings.setValue(PdfPrinterSettings::sectionName(), QStringLiteral("bExecViewer"),
                      QStringLiteral("0"));
    // The settings folder must exist before save can write the file.
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("SYSTEM"))));
    QVERIFY(settings.save(settingsPath));
    addSlip(m_env->tables.cdsMainKeisan, QStringLiteral("青木"), QStringLiteral("2024/05/10"),
            QStringLiteral("000001"), 31);
    addRow(QStringLiteral("青木"), QStringLiteral("2024/05/10"), QStringLiteral("000001"));
    // "1" selects printing instead of the preview, so no dialog is scripted.
    m_env->app.PrnMode = QStringLiteral("1");
    TfrmGTN1510PR1 form(m_env->context());
    // With an empty printer list, index 0 reaches the PDF printer.
    form.output().setPrinters(PrinterList());
    form.output().setPdfPrinterSettings(PdfPrinterSettings(settingsPath));
    form.setPrinterIndex(0);

    QVERIFY(form.PrintExecute(rows()));

    QCOMPARE(form.writtenFile(), QFileInfo(target).absoluteFilePath());
    const QString text = krb::test::pdfText(target);
    // 31 lines give two pages, each ended by a form feed.
    QCOMPARE(text.count(u'\f'), 2);
    QVERIFY(QString(text).remove(u' ').contains(QStringLiteral("売上伝票")));
    Currency total;
    // The grand total of all 31 lines is 1000 × (1 + … + 31) = 496,000, which must appear in the
    // text.
    for (int n = 1; n <= 31; ++n) total = *total.checkedAdd(amountOf(n));
    QVERIFY2(text.contains(total.formatThousands()), qPrintable(text));
    QVERIFY(text.section(u'\f', 1, 1).contains(QStringLiteral("品31")));
}

void TestSlipReport::printerNotInstalledFails()
{
    addSlip(m_env->tables.cdsMainKeisan, QStringLiteral("青木"), QStringLiteral("2024/05/10"),
            QStringLiteral("000001"), 1);
    addRow(QStringLiteral("青木"), QStringLiteral("2024/05/10"), QStringLiteral("000001"));
    m_env->app.PrnMode = QStringLiteral("1");
    TfrmGTN1510PR1 form(m_env->context());
    // Index -1 names no printer, so printing fails after the slip has been read.
    form.setPrinterIndex(-1);

    QVERIFY(!form.PrintExecute(rows()));

    ClientTable& errors = m_env->errorModule.cdsError;
    // Positions the table on its first row before the fields are read.
    errors.First();
    QCOMPARE(errors.FieldByName(schema::errors::ErrorCD).AsString(), QStringLiteral("計算書"));
    QCOMPARE(errors.FieldByName(schema::errors::ErrorMsg).AsString(),
             QStringLiteral("出力処理失敗"));
}

QTEST_MAIN(TestSlipReport)
#include "tst_slip_report.moc"
