/*
 * Exercises the statement printed for one member (TfrmGTN1120PR1) and for a list of members
 * (TfrmGTN1520PR1) against a fake data service. Each test appends statement lines to the
 * environment's cdsMainKeisan table through sale or sales, builds a one-row condition table and
 * calls PrintExecute. It then reads the resulting ReportDocument by page, band and item name.
 * Preview dialogs, error dialogs and session messages are scripted on m_env->messages before the
 * run and checked afterwards with verifyMessages. Failures are read back from the error module's
 * cdsError table, and init builds a fresh ScreenTestEnv for each test so tables and requests do
 * not carry over.
 */
#include "data/schema.h"
#include "data/table_layouts.h"
#include "pdf_text.h"
#include "platform/pdf_printer_settings.h"
#include "reports/report_output.h"
#include "reports/statement_report.h"
#include "reports/statement_report_variant.h"
#include "screen_test_env.h"
#include "statement_lines.h"
#include "test_support.h"

#include <QDir>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace schema = krb::schema;
using Service = krb::test::FakeDataService;
using krb::ClientTable;
using krb::PrintedBand;
using krb::ReportDocument;
using krb::TfrmGTN1120PR1;
using krb::TfrmGTN1520PR1;
using krb::test::StatementLine;
using krb::test::verifyMessages;
using Kind = krb::test::ScriptedMessages::Kind;

namespace {

// Organizer written into every line by sale and into each condition table; the header item qrd主催名
// shows it back.
const QString kOrg = QStringLiteral("あおば交換会");
// Default trade date for sale and default start and end of run, so lines and conditions agree
// unless a test passes other dates.
const QString kDay = QStringLiteral("2024/05/10");
// Member short names; sale builds the long name by appending 株式会社 and takes the code from codeOf.
const QString kYamada = QStringLiteral("山田商店");
const QString kSuzuki = QStringLiteral("鈴木");
const QString kSato = QStringLiteral("佐藤");

// Member code written into each line; any name other than 山田商店 and 鈴木 falls through to 00000003,
// so the extra names used in pdfGivesNamesBackAsWritten share 佐藤's code.
QString codeOf(const QString& member)
{
    if (member == kYamada) return QStringLiteral("00000001");
    if (member == kSuzuki) return QStringLiteral("00000002");
    return QStringLiteral("00000003");
}

// A one-row condition table.
void setCondition(ClientTable& table, const QStringList& fields, const QStringList& values)
{
    // Every field is declared as 50-character text, so dates go in as strings such as 2024/05/10,
    // and the single values list becomes the table's one row.
    krb::FieldDefs defs;
    for (const QString& f : fields) defs << krb::FieldDef::text(f, 50);
    table.SetDeclaredFields(defs);
    krb::test::fillTable(table, {values});
}

// Reads one item of a page's header band; page is zero-based, as in doc.pages.at.
QString headerText(const ReportDocument& doc, int page, const QString& item)
{
    return doc.pages.at(page).header->text(item);
}

const PrintedBand& line(const ReportDocument& doc, int number)
{
    return doc.pages.at((number - 1) / 30).lines.at((number - 1) % 30);
}

// The line's texts: number, left half (product, price, buyer), right half (seller,
// product, price).
QStringList lineTexts(const ReportDocument& doc, int number)
{
    // The order of the item names fixes the order of the list that the tests compare.
    QStringList texts;
    for (const char* item : {"qrdGyono", "qrd商品名1", "qrd金額1", "qrd買主略称", "qrd売主略称",
                             "qrd商品名2", "qrd金額2"})
        texts << line(doc, number).text(QString::fromUtf8(item));
    return texts;
}

}  // namespace

// Each private slot is one Qt Test case, and a slot named X_data supplies the rows that X fetches.
class TestStatementReport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pagination_data();
    void pagination();
    void sidesRunOutSeparately();
    void wholeYenAmounts_data();
    void wholeYenAmounts();
    void pageSubtotalsAndRules();
    void headerRow();
    void memberWhoOnlyBought();
    void summingBeyondTheCurrencyFails_data();
    void summingBeyondTheCurrencyFails();
    void emptyResultPrintsOnePage();
    void fetchFailureStillPrints_data();
    void fetchFailureStillPrints();
    void printsAtPrinterIndex();
    void outputFailureIsReported();
    void severalMembersEachFromNewPage();
    void variantWithoutLinesRaisesNoError();
    void pdfHoldsTitleAndTotals();
    void pdfGivesNamesBackAsWritten_data();
    void pdfGivesNamesBackAsWritten();

