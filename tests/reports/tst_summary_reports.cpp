/*
 * Tests the daily (TfrmGTN1530PR1) and period (TfrmGTN1540PR1) summary reports, which take a
 * colon-separated request string and print member lines of sales, purchases and commission under a
 * totals header. init makes a temporary folder holding BIN for output, SYSTEM for the PDF
 * printer's settings and ENV for KRB.INI, then fills cdsMainKeisan with five sales across two
 * organizers. Tests write KRB.INI and the settings file as needed and run PrintExecute. They then
 * inspect the ReportDocument, the files in BIN, the settings as read back and the cdsError rows.
 * cleanup verifies the scripted messages after every test.
 */
#include "data/schema.h"
#include "pdf_text.h"
#include "platform/pdf_printer_settings.h"
#include "platform/printer_list.h"
#include "platform/profile_file.h"
#include "reports/daily_summary_report.h"
#include "reports/period_summary_report.h"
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
using krb::PdfPrinterSettings;
using krb::PrinterList;
using krb::ReportDocument;
using krb::SummaryReportForm;
using krb::test::ScreenTestEnv;
using krb::test::ScriptedMessages;

namespace {

const QString kYamada = QStringLiteral("山田交換会");
const QString kKawaguchi = QStringLiteral("川口交換会");
// The PDF printer's name, used as the printer field of a request.
const QString kPdf = PrinterList::pdfPrinterName();
// A PDF file name stored in the settings beforehand, to check that a run puts it back.
const QString kOldPdfName = QStringLiteral("C:\\PDF\\前回.pdf");

// Code, full name and short name of a trading member; the report lines show the short name.
struct Member
{
    QString code;
    QString name;
    QString shortName;
};
const Member kAoki{QStringLiteral("00000001"), QStringLiteral("青木商店"), QStringLiteral("青木")};
const Member kSakamoto{QStringLiteral("00000002"), QStringLiteral("坂本文具"),
                       QStringLiteral("坂本")};
const Member kChiba{QStringLiteral("00000003"), QStringLiteral("千葉屋"), QStringLiteral("千葉")};
const Member kOno{QStringLiteral("00000004"), QStringLiteral("大野商会"), QStringLiteral("大野")};

void sale(krb::ClientTable& t, const QString& organizer, const QString& date,
          const QString& slip, const Member& seller, const Member& buyer, int amount)
{
    // Commission is amount / 20 in integer division, for example 10,000 gives 500 and 3,000 gives
    // 150.
    const bool yamada = organizer == kYamada;
    krb::test::appendStatementLine(
        t, {organizer, date, slip, QStringLiteral("101"), seller.code, seller.name,
            seller.shortName, buyer.code, buyer.name, buyer.shortName, QStringLiteral("茶碗"),
            QStringLiteral("1"), QString::number(amount), QString::number(amount),
            QString::number(amount / 20), yamada ? QStringLiteral("01") : QStringLiteral("02"),
            yamada ? QStringLiteral("佐藤") : QStringLiteral("鈴木")});
}

// Two auction days of 山田交換会 and one of 川口交換会.
void addSales(krb::ClientTable& t)
{
    // 山田交換会 on 05/10: 青木 sells 10,000 to 坂本 and 5,000 to 千葉, and 坂本 sells 3,000 to 青木. On 05/12 千葉
    // sells 7,000 to 坂本. For 川口交換会 on 05/11, 大野 sells 2,000 to 青木.
    sale(t, kYamada, QStringLiteral("2024/05/10"), QStringLiteral("000001"), kAoki, kSakamoto,
         10000);
    sale(t, kYamada, QStringLiteral("2024/05/10"), QStringLiteral("000002"), kAoki, kChiba, 5000);
    sale(t, kYamada, QStringLiteral("2024/05/10"), QStringLiteral("000003"), kSakamoto, kAoki,
         3000);
    sale(t, kYamada, QStringLiteral("2024/05/12"), QStringLiteral("000004"), kChiba, kSakamoto,
         7000);
    sale(t, kKawaguchi, QStringLiteral("2024/05/11"), QStringLiteral("000001"), kOno, kAoki, 2000);
}

QString request(const QStringList& fields)
{
    // Each field is followed by a colon, for example {"a", "", "b"} gives "a::b:", so empty fields
    // keep their position.
    return fields.join(u':') + u':';
}

std::unique_ptr<SummaryReportForm> makeForm(const QString& kind, const krb::ScreenContext& c)
{
    // Any kind other than "daily" builds the period form.
    if (kind == QLatin1String("daily")) return std::make_unique<krb::TfrmGTN1530PR1>(c);
    return std::make_unique<krb::TfrmGTN1540PR1>(c);
}

// "name|売り|買い|歩金" of every line that names a member.
QStringList memberLines(const ReportDocument& doc)
{
    QStringList out;
    // Lines with an empty qrdName are the page's filler lines and are left out.
    for (const auto& page : doc.pages)
        for (const auto& line : page.lines)
            if (!line.text(QStringLiteral("qrdName")).isEmpty())
                out << QStringList{line.text(QStringLiteral("qrdName")),
                                   line.text(QStringLiteral("qrdUri")),
                                   line.text(QStringLiteral("qrdKai")),
                                   line.text(QStringLiteral("qrdBukinLine"))}
                           .join(u'|');
    return out;
}

// "売上合計|売上歩金|差引売上額|差引支払額|買上合計" of a page header.
QString headerTotals(const krb::PrintedBand& header)
{
    QStringList out;
    for (const char* item : {"qrdUriage", "qrdBukin", "qrdSagakuUri", "qrdShiharai", "qrdKaiage"})
        out << header.text(QString::fromUtf8(item));
    return out.join(u'|');
}

}  // namespace

// One Qt Test case per private slot; each X_data slot gives rows to X.
class TestSummaryReports : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dailyLinesPerMember_data();
    void dailyLinesPerMember();
    void periodHeaderAndLines_data();
    void periodHeaderAndLines();
    void nothingFound_data();
    void nothingFound();
    void failedRequest_data();
    void failedRequest();
    void totalsBeyondTheCurrency_data();
    void totalsBeyondTheCurrency();
    void previewOpensThroughTheDialogSeam();
    void pdfPrinterWritesTheNamedFiles_data();
    void pdfPrinterWritesTheNamedFiles();
    void pdfPrinterKeepsEarlierFiles();
    void pdfFolderMissing_data();
    void pdfFolderMissing();
    void pdfSettingsNotWritable();
    void printsDirectlyWithoutPdfConditions_data();
    void printsDirectlyWithoutPdfConditions();
    void pdfTextOfEachReport_data();
    void pdfTextOfEachReport();

private:
    // KRB.INI with the given BINDIR line ("BINDIR=..."), or none when line is empty.
    void writeIni(const QString& binLine);
    // The PDF printer's settings file at its default place under the system folder.
    void writeSettings(const QString& pdfFileName, const QString& docInfo,
                       const QString& execViewer);
    QString setting(const QString& key) const;
    // Hidden and system files are listed too, so any file a run leaves in BIN counts.
    QStringList binFiles() const
    {
        return QDir(m_bin).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    // m_bin is the BIN folder inside m_dir; cleanup drops m_env before m_dir.
    std::unique_ptr<ScreenTestEnv> m_env;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_bin;
};

void TestSummaryReports::init()
{
    // Each test gets a new temporary folder, so KRB.INI and the settings file start absent.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_bin = m_dir->filePath(QStringLiteral("BIN"));
    // BIN exists in every test, so pdfFolderMissing fails only for want of a BINDIR line pointing
    // at it.
    QVERIFY(QDir().mkpath(m_bin));
    // The PDF printer's settings live under the system folder.
    qputenv("KARUNEDA_SYSTEM_DIR", m_dir->filePath(QStringLiteral("SYSTEM")).toUtf8());
    // The variable is set before the environment is built; writeSettings then checks that the
    // settings path lies under the temporary folder.
    m_env = std::make_unique<ScreenTestEnv>();
    // KRB.INI goes into an ENV folder that init does not create; writeIni creates it, and tests
    // that skip writeIni run without the file.
    m_env->app.IniPath = m_dir->filePath(QStringLiteral("ENV/KRB.INI"));
    addSales(m_env->tables.cdsMainKeisan);
}

void TestSummaryReports::cleanup()
{
    // Messages are verified here for every test, before the environment that holds them is
    // dropped.
    krb::test::verifyMessages(m_env->messages);
    m_env.reset();
    m_dir.reset();
}