private:
    // Appends one statement line from seller to buyer; commission defaults to empty and date to
    // kDay.
    void sale(const QString& seller, const QString& buyer, const QString& product,
              const QString& amount, const QString& commission = {},
              const QString& date = kDay);
    // Appends count lines named 品1 to 品count with amounts 100, 200, up to count × 100.
    void sales(const QString& seller, const QString& buyer, int count);
    // Runs the statement of member on kDay in preview mode; the preview's page count.
    int run(TfrmGTN1120PR1& report, const QString& member, const QString& start = kDay,
            const QString& end = kDay);
    // Scripts acceptance of the 計算書 preview dialog and, when pages is given, stores the preview's
    // page count there.
    void expectPreview(int* pages = nullptr);
    // Writes the statement of member into a PDF file; the file's text, "" when the report
    // failed or wrote another file.
    QString statementPdfText(const QString& member);

    // Rebuilt in init and dropped in cleanup, so each test works on its own environment.
    std::unique_ptr<krb::test::ScreenTestEnv> m_env;
    // Count of lines written by sale in the current test; it feeds their line numbers and is reset
    // in init.
    int m_lines = 0;
};

void TestStatementReport::init()
{
    m_env = std::make_unique<krb::test::ScreenTestEnv>();
    m_lines = 0;
}

void TestStatementReport::cleanup()
{
    m_env.reset();
}

void TestStatementReport::sale(const QString& seller, const QString& buyer,
                               const QString& product, const QString& amount,
                               const QString& commission, const QString& date)
{
    // Distinct line numbers keep the lines of one slip in the order they were written.
    const QString lineNo = QString::number(100 + ++m_lines);
    // All lines share slip 000001 and staff 0001 山田太郎, which the header shows as 担当者名; quantity is
    // 1 and the amount fills two fields of the line.
    StatementLine l{kOrg, date, QStringLiteral("000001"), lineNo,
                    codeOf(seller), seller + QStringLiteral("株式会社"), seller,
                    codeOf(buyer), buyer + QStringLiteral("株式会社"), buyer,
                    product, QStringLiteral("1"), amount, amount, commission,
                    QStringLiteral("0001"), QStringLiteral("山田太郎")};
    krb::test::appendStatementLine(m_env->tables.cdsMainKeisan, l);
}

void TestStatementReport::sales(const QString& seller, const QString& buyer, int count)
{
    for (int n = 1; n <= count; ++n)
        sale(seller, buyer, QStringLiteral("品%1").arg(n), QString::number(n * 100));
}

void TestStatementReport::expectPreview(int* pages)
{
    // Accepting the dialog lets PrintExecute continue past the preview; the handler is registered
    // under the name 計算書.
    m_env->messages.onDialog(
        [pages](QDialog& dialog) {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(&dialog);
            auto* widget = preview ? preview->findChild<QPrintPreviewWidget*>() : nullptr;
            // updatePreview renders the pages first so that pageCount counts the rendered
            // document.
            if (widget && pages) {
                widget->updatePreview();
                *pages = widget->pageCount();
            }
            return int(QDialog::Accepted);
        },
        QStringLiteral("計算書"));
}

int TestStatementReport::run(TfrmGTN1120PR1& report, const QString& member,
                             const QString& start, const QString& end)
{
    ClientTable condition;
    // The condition row carries organizer, start date, end date and member short name, in that
    // field order.
    setCondition(condition,
                 {schema::keisan::ShusaiNM, schema::queryConditions::KaishiHizuke,
                  schema::queryConditions::SyuryoHizuke, schema::queryConditions::Ryakusyo},
                 {kOrg, start, end, member});
    // Stays -1 if no preview reaches the handler, so a run that skips the preview fails the
    // page-count comparison.
    int pages = -1;
    expectPreview(&pages);
    // Fixes the creation date in the header; headerRow expects 作成日：2024年05月01日 from it.
    report.setToday(QDate(2024, 5, 1));
    const bool ok = report.PrintExecute(condition);
    if (!ok) qWarning("PrintExecute failed");
    return ok ? pages : -1;
}

QString TestStatementReport::statementPdfText(const QString& member)
{
    QTemporaryDir dir;
    TfrmGTN1120PR1 report(m_env->context());
    const QString path = dir.filePath(QStringLiteral("計算書.pdf"));
    report.setPdfFile(path);
    ClientTable condition;
    setCondition(condition, {schema::keisan::ShusaiNM, schema::queryConditions::Ryakusyo},
                 {kOrg, member});
    if (!report.PrintExecute(condition)) {
        qWarning("PrintExecute failed");
        return {};
    }
    if (report.writtenFile() != QFileInfo(path).absoluteFilePath()) {
        qWarning("the report wrote %s", qPrintable(report.writtenFile()));
        return {};
    }
    // pdfText runs before dir is destroyed at the closing brace, which removes the file.
    return krb::test::pdfText(path);
}