void TestSummaryReports::writeIni(const QString& binLine)
{
    // The ENV folder is created first because init does not make it.
    QVERIFY(QDir().mkpath(QFileInfo(m_env->app.IniPath).absolutePath()));
    QFile file(m_env->app.IniPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Lines end in CR LF; PRMDIR is always written, BINDIR only when given.
    file.write("[DIR]\r\nPRMDIR=C:\\KRB\\PARAM.DAT\r\n");
    if (!binLine.isEmpty()) file.write((binLine + QStringLiteral("\r\n")).toUtf8());
}

void TestSummaryReports::writeSettings(const QString& pdfFileName, const QString& docInfo,
                                       const QString& execViewer)
{
    // All three values go into the one section named by sectionName, the switches as strings such
    // as "0" or "2".
    const QString section = PdfPrinterSettings::sectionName();
    krb::ProfileFile file;
    QVERIFY(file.setValue(section, QStringLiteral("PDFFileName"), pdfFileName));
    QVERIFY(file.setValue(section, QStringLiteral("bDocInfo"), docInfo));
    QVERIFY(file.setValue(section, QStringLiteral("bExecViewer"), execViewer));
    const QString path = PdfPrinterSettings::defaultPath();
    // Fails the test rather than writing a settings file outside the temporary folder.
    QVERIFY(path.startsWith(m_dir->path()));
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QVERIFY(file.save(path));
}

QString TestSummaryReports::setting(const QString& key) const
{
    krb::ProfileFile file;
    // Reads the file again on each call, so the value is what the report left on disk.
    file.load(PdfPrinterSettings::defaultPath());
    return file.value(PdfPrinterSettings::sectionName(), key);
}

void TestSummaryReports::dailyLinesPerMember_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QStringList>("lines");
    // totals reads 売上合計|売上歩金|差引売上額|差引支払額|買上合計. For the whole day 05/10: 坂本 sold 3,000 and bought
    // 10,000 (commission 150), 青木 sold 15,000 and bought 3,000 (750), and 千葉 only bought 5,000.
    // The sums are 18,000 and 900, net sales 17,100, and net payment 17,100 − 18,000 = −900.
    QTest::addColumn<QString>("totals");

    // Sellers in the order first met, then buyers not met yet.
    QTest::newRow("the whole day")
        << QString()
        << QStringList{QStringLiteral("坂本|3,000|10,000|150"),
                       QStringLiteral("青木|15,000|3,000|750"), QStringLiteral("千葉|0|5,000|0")}
        << QStringLiteral("18,000|900|17,100|-900|18,000");
    // With member 千葉 only that line prints, and the header totals are that member's: no sales, so
    // the net payment is −5,000.
    QTest::newRow("a member who only bought")
        << QStringLiteral("千葉") << QStringList{QStringLiteral("千葉|0|5,000|0")}
        << QStringLiteral("0|0|0|-5,000|5,000");
}

void TestSummaryReports::dailyLinesPerMember()
{
    QFETCH(QString, member);
    QFETCH(QStringList, lines);
    QFETCH(QString, totals);

    // Accepts every dialog, including the preview opened by mode "0".
    m_env->messages.onDialog([](QDialog&) { return int(QDialog::Accepted); });
    krb::TfrmGTN1530PR1 form(m_env->context());
    // Fixes the creation date printed as 作成日：2024年06月03日.
    form.setToday(QDate(2024, 6, 3));

    // Request fields: organizer, mode "0", printer, day, member; an empty member gives every
    // member of the day.
    QVERIFY(form.PrintExecute(request({kYamada, QStringLiteral("0"), kPdf,
                                       QStringLiteral("2024/05/10"), member})));

    const ReportDocument& doc = form.document();
    QCOMPARE(doc.pageCount(), 1);
    QCOMPARE(memberLines(doc), lines);
    const auto& page = doc.pages.first();
    const auto& header = *page.header;
    QCOMPARE(header.text(QStringLiteral("qrlTitle")), QStringLiteral("交換会計算書"));
    QCOMPARE(header.text(QStringLiteral("qrlSakuseibi")), QStringLiteral("作成日：2024年06月03日"));
    QCOMPARE(header.text(QStringLiteral("qrdShusai")), kYamada);
    QCOMPARE(header.text(QStringLiteral("qrdKaishi")), QStringLiteral("2024/05/10"));
    QCOMPARE(header.text(QStringLiteral("qrdSyuryo")), QStringLiteral("2024/05/10"));
    QCOMPARE(headerTotals(header), totals);
    // The page is padded to 30 numbered lines, and the last one has the wider rule of 7.
    QCOMPARE(page.lines.size(), 30);
    for (int n = 1; n <= 30; ++n) {
        QCOMPARE(page.lines.at(n - 1).text(QStringLiteral("qrdGyono")), QString::number(n));
        QCOMPARE(page.lines.at(n - 1).penWidth(QStringLiteral("qrsLine")), n == 30 ? 7 : 5);
    }
}

void TestSummaryReports::periodHeaderAndLines_data()
{
    QTest::addColumn<QString>("organizer");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("shownOrganizer");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QStringList>("lines");
    // For the whole year, 山田交換会 adds the 05/12 slip to 05/10: 坂本 buys 10,000 + 7,000 = 17,000 and
    // 千葉 sells 7,000 with 350 commission, so sales reach 25,000.
    QTest::addColumn<QString>("totals");

    // The header's period is the span of the slips found, not the bounds asked for.
    QTest::newRow("one organizer, a whole year")
        << kYamada << QStringLiteral("2024/01/01") << QStringLiteral("2024/12/31") << kYamada
        << QStringLiteral("2024/05/10～2024/05/12")
        << QStringList{QStringLiteral("坂本|3,000|17,000|150"),
                       QStringLiteral("青木|15,000|3,000|750"),
                       QStringLiteral("千葉|7,000|5,000|350")}
        << QStringLiteral("25,000|1,250|23,750|-1,250|25,000");
    // From 05/11 only the 05/12 slip of 山田交換会 remains, 千葉 selling 7,000 to 坂本; the 05/11 slip
    // belongs to 川口交換会.
    QTest::newRow("part of the period")
        << kYamada << QStringLiteral("2024/05/11") << QStringLiteral("2024/05/31") << kYamada
        << QStringLiteral("2024/05/12～2024/05/12")
        << QStringList{QStringLiteral("千葉|7,000|0|350"), QStringLiteral("坂本|0|7,000|0")}
        << QStringLiteral("7,000|350|6,650|-350|7,000");
    // An empty organizer prints 全主催対象 and includes 川口交換会. 青木's purchase there shows as a second 青木
    // line, and the totals grow by 2,000 and 100.
    QTest::newRow("empty organizer: every organizer")
        << QString() << QStringLiteral("2024/05/01") << QStringLiteral("2024/05/31")
        << QStringLiteral("全主催対象") << QStringLiteral("2024/05/10～2024/05/12")
        << QStringList{QStringLiteral("坂本|3,000|17,000|150"),
                       QStringLiteral("青木|15,000|3,000|750"),
                       QStringLiteral("千葉|7,000|5,000|350"), QStringLiteral("大野|2,000|0|100"),
                       QStringLiteral("青木|0|2,000|0")}
        << QStringLiteral("27,000|1,350|25,650|-1,350|27,000");
}

void TestSummaryReports::periodHeaderAndLines()
{
    QFETCH(QString, organizer);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, shownOrganizer);
    QFETCH(QString, period);
    QFETCH(QStringList, lines);
    QFETCH(QString, totals);

    m_env->messages.onDialog([](QDialog&) { return int(QDialog::Accepted); });
    krb::TfrmGTN1540PR1 form(m_env->context());

    // Request fields for the period form: organizer, mode, printer, from, to.
    QVERIFY(form.PrintExecute(request({organizer, QStringLiteral("0"), kPdf, from, to})));

    const ReportDocument& doc = form.document();
    QCOMPARE(doc.pageCount(), 1);
    QCOMPARE(memberLines(doc), lines);
    const auto& header = *doc.pages.first().header;
    QCOMPARE(header.text(QStringLiteral("qrdShusai")), shownOrganizer);
    // Joins the two header dates with ～ to compare them with the row's period.
    QCOMPARE(header.text(QStringLiteral("qrdKaishi")) + QStringLiteral("～")
                 + header.text(QStringLiteral("qrdSyuryo")),
             period);
    QCOMPARE(headerTotals(header), totals);
}

void TestSummaryReports::nothingFound_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("request");

    // Each request finds no matching lines: no slips on 05/11 for 山田交換会, 大野 trades only under
    // 川口交換会, and there are no slips in 2023.
    QTest::newRow("daily: a day without slips")
        << QStringLiteral("daily")
        << request({kYamada, QStringLiteral("0"), kPdf, QStringLiteral("2024/05/11")});
    QTest::newRow("daily: a member without trades that day")
        << QStringLiteral("daily")
        << request({kYamada, QStringLiteral("0"), kPdf, QStringLiteral("2024/05/10"),
                    QStringLiteral("大野")});
    QTest::newRow("period: before the first slip")
        << QStringLiteral("period")
        << request({kYamada, QStringLiteral("0"), kPdf, QStringLiteral("2023/01/01"),
                    QStringLiteral("2023/12/31")});
}