void TestStatementReport::pagination_data()
{
    QTest::addColumn<int>("sold");
    QTest::addColumn<int>("bought");
    QTest::addColumn<int>("lines");

    // lines is the count after padding to whole pages of 30: one line gives 30, 31 give 60, and
    // with 12 sold and 40 bought the longer side decides, 40 rounding up to 60.
    QTest::newRow("one line") << 1 << 0 << 30;
    QTest::newRow("exactly 30") << 30 << 0 << 30;
    QTest::newRow("31 lines") << 31 << 0 << 60;
    QTest::newRow("12 sold, 40 bought") << 12 << 40 << 60;
    // 61 bought lines need a third page, so 61 rounds up to 90.
    QTest::newRow("61 bought") << 0 << 61 << 90;
}

void TestStatementReport::pagination()
{
    QFETCH(int, sold);
    QFETCH(int, bought);
    QFETCH(int, lines);

    sales(kYamada, kSuzuki, sold);
    sales(kSato, kYamada, bought);
    sales(kSato, kSuzuki, 3);  // someone else's lines
    TfrmGTN1120PR1 report(m_env->context());

    // run returns the preview's page count, which must match the document's pages of 30 lines, for
    // example 60 lines give 2 pages.
    QCOMPARE(run(report, kYamada), lines / 30);
    const ReportDocument& doc = report.document();
    QCOMPARE(doc.pageCount(), lines / 30);
    QCOMPARE(doc.lineCount(), lines);
    // Filler lines are numbered too: every printed line, used or not, carries its running number
    // from 1 to lines.
    for (int n = 1; n <= lines; ++n) QCOMPARE(line(doc, n).text("qrdGyono"), QString::number(n));
    verifyMessages(m_env->messages);
}

void TestStatementReport::sidesRunOutSeparately()
{
    sales(kYamada, kSuzuki, 12);
    sales(kSato, kYamada, 40);
    TfrmGTN1120PR1 report(m_env->context());
    run(report, kYamada);
    const ReportDocument& doc = report.document();

    // The left half names the buyer and the right half the seller, that is, the other party of
    // each trade.
    QCOMPARE(lineTexts(doc, 1), QStringList({"1", "品1", "100", kSuzuki, kSato, "品1", "100"}));
    QCOMPARE(lineTexts(doc, 12),
             QStringList({"12", "品12", "1,200", kSuzuki, kSato, "品12", "1,200"}));
    for (int n = 13; n <= 40; ++n) {
        const QString no = QString::number(n);
        // The expected amount is rebuilt with a thousands separator: n = 13 gives 1300, so "1" +
        // "," + "300" = "1,300".
        QCOMPARE(lineTexts(doc, n), QStringList({no, "", "", "", kSato, "品" + no,
                                                 QString::number(n * 100 / 1000) + ","
                                                     + QString::number(n * 100 % 1000)
                                                           .rightJustified(3, u'0')}));
    }
    for (int n = 41; n <= 60; ++n)
        QCOMPARE(lineTexts(doc, n), QStringList({QString::number(n), "", "", "", "", "", ""}));
    verifyMessages(m_env->messages);
}

void TestStatementReport::wholeYenAmounts_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("printed");

    // Amounts are rounded half away from zero to whole yen: 1234.5 gives 1,235, -1234.5 gives
    // -1,235 and 1234.4999 gives 1,234.
    QTest::newRow("half up") << "1234.5" << "1,235";
    QTest::newRow("below half") << "1234.4999" << "1,234";
    QTest::newRow("negative half away from zero") << "-1234.5" << "-1,235";
    QTest::newRow("half a yen") << "0.5" << "1";
    QTest::newRow("zero") << "0" << "0";
}

void TestStatementReport::wholeYenAmounts()
{
    QFETCH(QString, amount);
    QFETCH(QString, printed);

    sale(kYamada, kSuzuki, QStringLiteral("壺"), amount);
    sale(kSuzuki, kYamada, QStringLiteral("皿"), amount);
    TfrmGTN1120PR1 report(m_env->context());
    run(report, kYamada);
    const ReportDocument& doc = report.document();

    QCOMPARE(line(doc, 1).text("qrd金額1"), printed);
    QCOMPARE(line(doc, 1).text("qrd金額2"), printed);
    // The subtotals add the whole-yen amounts the lines show.
    QCOMPARE(doc.pages.at(0).footer->text("qrlUriSyokei"), printed);
    QCOMPARE(doc.pages.at(0).footer->text("qrlKaiSyokei"), printed);
    verifyMessages(m_env->messages);
}

void TestStatementReport::pageSubtotalsAndRules()
{
    sales(kYamada, kSuzuki, 31);                                            // 100 .. 3,100
    // One purchase of 1,234,567,890 lands on page 1 and checks separators on a ten-digit subtotal;
    // page 2 has no purchase, so its purchase subtotal prints 0.
    sale(kSato, kYamada, QStringLiteral("大皿"), QStringLiteral("1234567890"));
    TfrmGTN1120PR1 report(m_env->context());
    QCOMPARE(run(report, kYamada), 2);
    const ReportDocument& doc = report.document();

    // 100 + 200 + ... + 3,000 on page 1; line 31 alone on page 2.
    QCOMPARE(doc.pages.at(0).footer->text("qrlUriSyokei"), QStringLiteral("46,500"));
    QCOMPARE(doc.pages.at(0).footer->text("qrlKaiSyokei"), QStringLiteral("1,234,567,890"));
    QCOMPARE(doc.pages.at(1).footer->text("qrlUriSyokei"), QStringLiteral("3,100"));
    QCOMPARE(doc.pages.at(1).footer->text("qrlKaiSyokei"), QStringLiteral("0"));
    for (int n = 1; n <= 60; ++n)
        QCOMPARE(line(doc, n).penWidth("qrsLine"), n % 30 == 0 ? 7 : 5);
    verifyMessages(m_env->messages);
}

void TestStatementReport::headerRow()
{
    // Three trades fall in May and one on 2024/06/01; the run asks for all of May, so the June
    // line is left out of every total.
    sale(kYamada, kSuzuki, QStringLiteral("壺"), QStringLiteral("10000"),
         QStringLiteral("500"), QStringLiteral("2024/05/12"));
    sale(kYamada, kSato, QStringLiteral("皿"), QStringLiteral("2500.5"),
         QStringLiteral("125.025"), QStringLiteral("2024/05/10"));
    sale(kSuzuki, kYamada, QStringLiteral("鉢"), QStringLiteral("3000"), {},
         QStringLiteral("2024/05/09"));
    sale(kYamada, kSato, QStringLiteral("他の日"), QStringLiteral("999"), {},
         QStringLiteral("2024/06/01"));
    TfrmGTN1120PR1 report(m_env->context());
    // The header's start and end dates come from the lines found (05/09 and 05/12), not from the
    // 05/01 and 05/31 asked for.
    run(report, kYamada, QStringLiteral("2024/05/01"), QStringLiteral("2024/05/31"));
    const ReportDocument& doc = report.document();

    // Totals traced: sales 10,000 + 2,500.5 = 12,500.5 gives 12,501; commission 500 + 125.025 =
    // 625.025 gives 625; net sales 12,500.5 − 625.025 = 11,875.475 gives 11,875, which the rounded
    // 12,501 − 625 = 11,876 would not; net payment 11,875.475 − 3,000 gives 8,875.
    const QList<QPair<const char*, QString>> expected = {
        {"qrlTitle", QStringLiteral("交換会計算書")},
        {"qrlSakuseibi", QStringLiteral("作成日：2024年05月01日")},
        {"qrd主催名", kOrg},
        {"qrd開始日付", QStringLiteral("2024/05/09")},
        {"qrd終了日付", QStringLiteral("2024/05/12")},
        {"qrd担当者名", QStringLiteral("山田太郎")},
        {"qrd会員名略称", kYamada},
        {"qrd売上合計", QStringLiteral("12,501")},
        {"qrd売上歩金", QStringLiteral("625")},
        {"qrd差引売上額", QStringLiteral("11,875")},
        {"qrd差引支払額", QStringLiteral("8,875")},
        {"qrd買上合計", QStringLiteral("3,000")},
        {"qrl差引支払金額", QStringLiteral("荷主への差引支払金額")},
        {"qrlMinus", QStringLiteral("(マイナスは受け取り)")},
    };
    for (const auto& [item, text] : expected)
        QVERIFY2(headerText(doc, 0, QString::fromUtf8(item)) == text, item);
    verifyMessages(m_env->messages);
}