void TestSummaryReports::nothingFound()
{
    QFETCH(QString, kind);
    QFETCH(QString, request);

    const auto form = makeForm(kind, m_env->context());

    // An empty result fails the run quietly: no error rows, no messages and no pages.
    QVERIFY(!form->PrintExecute(request));

    QVERIFY(m_env->errorModule.cdsError.IsEmpty());
    QVERIFY(m_env->messages.shown().isEmpty());
    QCOMPARE(form->document().pageCount(), 0);
}

void TestSummaryReports::failedRequest_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("serviceRows");
    QTest::addColumn<QStringList>("errors");

    // lost is the code|message row left when the session drops, and failed the row for a failed
    // request without the service's own rows.
    const QStringList lost{QStringLiteral("計算書|該当印刷物")};
    const QStringList failed{QStringLiteral("E00003|抽出に失敗しました。")};
    const int lostResult = krb::service::kConnectionLost;
    const int errorResult = krb::service::kErrors;
    QTest::newRow("daily: connection lost") << QStringLiteral("daily") << lostResult << false
                                            << lost;
    QTest::newRow("period: connection lost") << QStringLiteral("period") << lostResult << false
                                             << lost;
    QTest::newRow("daily: request failed") << QStringLiteral("daily") << errorResult << false
                                           << failed;
    QTest::newRow("period: request failed") << QStringLiteral("period") << errorResult << false
                                            << failed;
    QTest::newRow("period: the service's own error rows")
        << QStringLiteral("period") << errorResult << true
        << QStringList{QStringLiteral("E10001|検索できません")};
}

void TestSummaryReports::failedRequest()
{
    QFETCH(QString, kind);
    QFETCH(int, result);
    QFETCH(bool, serviceRows);
    QFETCH(QStringList, errors);

    // setError gives the service its own error row, which appears in cdsError instead of the
    // E00003 row.
    if (serviceRows)
        m_env->service.setError(QStringLiteral("E10001"), QStringLiteral("検索できません"));
    m_env->service.force(kind == QLatin1String("daily") ? krb::requests::GetNichiSyukei
                                                        : krb::requests::GetKikanSyukei,
                         result);
    QStringList shown;
    // A lost session expects an error message with the text セッションが切断; other failures open the
    // error dialog, whose rows are collected into shown.
    if (result == krb::service::kConnectionLost)
        m_env->messages.expect(ScriptedMessages::Kind::Error, QStringLiteral("セッションが切断"));
    else
        m_env->expectErrorDialog(&shown);
    const auto form = makeForm(kind, m_env->context());

    QVERIFY(!form->PrintExecute(request({kYamada, QStringLiteral("0"), kPdf,
                                         QStringLiteral("2024/05/01"),
                                         QStringLiteral("2024/05/31")})));

    // Only the error-dialog case fills shown, and it must list the same code|message rows as
    // cdsError.
    if (result == krb::service::kErrors) QCOMPARE(shown, errors);
    krb::ClientTable& table = m_env->errorModule.cdsError;
    QStringList rows;
    // Walks cdsError from its first row, joining code and message with '|' as the data rows do.
    for (table.First(); !table.Eof(); table.Next())
        rows << table.FieldByName(schema::errors::ErrorCD).AsString() + u'|'
                    + table.FieldByName(schema::errors::ErrorMsg).AsString();
    QCOMPARE(rows, errors);
}

void TestSummaryReports::totalsBeyondTheCurrency_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("request");
    QTest::newRow("daily") << QStringLiteral("daily")
                           << request({kYamada, QStringLiteral("0"), kPdf,
                                       QStringLiteral("2024/05/10")});
    QTest::newRow("period") << QStringLiteral("period")
                            << request({kYamada, QStringLiteral("0"), kPdf,
                                        QStringLiteral("2024/05/01"),
                                        QStringLiteral("2024/05/31")});
}

// Two sales of 600,000,000,000,000 by one member: the service's error row is shown, not a
// wrapped total.
void TestSummaryReports::totalsBeyondTheCurrency()
{
    QFETCH(QString, kind);
    QFETCH(QString, request);
    krb::ClientTable& lines = m_env->tables.cdsMainKeisan;
    // The slips are appended with amount 1, then located by slip number so that Kingaku can be
    // overwritten, because sale takes an int, which cannot hold 600,000,000,000,000.
    for (const char* slip : {"000901", "000902"}) {
        sale(lines, kYamada, QStringLiteral("2024/05/10"), QString::fromLatin1(slip), kAoki,
             kChiba, 1);
        QVERIFY(lines.Locate(schema::keisan::DempyoNo, QString::fromLatin1(slip)));
        lines.Edit();
        lines.FieldByName(schema::keisan::Kingaku).SetAsString(QStringLiteral("600000000000000"));
        // Post stores the edit before the next slip is located.
        lines.Post();
    }
    // A "SYS" row is shown as its message alone.
    QString shown;
    m_env->messages.onDialog(
        [&shown](QDialog& dialog) {
            shown = dialog.findChild<QLabel*>(QStringLiteral("lblMsg"))->text();
            return int(QDialog::Accepted);
        },
        QStringLiteral("メッセージウインドウ"));
    const auto form = makeForm(kind, m_env->context());

    // The two added sales alone sum to 1,200,000,000,000,000, past the range, so the run fails
    // with the SYS00003 row and leaves no pages.
    QVERIFY(!form->PrintExecute(request));

    QCOMPARE(shown, krb::CurrencyOverflow::message());
    QCOMPARE(krb::test::columnValues(m_env->errorModule.cdsError, schema::errors::ErrorCD),
             QStringList{QStringLiteral("SYS00003")});
    QCOMPARE(form->document().pageCount(), 0);
}