void TestStatementReport::memberWhoOnlyBought()
{
    // The 壺 trade is between two other members and must not count for 山田.
    sale(kSuzuki, kSato, QStringLiteral("壺"), QStringLiteral("700"));
    sale(kSuzuki, kYamada, QStringLiteral("皿"), QStringLiteral("1500"));
    sale(kSato, kYamada, QStringLiteral("鉢"), QStringLiteral("2000"));
    TfrmGTN1120PR1 report(m_env->context());
    run(report, kYamada);
    const ReportDocument& doc = report.document();

    QCOMPARE(headerText(doc, 0, "qrd会員名略称"), kYamada);
    QCOMPARE(headerText(doc, 0, "qrd売上合計"), QStringLiteral("0"));
    QCOMPARE(headerText(doc, 0, "qrd売上歩金"), QStringLiteral("0"));
    QCOMPARE(headerText(doc, 0, "qrd買上合計"), QStringLiteral("3,500"));
    // Net payment is sales minus commission minus purchases: 0 − 0 − 3,500 = −3,500.
    QCOMPARE(headerText(doc, 0, "qrd差引支払額"), QStringLiteral("-3,500"));
    // The statement table's order: 佐藤's slip before 鈴木's.
    QCOMPARE(lineTexts(doc, 1), QStringList({"1", "", "", "", kSato, "鉢", "2,000"}));
    QCOMPARE(lineTexts(doc, 2), QStringList({"2", "", "", "", kSuzuki, "皿", "1,500"}));
    verifyMessages(m_env->messages);
}

void TestStatementReport::summingBeyondTheCurrencyFails_data()
{
    QTest::addColumn<QString>("second");  // the second sale's amount
    QTest::addColumn<bool>("fails");
    // 900,000,000,000,000 twice gives 1,800,000,000,000,000, past the range. 900,000,000,000,000 +
    // 22,337,203,685,477 gives 922,337,203,685,477, which still prints. Adding .5808 to the second
    // amount goes one past that total.
    QTest::newRow("two amounts beyond the range") << "900000000000000" << true;
    QTest::newRow("the largest whole total") << "22337203685477" << false;
    QTest::newRow("one past the largest total") << "22337203685477.5808" << true;
}

// Totals beyond the currency fail the run with their reason instead of printing a wrapped
// or an empty total.
void TestStatementReport::summingBeyondTheCurrencyFails()
{
    QFETCH(QString, second);
    QFETCH(bool, fails);
    sale(kYamada, kSuzuki, QStringLiteral("壺"), QStringLiteral("900000000000000"));
    sale(kYamada, kSuzuki, QStringLiteral("皿"), second);
    TfrmGTN1120PR1 report(m_env->context());
    ClientTable condition;
    setCondition(condition, {schema::keisan::ShusaiNM, schema::queryConditions::Ryakusyo},
                 {kOrg, kYamada});
    // The preview is scripted only for the row expected to print.
    if (!fails) expectPreview();

    QCOMPARE(report.PrintExecute(condition), !fails);

    krb::ClientTable& errors = m_env->errorModule.cdsError;
    // A failure leaves two error rows: the general 出力処理失敗 first, then the overflow's own message.
    QCOMPARE(krb::test::columnValues(errors, schema::errors::ErrorMsg),
             fails ? QStringList({QStringLiteral("出力処理失敗"), krb::CurrencyOverflow::message()})
                   : QStringList());
    if (!fails)
        QCOMPARE(headerText(report.document(), 0, "qrd売上合計"),
                 QStringLiteral("922,337,203,685,477"));
    verifyMessages(m_env->messages);
}

void TestStatementReport::emptyResultPrintsOnePage()
{
    // Only lines of other members exist, so 山田's query finds nothing.
    sales(kSuzuki, kSato, 3);
    TfrmGTN1120PR1 report(m_env->context());
    // The empty result still gives one page, but with no lines at all (no padding to 30), blank
    // member and total fields, and no error rows.
    QCOMPARE(run(report, kYamada), 1);
    const ReportDocument& doc = report.document();

    QCOMPARE(doc.pageCount(), 1);
    QCOMPARE(doc.lineCount(), 0);
    QCOMPARE(headerText(doc, 0, "qrlTitle"), QStringLiteral("交換会計算書"));
    QCOMPARE(headerText(doc, 0, "qrd会員名略称"), QString());
    QCOMPARE(headerText(doc, 0, "qrd売上合計"), QString());
    QVERIFY(m_env->errorModule.cdsError.IsEmpty());
    verifyMessages(m_env->messages);
}

void TestStatementReport::fetchFailureStillPrints_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("serverRows");
    QTest::addColumn<QString>("shown");

    // result is the return forced on the request: -9 with or without the server's own error rows,
    // -999 for a lost session, -1 for nothing found; shown holds code|message as expected on
    // screen, or nothing.
    QTest::newRow("error rows") << -9 << true << "ORA01017|ログオンが拒否されました。";
    QTest::newRow("no rows of its own") << -9 << false << "E00003|抽出に失敗しました。";
    QTest::newRow("connection lost") << -999 << false << "";
    QTest::newRow("nothing found") << -1 << false << "";
}

void TestStatementReport::fetchFailureStillPrints()
{
    QFETCH(int, result);
    QFETCH(bool, serverRows);
    QFETCH(QString, shown);

    // Three matching lines exist, so an empty document comes from the forced result and not from
    // the data.
    sales(kYamada, kSuzuki, 3);
    m_env->service.force(krb::requests::GetKeisanSyoMeisai, result);
    if (serverRows)
        m_env->service.setError(
            QStringLiteral("ORA01017"), QStringLiteral("ログオンが拒否されました。"));
    QStringList rows;
    // The scripted reaction differs by case: a lost session expects an error message, server rows
    // open a dialog whose lblMsg label is read, a failure without rows goes through the error
    // dialog, and nothing found scripts nothing.
    if (result == -999) {
        m_env->messages.expect(Kind::Error,
                               QStringLiteral("サーバーとのセッションが切断されました。"));
    } else if (serverRows) {
        m_env->messages.onDialog([&rows](QDialog& dialog) {
            rows << dialog.findChild<QLabel*>(QStringLiteral("lblMsg"))->text();
            return int(QDialog::Accepted);
        });
    } else if (!shown.isEmpty()) {
        m_env->expectErrorDialog(&rows);
    }
    TfrmGTN1120PR1 report(m_env->context());

    // Every case still previews one empty page, and the request is sent once.
    QCOMPARE(run(report, kYamada), 1);
    QCOMPARE(m_env->service.requests,
             QStringList({Service::name(krb::requests::GetKeisanSyoMeisai)}));
    QCOMPARE(report.document().lineCount(), 0);
    // With server rows the dialog shows only the part after the first '|', here ログオンが拒否されました。; the
    // error dialog shows code and message together.
    if (serverRows) QCOMPARE(rows, QStringList({shown.section(u'|', 1)}));
    else if (!shown.isEmpty()) QCOMPARE(rows, QStringList({shown}));
    verifyMessages(m_env->messages);
}

void TestStatementReport::printsAtPrinterIndex()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    sales(kYamada, kSuzuki, 3);
    // PrnMode "1" sends the statement to the printer chosen by setPrinterIndex instead of
    // previewing.
    m_env->app.PrnMode = QStringLiteral("1");
    TfrmGTN1120PR1 report(m_env->context());
    report.output().setPrinters(krb::PrinterList({QStringLiteral("経理 LBP-1")}));
    // The settings path points into a folder that does not exist, and the bin folder is the
    // temporary directory, where the written file is expected.
    report.output().setPdfPrinterSettings(
        krb::PdfPrinterSettings(dir.filePath(QStringLiteral("no-settings/__PDF.INI"))));
    report.output().setBinFolder(dir.path());
    report.setPrinterIndex(1);  // the PDF printer after the one system printer
    ClientTable condition;
    setCondition(condition, {schema::keisan::ShusaiNM, schema::queryConditions::Ryakusyo},
                 {kOrg, kYamada});

    QVERIFY(report.PrintExecute(condition));

    QVERIFY(!report.writtenFile().isEmpty());
    QCOMPARE(QFileInfo(report.writtenFile()).absolutePath(), QDir(dir.path()).absolutePath());
    // Three lines still fill one padded page of 30.
    QCOMPARE(report.document().lineCount(), 30);
    verifyMessages(m_env->messages);  // printing opens no preview
}

void TestStatementReport::outputFailureIsReported()
{
    sales(kYamada, kSuzuki, 3);
    m_env->app.PrnMode = QStringLiteral("1");
    TfrmGTN1120PR1 report(m_env->context());
    report.output().setPrinters(krb::PrinterList({QStringLiteral("経理 LBP-1")}));
    report.setPrinterIndex(-1);  // the chosen printer is no longer installed
    ClientTable condition;
    setCondition(condition, {schema::keisan::ShusaiNM, schema::queryConditions::Ryakusyo},
                 {kOrg, kYamada});

    QVERIFY(!report.PrintExecute(condition));

    krb::ClientTable& errors = m_env->errorModule.cdsError;
    // Both error rows carry the report's code 計算書: the general failure first, then the printer's
    // reason.
    QCOMPARE(krb::test::columnValues(errors, schema::errors::ErrorCD),
             QStringList({QStringLiteral("計算書"), QStringLiteral("計算書")}));
    QCOMPARE(krb::test::columnValues(errors, schema::errors::ErrorMsg),
             QStringList({QStringLiteral("出力処理失敗"),
                          QStringLiteral("指定されたプリンターはインストールされていません。")}));
    verifyMessages(m_env->messages);
}