void TestSummaryReports::previewOpensThroughTheDialogSeam()
{
    int pages = -1;
    // Counts the preview's pages; updatePreview renders them first.
    m_env->messages.onDialog(
        [&pages](QDialog& dialog) {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(&dialog);
            auto* widget = preview ? preview->findChild<QPrintPreviewWidget*>() : nullptr;
            if (widget) {
                widget->updatePreview();
                pages = widget->pageCount();
            }
            return int(QDialog::Accepted);
        },
        QStringLiteral("計算書"));
    krb::TfrmGTN1540PR1 form(m_env->context());

    // Empty organizer and mode "0": the preview opens and nothing is written to BIN.
    QVERIFY(form.PrintExecute(request({QString(), QStringLiteral("0"), kPdf,
                                       QStringLiteral("2024/05/01"),
                                       QStringLiteral("2024/05/31")})));

    QCOMPARE(pages, 1);
    QVERIFY(binFiles().isEmpty());
}

void TestSummaryReports::pdfPrinterWritesTheNamedFiles_data()
{
    // field6 is a single file name and field9 the switch for the copy named in field 8.
    QTest::addColumn<QString>("field6");
    QTest::addColumn<QString>("field9");
    QTest::addColumn<QStringList>("files");

    const QString original = QStringLiteral("計算書(本)青木.pdf");
    const QString copy = QStringLiteral("計算書(控)青木.pdf");
    QTest::newRow("field 6 names the file")
        << QStringLiteral("日計.pdf") << QStringLiteral("1")
        << QStringList{QStringLiteral("日計.pdf")};
    QTest::newRow("original and copy from fields 7 and 8")
        << QString() << QStringLiteral("1") << QStringList{original, copy};
    QTest::newRow("original only when field 9 is not 1")
        << QString() << QStringLiteral("0") << QStringList{original};
    // The '/' in ../外.pdf becomes '_', so the file is written as .._外.pdf inside BIN.
    QTest::newRow("a name cannot leave the folder")
        << QStringLiteral("../外.pdf") << QStringLiteral("1")
        << QStringList{QStringLiteral(".._外.pdf")};
}

void TestSummaryReports::pdfPrinterWritesTheNamedFiles()
{
    QFETCH(QString, field6);
    QFETCH(QString, field9);
    QFETCH(QStringList, files);

    // BINDIR points at the test's BIN folder, where the named files must appear.
    writeIni(QStringLiteral("BINDIR=") + m_bin);
    // Settings before the run: the old file name, bDocInfo "0" and bExecViewer "2".
    writeSettings(kOldPdfName, QStringLiteral("0"), QStringLiteral("2"));
    krb::TfrmGTN1530PR1 form(m_env->context());

    // Fields 6 to 9: single file name, original name, copy name, copy switch.
    QVERIFY(form.PrintExecute(request(
        {kYamada, QStringLiteral("1"), kPdf, QStringLiteral("2024/05/10"), QStringLiteral("青木"),
         field6, QStringLiteral("計算書(本)青木.pdf"), QStringLiteral("計算書(控)青木.pdf"), field9})));

    QStringList expected = files;
    // binFiles comes back in name order, while pdfFiles keeps the written order, original before
    // copy.
    expected.sort();
    QCOMPARE(binFiles(), expected);
    QStringList paths;
    for (const QString& name : files) paths << QDir(m_bin).absoluteFilePath(name);
    QCOMPARE(form.pdfFiles(), paths);
    // Each named file must hold some output.
    for (const QString& path : paths) QVERIFY(QFileInfo(path).size() > 0);
    QCOMPARE(form.document().pageCount(), 1);
    // The settings are put back: the file name as it was, each switch "1" unless it was "0".
    QCOMPARE(setting(QStringLiteral("PDFFileName")), kOldPdfName);
    QCOMPARE(setting(QStringLiteral("bDocInfo")), QStringLiteral("0"));
    // bExecViewer was "2", not "0", so it comes back as "1"; bDocInfo was "0" and stays "0".
    QCOMPARE(setting(QStringLiteral("bExecViewer")), QStringLiteral("1"));
}