void TestStatementReport::severalMembersEachFromNewPage()
{
    // 山田 sells 30 lines and buys 1; 鈴木 sells 1 on 05/11 and buys 31; one more 鈴木 sale falls in
    // June, outside the May condition.
    sales(kYamada, kSato, 30);
    sale(kSato, kYamada, QStringLiteral("壺"), QStringLiteral("5000"));
    sale(kSuzuki, kSato, QStringLiteral("鉢"), QStringLiteral("800"), {},
         QStringLiteral("2024/05/11"));
    for (int n = 1; n <= 31; ++n)
        sale(kSato, kSuzuki, QStringLiteral("皿%1").arg(n), QStringLiteral("10"));
    sale(kSuzuki, kSato, QStringLiteral("期間外"), QStringLiteral("1"), {},
         QStringLiteral("2024/06/01"));

    ClientTable condition;
    setCondition(condition,
                 {schema::queryConditions::KaishiHizuke, schema::queryConditions::SyuryoHizuke},
                 {QStringLiteral("2024/05/01"), QStringLiteral("2024/05/31")});
    // Member list rows: 無縁 has no code and no trades but is still queried.
    ClientTable members(QStringLiteral("cdsList"), krb::layouts::slipMemberList().fields);
    krb::test::fillTable(members, {{kOrg, kDay, {}, kYamada, codeOf(kYamada), {}},
                                   {kOrg, kDay, {}, QStringLiteral("無縁"), {}, {}},
                                   {kOrg, kDay, {}, kSuzuki, codeOf(kSuzuki), {}},
                                   {kOrg, kDay, {}, kSato, codeOf(kSato), {}}});
    // The cursor is put on the first row so the check at the end can see that it is restored.
    members.First();
    expectPreview();
    TfrmGTN1520PR1 report(m_env->context());
    QVERIFY(report.PrintExecute(condition, members));
    const ReportDocument& doc = report.document();

    // One request goes out per member row, 無縁 included.
    QCOMPARE(m_env->service.requests.size(), 4);
    // Pages: 山田 1 (30 lines), 無縁 none, 鈴木 2 (31 purchases), 佐藤 2 (32 sales: the 壺 and 31 皿). That
    // makes 5 pages and 150 lines.
    QCOMPARE(doc.pageCount(), 5);
    QCOMPARE(doc.lineCount(), 150);
    QCOMPARE(headerText(doc, 0, "qrd会員名略称"), kYamada);
    // 46,500 = 100 + 200 + … + 3,000, and 5,000 is the 壺 bought from 佐藤.
    QCOMPARE(headerText(doc, 0, "qrd売上合計"), QStringLiteral("46,500"));
    QCOMPARE(headerText(doc, 0, "qrd買上合計"), QStringLiteral("5,000"));
    for (int page : {1, 2}) {
        QCOMPARE(headerText(doc, page, "qrd会員名略称"), kSuzuki);
        QCOMPARE(headerText(doc, page, "qrd売上合計"), QStringLiteral("800"));
        // 310 = 31 × 10; the June sale is outside the period, so the dates span 05/10 to 05/11.
        QCOMPARE(headerText(doc, page, "qrd買上合計"), QStringLiteral("310"));
        QCOMPARE(headerText(doc, page, "qrd開始日付"), QStringLiteral("2024/05/10"));
        QCOMPARE(headerText(doc, page, "qrd終了日付"), QStringLiteral("2024/05/11"));
    }
    QCOMPARE(lineTexts(doc, 31), QStringList({"1", "鉢", "800", kSato, kSato, "皿1", "10"}));
    QCOMPARE(lineTexts(doc, 61), QStringList({"31", "", "", "", kSato, "皿31", "10"}));
    // Purchase subtotals per page: 30 × 10 = 300 on 鈴木's first page, and the 31st 皿 alone on the
    // second.
    QCOMPARE(doc.pages.at(1).footer->text("qrlKaiSyokei"), QStringLiteral("300"));
    QCOMPARE(doc.pages.at(2).footer->text("qrlKaiSyokei"), QStringLiteral("10"));
    // 佐藤 sold the 壺 and the 31 皿 and bought 山田's 30 lines and the 鉢.
    for (int page : {3, 4}) {
        QCOMPARE(headerText(doc, page, "qrd会員名略称"), kSato);
        // 5,310 = 5,000 + 31 × 10, and 47,300 = 46,500 + 800.
        QCOMPARE(headerText(doc, page, "qrd売上合計"), QStringLiteral("5,310"));
        QCOMPARE(headerText(doc, page, "qrd買上合計"), QStringLiteral("47,300"));
    }
    // 佐藤's numbering also restarts at 1, on page 3.
    QCOMPARE(line(doc, 91).text("qrdGyono"), QStringLiteral("1"));
    QCOMPARE(members.RecNo(), 1);  // the caller's row is kept
    verifyMessages(m_env->messages);
}

void TestStatementReport::variantWithoutLinesRaisesNoError()
{
    // The only member has no lines, so the variant prints a single empty page without error rows,
    // whereas in the several-member case such a member adds no page.
    sales(kSuzuki, kSato, 3);
    ClientTable condition;
    setCondition(condition,
                 {schema::queryConditions::KaishiHizuke, schema::queryConditions::SyuryoHizuke},
                 {kDay, kDay});
    ClientTable members(QStringLiteral("cdsList"), krb::layouts::slipMemberList().fields);
    krb::test::fillTable(members, {{kOrg, kDay, {}, kYamada, {}, {}}});
    expectPreview();
    TfrmGTN1520PR1 report(m_env->context());

    QVERIFY(report.PrintExecute(condition, members));

    QCOMPARE(report.document().pageCount(), 1);
    QCOMPARE(report.document().lineCount(), 0);
    QVERIFY(m_env->errorModule.cdsError.IsEmpty());
    verifyMessages(m_env->messages);
}

void TestStatementReport::pdfHoldsTitleAndTotals()
{
    // Skips when the pdftotext tool cannot be run.
    if (!krb::test::havePdfToText()) QSKIP("poppler-utils are not installed");
    // 31 sales make two pages. 1,234.5 prints 1,235, and sales total 1,234.5 + 46,500 = 47,734.5,
    // which prints 47,735. Purchases are 98,765, so the net is 47,734.5 − 98,765 = −51,030.5,
    // which prints −51,031.
    sale(kYamada, kSuzuki, QStringLiteral("山形の壺"), QStringLiteral("1234.5"));
    sales(kYamada, kSato, 30);
    sale(kSato, kYamada, QStringLiteral("髙島の茶碗"), QStringLiteral("98765"));

    const QString text = statementPdfText(kYamada);

    // pdftotext ends each page with a form feed, so two pages give two.
    QCOMPARE(text.count(u'\f'), 2);
    for (const QString& word :
         {QStringLiteral("交換会計算書"), kOrg, kYamada, QStringLiteral("山形の壺"),
          QStringLiteral("髙島の茶碗"), QStringLiteral("1,235"), QStringLiteral("47,735"),
          QStringLiteral("98,765"), QStringLiteral("-51,031")})
        QVERIFY2(text.contains(word), qPrintable(word));
    verifyMessages(m_env->messages);  // a PDF file opens no preview
}

void TestStatementReport::pdfGivesNamesBackAsWritten_data()
{
    QTest::addColumn<QString>("name");
    // Kanji that share their glyph with a radical in some Japanese faces: radicals of the
    // CJK Radicals Supplement (青 ⻘, 長 ⻑, 斉 ⻫, 西 ⻄, 黄 ⻩, 亀 ⻲, 竜 ⻯, 麦 ⻨), which
    // normalisation does not fold back, and Kangxi radicals (山 ⼭, 日 ⽇, 高 ⾼, 大 ⼤,
    // 金 ⾦, 木 ⽊, 門 ⾨, 谷 ⾕); 髙 (an extension of CP932) and 邊 are the rarer variants.
    for (const char* name : {"青木", "長谷川", "斉藤", "髙橋", "渡邊", "大西", "黄田", "亀井",
                             "竜崎", "麦倉", "山本", "日高", "金田", "門脇"})
        QTest::newRow(name) << QString::fromUtf8(name);
}

void TestStatementReport::pdfGivesNamesBackAsWritten()
{
    QFETCH(QString, name);
    if (!krb::test::havePdfToText()) QSKIP("poppler-utils are not installed");
    // The member's own name appears in the header, and 佐藤 appears as buyer on the left half of the
    // line.
    sale(name, kSato, QStringLiteral("壺"), QStringLiteral("1000"));

    const QString text = statementPdfText(name);

    QVERIFY2(text.contains(name), qPrintable(text));
    QVERIFY2(text.contains(kSato), qPrintable(text));
    verifyMessages(m_env->messages);
}

QTEST_MAIN(TestStatementReport)
#include "tst_statement_report.moc"