// The same summary printed again keeps the files of the first run.
void TestSummaryReports::pdfPrinterKeepsEarlierFiles()
{
    // No settings file is written here; the second run finds both names taken and adds _2 before
    // the extension.
    writeIni(QStringLiteral("BINDIR=") + m_bin);
    const QString printRequest = request(
        {kYamada, QStringLiteral("1"), kPdf, QStringLiteral("2024/05/10"), QStringLiteral("青木"),
         QString(), QStringLiteral("計算書(本)青木.pdf"), QStringLiteral("計算書(控)青木.pdf"),
         QStringLiteral("1")});
    krb::TfrmGTN1530PR1 first(m_env->context());
    QVERIFY(first.PrintExecute(printRequest));
    krb::TfrmGTN1530PR1 second(m_env->context());
    QVERIFY(second.PrintExecute(printRequest));

    QCOMPARE(binFiles(), (QStringList{"計算書(控)青木.pdf", "計算書(控)青木_2.pdf",
                                      "計算書(本)青木.pdf", "計算書(本)青木_2.pdf"}));
    QCOMPARE(second.pdfFiles(),
             (QStringList{QDir(m_bin).absoluteFilePath(QStringLiteral("計算書(本)青木_2.pdf")),
                          QDir(m_bin).absoluteFilePath(QStringLiteral("計算書(控)青木_2.pdf"))}));
}

void TestSummaryReports::pdfFolderMissing_data()
{
    QTest::addColumn<bool>("withIni");
    QTest::addColumn<QString>("binLine");

    // Each row leaves the run without a BIN folder: no KRB.INI, an INI with only PRMDIR, or BINDIR
    // set to USERERROR.
    QTest::newRow("no KRB.INI") << false << QString();
    QTest::newRow("no BINDIR key") << true << QString();
    QTest::newRow("BINDIR reads USERERROR") << true << QStringLiteral("BINDIR=USERERROR");
}

void TestSummaryReports::pdfFolderMissing()
{
    QFETCH(bool, withIni);
    QFETCH(QString, binLine);

    if (withIni) writeIni(binLine);
    writeSettings(kOldPdfName, QStringLiteral("1"), QStringLiteral("0"));
    krb::TfrmGTN1540PR1 form(m_env->context());

    // Field 6 names a file, so the run needs the BIN folder and fails with the PDF出力先 error under
    // code 計算書.
    QVERIFY(!form.PrintExecute(request({kYamada, QStringLiteral("1"), kPdf,
                                        QStringLiteral("2024/05/01"), QStringLiteral("2024/05/31"),
                                        QStringLiteral("一覧.pdf")})));

    krb::ClientTable& errors = m_env->errorModule.cdsError;
    QCOMPARE(krb::test::columnValues(errors, schema::errors::ErrorCD),
             QStringList{QStringLiteral("計算書")});
    QCOMPARE(krb::test::columnValues(errors, schema::errors::ErrorMsg),
             QStringList{QStringLiteral("PDF出力先")});
    QVERIFY(binFiles().isEmpty());
    QVERIFY(form.writtenFile().isEmpty());
    // The failure comes before the settings are touched, so the old file name remains.
    QCOMPARE(setting(QStringLiteral("PDFFileName")), kOldPdfName);
}

void TestSummaryReports::pdfSettingsNotWritable()
{
    writeIni(QStringLiteral("BINDIR=") + m_bin);
    // A folder where the settings file should be: it can be neither read nor written.
    QVERIFY(QDir().mkpath(PdfPrinterSettings::defaultPath()));
    krb::TfrmGTN1540PR1 form(m_env->context());

    QVERIFY(!form.PrintExecute(request({kYamada, QStringLiteral("1"), kPdf,
                                        QStringLiteral("2024/05/01"), QStringLiteral("2024/05/31"),
                                        QStringLiteral("一覧.pdf")})));

    // Only the first error row is checked: code 計算書 with the general 出力処理失敗.
    krb::ClientTable& errors = m_env->errorModule.cdsError;
    errors.First();
    QCOMPARE(errors.FieldByName(schema::errors::ErrorCD).AsString(), QStringLiteral("計算書"));
    QCOMPARE(errors.FieldByName(schema::errors::ErrorMsg).AsString(),
             QStringLiteral("出力処理失敗"));
    QVERIFY(binFiles().isEmpty());
}

void TestSummaryReports::printsDirectlyWithoutPdfConditions_data()
{
    QTest::addColumn<QString>("printerName");
    QTest::addColumn<QString>("field5");

    // Either an empty member in field 5 or a printer other than the PDF printer stops writing into
    // BIN.
    QTest::newRow("field 5 empty") << kPdf << QString();
    QTest::newRow("another printer named") << QStringLiteral("事務所のプリンター")
                                           << QStringLiteral("青木");
}

void TestSummaryReports::printsDirectlyWithoutPdfConditions()
{
    QFETCH(QString, printerName);
    QFETCH(QString, field5);

    // Printing at the form's printer, here the PDF printer as its settings stand.
    const QString standing = m_dir->filePath(QStringLiteral("設定どおり.pdf"));
    writeIni(QStringLiteral("BINDIR=") + m_bin);
    writeSettings(standing, QStringLiteral("1"), QStringLiteral("0"));
    krb::TfrmGTN1530PR1 form(m_env->context());
    // One system printer is listed, and the form's index is set to the PDF printer's position in
    // the resulting list.
    form.output().setPrinters(PrinterList({QStringLiteral("事務所のプリンター")}));
    form.setPrinterIndex(form.output().printers().indexOf(kPdf));

    // Mode "1" with the row's printer and field 5; 日計.pdf in field 6 does not take effect here.
    QVERIFY(form.PrintExecute(request({kYamada, QStringLiteral("1"), printerName,
                                       QStringLiteral("2024/05/10"), field5,
                                       QStringLiteral("日計.pdf")})));

    // The file comes out where the settings already pointed, and the settings are left as they
    // were.
    QCOMPARE(form.writtenFile(), QFileInfo(standing).absoluteFilePath());
    QVERIFY(binFiles().isEmpty());
    QVERIFY(form.pdfFiles().isEmpty());
    QCOMPARE(setting(QStringLiteral("PDFFileName")), standing);
}

void TestSummaryReports::pdfTextOfEachReport_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("condition4");
    QTest::addColumn<QString>("condition5");
    QTest::addColumn<QStringList>("words");

    // Daily for 青木 on 05/10: sales 15,000, and net payment 15,000 − 750 − 3,000 = 11,250.
    QTest::newRow("daily") << QStringLiteral("daily") << QStringLiteral("2024/05/10")
                           << QStringLiteral("青木")
                           << QStringList{QStringLiteral("15,000"), QStringLiteral("11,250"),
                                          QStringLiteral("2024/05/10")};
    // Period for all of 2024: 千葉's line, sales 25,000, net payment −1,250 and the last slip date
    // 2024/05/12.
    QTest::newRow("period") << QStringLiteral("period") << QStringLiteral("2024/01/01")
                            << QStringLiteral("2024/12/31")
                            << QStringList{QStringLiteral("千葉"), QStringLiteral("25,000"),
                                           QStringLiteral("-1,250"), QStringLiteral("2024/05/12")};
}

void TestSummaryReports::pdfTextOfEachReport()
{
    QFETCH(QString, kind);
    QFETCH(QString, condition4);
    QFETCH(QString, condition5);
    QFETCH(QStringList, words);

    if (!krb::test::havePdfToText()) QSKIP("poppler-utils are not installed");
    writeIni(QStringLiteral("BINDIR=") + m_bin);
    // Settings start with an empty file name and both switches "0".
    writeSettings(QString(), QStringLiteral("0"), QStringLiteral("0"));
    const auto form = makeForm(kind, m_env->context());

    QVERIFY(form->PrintExecute(request({kYamada, QStringLiteral("1"), kPdf, condition4,
                                        condition5, QStringLiteral("計算書.pdf")})));

    // The file named in field 6 is read from BIN; one form feed means one page.
    const QString text = krb::test::pdfText(QDir(m_bin).filePath(QStringLiteral("計算書.pdf")));
    QCOMPARE(text.count(u'\f'), 1);
    // Words common to both reports are added to the row's own.
    words << QStringLiteral("交換会計算書") << kYamada << QStringLiteral("荷主への差引総支払金額");
    for (const QString& word : words)
        QVERIFY2(text.contains(word), qPrintable(word + u'\n' + text));
}

QTEST_MAIN(TestSummaryReports)
#include "tst_summary_reports.moc"
