/*
 * Drives the print-conditions screen TfrmGTN1500 inside a ScreenTestEnv whose fake data service
 * answers from seeded statement lines of two organizers. RecordingJobs stands in for the report
 * printer: it records each run as text, notes whether the screen was enabled meanwhile, and can
 * fail chosen runs by adding an error row. Each test opens the screen, presses function keys to
 * search (F05 slips, F06 members' statements, F07 statement list) and to print (F08 every row, F09
 * the selected row), then compares the grid, the requests sent, the recorded runs and the scripted
 * messages. The last tests use ReportPrintJobs instead, to check real previews and the PDF files
 * written into a temporary folder.
 */
#include "data/local_data_service.h"
#include "data/schema.h"
#include "screen_test_env.h"
#include "shell/client_table_model.h"
#include "shell/db_edit.h"
#include "shell/db_lookup_combo.h"
#include "shell/screen_registry.h"
#include "statement_lines.h"
#include "statements/print_conditions_screen.h"
#include "statements/print_confirmation.h"
#include "statements/print_jobs.h"
#include "statements/report_print_jobs.h"
#include "statements/statement_screens_registration.h"
#include "test_support.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace schema = krb::schema;
using Service = krb::test::FakeDataService;
using krb::TfrmGTN1500;
using krb::test::focused;
using krb::test::press;
using krb::test::ScriptedMessages;
using krb::test::verifyMessages;
using Kind = ScriptedMessages::Kind;
using Answer = krb::MessageLayer::Answer;

namespace {

const QString kOrgA = QStringLiteral("あおば交換会");
const QString kOrgB = QStringLiteral("桜町市場");
// Printer names as the screen receives them, separated by CRLF; the second entry is the PDF
// printer, which init also sets as PrnName.
const QString kPrinters = QStringLiteral("経理 LBP-1\r\nAcrobat PDFWriter\r\n");
const QString kPdf = QStringLiteral("Acrobat PDFWriter");

// QHash::value returns an empty string for an abbreviation not in the table, so an unknown member
// gets an empty code.
QString memberCode(const QString& abbr)
{
    static const QHash<QString, QString> codes = {
        {QStringLiteral("山田"), QStringLiteral("K001")},
        {QStringLiteral("佐藤"), QStringLiteral("K002")},
        {QStringLiteral("鈴木"), QStringLiteral("K003")},
        {QStringLiteral("鷲尾"), QStringLiteral("K004")}};
    return codes.value(abbr);
}

// Member names are the abbreviation plus a fixed suffix and every amount field is fixed; only
// organizer, date, slip, line number and the two members vary between lines.
krb::test::StatementLine line(const QString& org, const QString& date, const QString& slip,
                              const QString& lineNo, const QString& seller,
                              const QString& buyer)
{
    return {org, date, slip, lineNo, memberCode(seller), seller + QStringLiteral("商店"),
            seller, memberCode(buyer), buyer + QStringLiteral("商店"), buyer,
            QStringLiteral("盆栽"), QStringLiteral("1"), QStringLiteral("1000"),
            QStringLiteral("1000"), QStringLiteral("50"), QStringLiteral("0001"),
            QStringLiteral("山田太郎")};
}

// Text of the given fields of every row (or of the current row only), without moving the
// table's cursor: "a/b" per row, rows joined by ",".
QString describe(const krb::ClientTable& table, const QStringList& fields, bool currentOnly)
{
    QStringList rows;
    // cellText reads by stored row index, which is how rows are read without touching the table's
    // current row.
    const auto describeRow = [&](uint32_t stored) {
        QStringList values;
        for (const QString& f : fields)
            values << krb::ClientTableModel::cellText(table, table.Store().fieldIndex(f), stored);
        rows << values.join(QLatin1Char('/'));
    };
    // currentOnly reads the single row under the cursor; otherwise only visible rows are read, in
    // the table's visible order.
    if (currentOnly) describeRow(table.CurrentRow());
    else
        for (uint32_t stored : table.VisibleRows()) describeRow(stored);
    return rows.join(QLatin1Char(','));
}

// Records every report run instead of printing; chosen runs fail with an error row.
class RecordingJobs : public krb::PrintJobs
{
public:
    // The error table is where a chosen failing run records its error row, as a failing report
    // would.
    explicit RecordingJobs(krb::ClientTable& errorTable) : m_errors(errorTable) {}

    QStringList runs;
    QList<bool> screenEnabled;       // whether the screen was enabled during each run
    QHash<int, QString> failures;    // run (from 0) → error code it records
    // Set by open(); while it is null each run records the screen as not enabled.
    QPointer<QWidget> screen;

    // All visible rows go into one recorded run, so a batch printed in a single run appears as one
    // comma-joined entry.
    bool printSlips(krb::ClientTable& rows) override
    {
        return finish(QStringLiteral("伝票 ")
                      + describe(rows,
                                 {schema::keisan::DempyoBi, schema::keisan::DempyoNo,
                                  schema::queryConditions::Ryakusyo},
                                 false));
    }
    // The period comes from the condition's current row, so a cleared period records as a lone
    // slash between two empty dates.
    bool printStatements(const krb::ClientTable& condition,
                         krb::ClientTable& members) override
    {
        return finish(QStringLiteral("計算書 ")
                      + describe(condition,
                                 {schema::queryConditions::KaishiHizuke,
                                  schema::queryConditions::SyuryoHizuke},
                                 true)
                      + QLatin1Char(' ')
                      + describe(members,
                                 {schema::keisan::ShusaiNM, schema::queryConditions::Ryakusyo},
                                 false));
    }
    // Summary requests are recorded verbatim, so tests see the colon-separated request the screen
    // builds.
    bool printDailySummary(const QString& request) override
    {
        return finish(QStringLiteral("日計 ") + request);
    }
    bool printPeriodSummary(const QString& request) override
    {
        return finish(QStringLiteral("期間 ") + request);
    }

private:
    // n is the index from 0 of the run now being recorded, taken before appending. Without a
    // failure registered for that index the run succeeds; otherwise an error row with the given
    // code is added and false is returned, letting tests see how the screen reacts.
    bool finish(const QString& run)
    {
        const int n = int(runs.size());
        runs << run;
        screenEnabled << (screen && screen->isEnabled());
        if (!failures.contains(n)) return true;
        krb::AddError(m_errors, failures.value(n), QStringLiteral("印刷できません。"));
        return false;
    }

    krb::ClientTable& m_errors;
};

// The confirmation text the screen asks before printing several rows; each line is followed by two
// carriage returns and tests compare the whole text.
QString question()
{
    const QString lines[] = {
        QStringLiteral(" 確認メッセージを表示しますか？"),
        QStringLiteral("   メッセージを表示して印刷する場合は、　　　        　[ は　い ] を押下。"),
        QStringLiteral("   メッセージを表示しないで連続印刷する場合は、     [ いいえ ] を押下。"),
        QStringLiteral("   強制的に印刷を中止する場合は、                [ キャンセル ] を押下。")};
    QString text;
    for (const QString& l : lines) text += l + QStringLiteral("\r\r");
    return text;
}

// A folder for the built-in PDF printer's files, with its settings file in a system folder
// of its own while it lives.
struct PdfPrinterFolder
{
    // Points KARUNEDA_SYSTEM_DIR at a SYSTEM folder inside the temporary directory and unsets it
    // on destruction, so the object must live for the whole PDF test.
    PdfPrinterFolder()
    {
        qputenv("KARUNEDA_SYSTEM_DIR", dir.filePath(QStringLiteral("SYSTEM")).toUtf8());
    }
    ~PdfPrinterFolder() { qunsetenv("KARUNEDA_SYSTEM_DIR"); }

    // The folder as the screen's message names it.
    QString shown() const { return QDir::toNativeSeparators(QDir(bin).absolutePath()); }

    // dir is declared before bin, so bin is computed from an existing temporary directory; bin
    // itself is not created here.
    QTemporaryDir dir;
    const QString bin = dir.filePath(QStringLiteral("PDF"));
};

}  // namespace

class TestPrintConditions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void layout();
    void registered();
    void settingsShared();
    void organizerList_data();
    void organizerList();
    void choosingOrganizer();
    void searches_data();
    void searches();
    void statementListKeepsQueryOrder();
    void searchOutcomes_data();
    void searchOutcomes();
    void printKindFollowsFocus();
    void printSelected_data();
    void printSelected();
    void printAll_data();
    void printAll();
    void statementRunsCountOnce_data();
    void statementRunsCountOnce();
    void confirmationLoop_data();
    void confirmationLoop();
    void failingPrintReenablesScreen();
    void datesTakeTheRuleKeepingTheLastDate();
    void enterMovesOn();
    void touchingDisablesPrinting_data();
    void touchingDisablesPrinting();
    void closes();
    void realReportsPreview_data();
    void realReportsPreview();
    void pdfBatchWritesEveryFile();
    void pdfSinglePrintSaysItsFile();

private:
    void open();
    void searchAllOrganizers();
    QStringList gridRows() const;
    QStringList organizerItems() const;
    void selectGridRow(int row);
    // Opens the screen printing through jobs straight to the PDF printer, writing into
    // folder, and searches every slip (F05).
    void openOnPdfPrinter(const PdfPrinterFolder& folder, krb::ReportPrintJobs& jobs);

    // Rebuilt by init for each test, so seeded lines, settings and scripted messages never carry
    // over.
    std::unique_ptr<krb::test::ScreenTestEnv> m_env;
    std::unique_ptr<RecordingJobs> m_jobs;
    // A QPointer, so closes() can see the screen delete itself and cleanup can delete whatever is
    // left.
    QPointer<TfrmGTN1500> m_screen;
};

void TestPrintConditions::init()
{
    m_env = std::make_unique<krb::test::ScreenTestEnv>();
    m_env->app.CurShusaiNM = kOrgA;
    // PrnMode "0" selects preview output and "1" printer output, as settingsShared and the
    // printer-mode tests show.
    m_env->app.PrnMode = QStringLiteral("0");
    m_env->app.PrnName = kPdf;
    krb::ClientTable& statements = m_env->tables.cdsMainKeisan;
    // Seven lines: five of organizer A over four slips (slip 000001 has two lines) and two of
    // organizer B, written out of date order.
    for (const auto& l : {line(kOrgA, "2024/03/05", "000003", "101", "鈴木", "佐藤"),
                          line(kOrgA, "2024/03/01", "000001", "101", "山田", "鈴木"),
                          line(kOrgA, "2024/03/01", "000002", "101", "佐藤", "山田"),
                          line(kOrgA, "2024/03/02", "000004", "101", "山田", "佐藤"),
                          line(kOrgA, "2024/03/01", "000001", "102", "山田", "佐藤"),
                          line(kOrgB, "2024/04/10", "000001", "101", "鈴木", "鷲尾"),
                          line(kOrgB, "2024/04/11", "000002", "101", "佐藤", "鷲尾")})
        krb::test::appendStatementLine(statements, l);
    // The queries meet the lines in the order written, so the screen's sorting shows.
    statements.SetIndexFieldNames(QString());
    // Failed runs write into the env's error table, which the screen's error dialog shows.
    m_jobs = std::make_unique<RecordingJobs>(m_env->errorModule.cdsError);
}

void TestPrintConditions::cleanup()
{
    // The screen goes first because it was built from the jobs and the env's context; after
    // closes() the pointer is already null and deleting null does nothing.
    delete m_screen.data();
    m_jobs.reset();
    m_env.reset();
}

void TestPrintConditions::open()
{
    // The jobs get the screen so each run can record whether the screen was enabled during it.
    m_screen = new TfrmGTN1500(m_env->context(), *m_jobs, kPrinters);
    m_jobs->screen = m_screen.data();
    m_screen->show();
    m_screen->activateWindow();
    // Key presses go to the focused widget, so the window must be active before the first press.
    QVERIFY(QTest::qWaitForWindowActive(m_screen));
}

// Opens on an organizer list without rows, whose one entry (the blank current organizer)
// sets no organizer condition, and lists the members of every organizer with F06.
void TestPrintConditions::searchAllOrganizers()
{
    m_env->app.CurShusaiNM = QStringLiteral(" ");
    // The fake service is made to answer the organizer-list request with result 0, so the list
    // holds only the current organizer.
    m_env->service.force(krb::requests::GetShusaiIchiran, 0);
    open();
    press(Qt::Key_F6);
}

// Columns 1, 2 and 4 are date, slip number and member abbreviation by the header titles checked in
// layout(); member rows have no slip number and show as date, two slashes, name.
QStringList TestPrintConditions::gridRows() const
{
    QStringList rows;
    const QAbstractItemModel* model = m_screen->dgrDTL()->model();
    for (int r = 0; r < model->rowCount(); ++r)
        rows << model->index(r, 1).data().toString() + QLatin1Char('/')
                    + model->index(r, 2).data().toString() + QLatin1Char('/')
                    + model->index(r, 4).data().toString();
    return rows;
}

QStringList TestPrintConditions::organizerItems() const
{
    QStringList items;
    for (int i = 0; i < m_screen->dcbShusaiIchiran()->count(); ++i)
        items << m_screen->dcbShusaiIchiran()->itemText(i);
    return items;
}

// Ctrl+Home goes to the first row, then one Down per step, so row counts from 0.
void TestPrintConditions::selectGridRow(int row)
{
    m_screen->dgrDTL()->setFocus();
    QTest::keyClick(focused(), Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < row; ++i) QTest::keyClick(focused(), Qt::Key_Down);
}

void TestPrintConditions::layout()
{
    // Checks captions, that the search buttons start enabled and both print buttons disabled until
    // a search, the grid's columns and that no print kind is set yet.
    open();
    QCOMPARE(m_screen->windowTitle(), QStringLiteral("印刷条件入力"));
    QCOMPARE(m_screen->programId(), QStringLiteral("GTN1500"));
    auto* pid = m_screen->findChild<QLabel*>(QStringLiteral("lblPID"));
    QVERIFY(pid);
    QCOMPARE(pid->text(), QStringLiteral("PID：GTN1500 印刷条件入力"));
    auto* mode = m_screen->findChild<QGroupBox*>(QStringLiteral("grpPrnMode"));
    QVERIFY(mode);
    QCOMPARE(mode->title(), QStringLiteral("プリンターモード"));
    QCOMPARE(m_screen->rbnPreview()->text(), QStringLiteral("プレビュー画面"));
    QCOMPARE(m_screen->rbnPrinter()->text(), QStringLiteral("プリンター出力･ＰＤＦ"));
    QStringList labels;
    for (const QLabel* l : m_screen->findChildren<QLabel*>()) labels << l->text();
    for (const char* text : {"印刷物を選択して下さい。", "印刷対象主催名", "印刷期間：伝票日付", "～",
                             "印刷する前に下記で検索処理を行ってください。"})
        QVERIFY2(labels.contains(QString::fromUtf8(text)), text);

    const QList<QPair<QPushButton*, const char*>> buttons = {
        {m_screen->btnKaiDemphyo(), "F05 ： 売上伝票検索"},
        {m_screen->btnKeisanSyo(), "F06 ： 計算書検索"},
        {m_screen->btnKeisanSyoIchiran(), "F07 ： 計算書一覧検索"},
        {m_screen->btnAllPrint(), "F08　：　全件印刷"},
        {m_screen->btnPrint(), "F09　：　指定行印刷"},
        {m_screen->btnModoru(), "F12　：　戻　る"}};
    for (const auto& [button, caption] : buttons)
        QCOMPARE(button->text(), QString::fromUtf8(caption));
    QVERIFY(m_screen->btnKaiDemphyo()->isEnabled());
    QVERIFY(!m_screen->btnAllPrint()->isEnabled());
    QVERIFY(!m_screen->btnPrint()->isEnabled());
    QVERIFY(m_screen->btnModoru()->isEnabled());

    const QAbstractItemModel* grid = m_screen->dgrDTL()->model();
    QStringList titles;
    for (int c = 0; c < grid->columnCount(); ++c)
        titles << grid->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, QStringList({"主催名", "伝票日付", "伝票番号", "コード", "会員名略称"}));
    QCOMPARE(m_screen->dgrDTL()->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(m_screen->dgrDTL()->editTriggers(), QAbstractItemView::NoEditTriggers);
    auto* box = m_screen->findChild<QGroupBox*>(QStringLiteral("grpInsatsu"));
    QVERIFY(box);
    QCOMPARE(box->title(), QStringLiteral("印刷している伝票"));
    QCOMPARE(m_screen->lblInsatsu()->parentWidget(), box);
    QVERIFY(m_screen->lblInsatsu()->text().isEmpty());
    QCOMPARE(m_screen->printKind(), TfrmGTN1500::NoKind);
    verifyMessages(m_env->messages);
}

void TestPrintConditions::registered()
{
    // Registration must make the screen available under its program id.
    krb::ScreenRegistry registry;
    krb::registerStatementScreens(registry);
    QVERIFY(registry.hasScreen(QStringLiteral("GTN1500")));
}

void TestPrintConditions::settingsShared()
{
    // The printer mode and name are read from the shared app settings on opening and written back
    // as soon as either control changes.
    m_env->app.PrnMode = QStringLiteral("1");
    m_env->app.PrnName = QStringLiteral("経理 LBP-1");
    open();
    QVERIFY(m_screen->rbnPrinter()->isChecked());
    QCOMPARE(m_screen->cmbPrinter()->currentIndex(), 0);

    m_screen->cmbPrinter()->setFocus();
    QTest::keyClick(focused(), Qt::Key_Down);
    QCOMPARE(m_env->app.PrnName, kPdf);
    // Clicks 8 pixels in and half way down, on the radio button's indicator.
    QTest::mouseClick(m_screen->rbnPreview(), Qt::LeftButton, {},
                      QPoint(8, m_screen->rbnPreview()->height() / 2));
    QCOMPARE(m_env->app.PrnMode, QStringLiteral("0"));
}

void TestPrintConditions::organizerList_data()
{
    // forced is the result the fake service returns for the organizer list: 1 leaves the real
    // list, 0 an empty one, -1 none found, -9 an error with rows, -999 a lost session.
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("forced");  // 1: the real list
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");

    const QString lost = QStringLiteral("lost");
    // The current organizer is preselected and the period is filled with its first and last slip
    // dates; the real list ends with a "*" entry.
    QTest::newRow("current organizer") << kOrgB << 1 << QStringList{kOrgA, kOrgB, "*"} << 1
                                       << "2024/04/10" << "2024/04/11";
    // An organizer without slips still appears, alone, when the list comes back empty, but it
    // fills no dates.
    QTest::newRow("no slips yet") << QStringLiteral("新しい会") << 0
                                  << QStringList{QStringLiteral("新しい会")} << 0 << "" << "";
    QTest::newRow("server finds none") << kOrgA << -1 << QStringList{kOrgA} << 0 << "" << "";
    // On an error or a lost session the list stays empty with no item selected.
    QTest::newRow("server errors") << kOrgA << -9 << QStringList{} << -1 << "" << "";
    QTest::newRow("connection lost") << kOrgA << -999 << QStringList{} << -1 << "" << "";
}

void TestPrintConditions::organizerList()
{
    QFETCH(QString, current);
    QFETCH(int, forced);
    QFETCH(QStringList, items);
    QFETCH(int, index);
    QFETCH(QString, start);
    QFETCH(QString, end);

    m_env->app.CurShusaiNM = current;
    if (forced != 1) m_env->service.force(krb::requests::GetShusaiIchiran, forced);
    // Set for every row but read only by the -9 case, whose error dialog shows these rows.
    m_env->service.setError(
        QStringLiteral("E09999"), QStringLiteral("一覧を取得できません。"));
    QStringList shown;
    if (forced == -9) m_env->expectErrorDialog(&shown);
    if (forced == -999)
        m_env->messages.expect(
            Kind::Error, QStringLiteral("サーバーとのセッションが切断されました。再実行して下さい。"));
    open();

    // Opening sends exactly one request, for the organizer list, whatever its outcome.
    QCOMPARE(m_env->service.requests, QStringList{Service::name(krb::requests::GetShusaiIchiran)});
    QCOMPARE(organizerItems(), items);
    QCOMPARE(m_screen->dcbShusaiIchiran()->currentIndex(), index);
    QCOMPARE(m_screen->dedKaishiHizuke()->text(), start);
    QCOMPARE(m_screen->dedSyuryoHizuke()->text(), end);
    if (forced == -9)
        QCOMPARE(shown, QStringList{QStringLiteral("E09999|一覧を取得できません。")});
    verifyMessages(m_env->messages);
}

void TestPrintConditions::choosingOrganizer()
{
    open();
    // A first search gives four slip rows and enables printing, so the checks below can see what
    // choosing another organizer changes.
    press(Qt::Key_F5);
    QCOMPARE(gridRows().size(), 4);
    QVERIFY(m_screen->btnPrint()->isEnabled());

    m_screen->dcbShusaiIchiran()->setFocus();
    QTest::keyClick(focused(), Qt::Key_Down);
    // One step down selects organizer B, whose slip dates fill the period; printing is disabled
    // but the grid keeps its rows.
    QCOMPARE(m_screen->dcbShusaiIchiran()->currentText(), kOrgB);
    QCOMPARE(m_screen->dedKaishiHizuke()->text(), QStringLiteral("2024/04/10"));
    QCOMPARE(m_screen->dedSyuryoHizuke()->text(), QStringLiteral("2024/04/11"));
    QVERIFY(!m_screen->btnAllPrint()->isEnabled());
    QVERIFY(!m_screen->btnPrint()->isEnabled());
    QCOMPARE(gridRows().size(), 4);  // the list stays until the next search

    // "*" has no dates; as a condition it is compared literally and finds nothing.
    QTest::keyClick(focused(), Qt::Key_Down);
    QCOMPARE(m_screen->dcbShusaiIchiran()->currentText(), QStringLiteral("*"));
    QVERIFY(m_screen->dedKaishiHizuke()->text().isEmpty());
    QVERIFY(m_screen->dedSyuryoHizuke()->text().isEmpty());
    press(Qt::Key_F5);
    QCOMPARE(m_screen->cdsSearch.FieldByName(schema::keisan::ShusaiNM).AsString(),
             QStringLiteral("*"));
    QVERIFY(gridRows().isEmpty());
    verifyMessages(m_env->messages);
}

void TestPrintConditions::searches_data()
{
    // start is typed over the default start date; empty keeps the organizer's first date.
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("start");  // typed over the organizer's first date
    QTest::addColumn<krb::Request>("request");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("kind");

    // Slip rows come ordered by date and then member, one row per slip, so the two lines of slip
    // 000001 show once.
    QTest::newRow("F05 slips by date and member")
        << int(Qt::Key_F5) << "" << krb::requests::GetDempyoIchiran
        << QStringList{"2024/03/01/000002/佐藤", "2024/03/01/000001/山田", "2024/03/02/000004/山田",
                       "2024/03/05/000003/鈴木"}
        << int(TfrmGTN1500::Slips);
    QTest::newRow("F05 within a period")
        << int(Qt::Key_F5) << "20240302" << krb::requests::GetDempyoIchiran
        << QStringList{"2024/03/02/000004/山田", "2024/03/05/000003/鈴木"}
        << int(TfrmGTN1500::Slips);
    // Member rows carry no slip number and come one per member.
    QTest::newRow("F06 members by date and member")
        << int(Qt::Key_F6) << "" << krb::requests::GetKaiinIchiran
        << QStringList{"2024/03/01//山田", "2024/03/05//佐藤", "2024/03/05//鈴木"}
        << int(TfrmGTN1500::Statements);
}

void TestPrintConditions::searches()
{
    QFETCH(int, key);
    QFETCH(QString, start);
    QFETCH(krb::Request, request);
    QFETCH(QStringList, rows);
    QFETCH(int, kind);

    open();
    if (!start.isEmpty()) {
        m_screen->dedKaishiHizuke()->setFocus();
        m_screen->dedKaishiHizuke()->selectAll();
        QTest::keyClicks(focused(), start);
    }
    // Cleared after opening so only the search request is counted.
    m_env->service.requests.clear();
    press(Qt::Key(key));

    QCOMPARE(m_env->service.requests, QStringList{Service::name(request)});
    QCOMPARE(gridRows(), rows);
    QCOMPARE(int(m_screen->printKind()), kind);
    QVERIFY(m_screen->btnAllPrint()->isEnabled());
    QVERIFY(m_screen->btnPrint()->isEnabled());
    // A successful search moves focus to the grid on its first row and enables both print buttons.
    QCOMPARE(focused(), m_screen->dgrDTL());
    QCOMPARE(m_screen->dgrDTL()->currentIndex().row(), 0);
    const krb::ClientTable& search = m_screen->cdsSearch;
    // The stored conditions hold the organizer, the period actually searched and an empty slip
    // number.
    QCOMPARE(describe(search,
                      {schema::keisan::ShusaiNM, schema::queryConditions::KaishiHizuke,
                       schema::queryConditions::SyuryoHizuke, schema::keisan::DempyoNo},
                      true),
             kOrgA + "/" + (start.isEmpty() ? "2024/03/01" : "2024/03/02") + "/2024/03/05/");
    verifyMessages(m_env->messages);
}

void TestPrintConditions::statementListKeepsQueryOrder()
{
    open();
    // F07 enables printing of the whole list only, not a single row.
    press(Qt::Key_F7);
    QVERIFY(m_screen->btnAllPrint()->isEnabled());
    QVERIFY(!m_screen->btnPrint()->isEnabled());
    QCOMPARE(m_screen->printKind(), TfrmGTN1500::StatementList);

    // The member list exactly as the query gives it.
    krb::ClientTable list(QStringLiteral("list"), krb::layouts::slipMemberList().fields);
    list.CreateDataSet();
    QList<krb::DataPacket> results{list.GetData()};
    krb::DataPacket errors;
    // A positive result is required so the list compared below is not empty.
    QVERIFY(m_env->service.local().call(krb::requests::GetKaiinIchiran,
                                        m_screen->cdsSearch.GetData(), results, errors)
            > 0);
    list.SetData(results.first());
    QStringList expected;
    for (const QString& row : describe(list,
                                       {schema::keisan::DempyoBi, schema::keisan::DempyoNo,
                                        schema::queryConditions::Ryakusyo},
                                       false)
                                  .split(','))
        expected << row;
    QCOMPARE(gridRows(), expected);
    // Guards that the query's order differs from the sorted F06 order, so the comparison above
    // really proves the grid is not sorted.
    QVERIFY(expected != QStringList({"2024/03/01//山田", "2024/03/05//佐藤", "2024/03/05//鈴木"}));
    verifyMessages(m_env->messages);
}

void TestPrintConditions::searchOutcomes_data()
{
    // result is forced on the second search: 0 finds nothing without a message, -1 shows a
    // message, -9 opens the error dialog, -999 reports a lost session.
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("serverRows");
    QTest::addColumn<QString>("shown");  // message, or the error dialog's rows
    QTest::addColumn<bool>("printingOn");

    QTest::newRow("nothing found") << 0 << false << "" << true;
    QTest::newRow("server finds none") << -1 << false << "データが存在しません。" << false;
    QTest::newRow("server errors") << -9 << true << "E09999|抽出できません。" << false;
    // Without server error rows the dialog still shows a single row of its own.
    QTest::newRow("failure without rows") << -9 << false << "E00003|更新処理に失敗しました。"
                                          << false;
    // After a lost session the print buttons stay as the first search left them, enabled.
    QTest::newRow("connection lost")
        << -999 << false << "サーバーとのセッションが切断されました。再実行して下さい。" << true;
}

void TestPrintConditions::searchOutcomes()
{
    QFETCH(int, result);
    QFETCH(bool, serverRows);
    QFETCH(QString, shown);
    QFETCH(bool, printingOn);

    open();
    press(Qt::Key_F5);
    QVERIFY(m_screen->btnPrint()->isEnabled());

    // Forced only after a successful search, so the print buttons start enabled and each outcome
    // shows whether it turns them off.
    m_env->service.force(krb::requests::GetDempyoIchiran, result);
    if (serverRows)
        m_env->service.setError(
            QStringLiteral("E09999"), QStringLiteral("抽出できません。"));
    QStringList rows;
    // A -9 result is checked through the error dialog's rows; every other message is scripted as
    // an error box.
    if (result == -9) m_env->expectErrorDialog(&rows);
    else if (!shown.isEmpty()) m_env->messages.expect(Kind::Error, shown);
    press(Qt::Key_F5);

    QVERIFY(gridRows().isEmpty());
    if (result == -9) QCOMPARE(rows, QStringList{shown});
    QCOMPARE(m_screen->btnAllPrint()->isEnabled(), printingOn);
    QCOMPARE(m_screen->btnPrint()->isEnabled(), printingOn);
    verifyMessages(m_env->messages);
}

void TestPrintConditions::printKindFollowsFocus()
{
    open();
    // A search started without the focus on its button leaves the kind alone, and
    // without a kind F09 prints nothing.
    m_screen->btnKaiDemphyo()->click();
    QCOMPARE(m_screen->printKind(), TfrmGTN1500::NoKind);
    QVERIFY(m_screen->btnPrint()->isEnabled());
    press(Qt::Key_F9);
    QVERIFY(m_jobs->runs.isEmpty());

    // A mouse click focuses the button and so sets the kind; focus by Tab and Backtab does the
    // same for the other buttons.
    QTest::mouseClick(m_screen->btnKeisanSyo(), Qt::LeftButton);
    QCOMPARE(m_screen->printKind(), TfrmGTN1500::Statements);
    m_screen->btnKeisanSyoIchiran()->setFocus(Qt::TabFocusReason);
    QCOMPARE(m_screen->printKind(), TfrmGTN1500::StatementList);
    m_screen->btnKaiDemphyo()->setFocus(Qt::BacktabFocusReason);
    QCOMPARE(m_screen->printKind(), TfrmGTN1500::Slips);
    // The print keys and other controls leave it as it was.
    press(Qt::Key_F8);
    m_screen->dgrDTL()->setFocus();
    QCOMPARE(m_screen->printKind(), TfrmGTN1500::Slips);
    verifyMessages(m_env->messages);
}

void TestPrintConditions::printSelected_data()
{
    QTest::addColumn<int>("searchKey");
    // focusTo changes the print kind after the search, so a slip row can be printed as a summary
    // or statement.
    QTest::addColumn<QString>("focusTo");  // a search button focused after the search
    QTest::addColumn<bool>("clearPeriod");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("run");
    QTest::addColumn<QString>("label");

    // The label reads date, slip and member separated by colons for a slip.
    QTest::newRow("slip") << int(Qt::Key_F5) << "" << false << 1
                          << "伝票 2024/03/01/000001/山田" << "2024/03/01:000001:山田";
    QTest::newRow("statement") << int(Qt::Key_F6) << "" << false << 1
                               << "計算書 2024/03/01/2024/03/05 あおば交換会/佐藤"
                               << "2024/03/01:2024/03/05:佐藤";
    // With both dates deleted the statement runs with empty dates and the label shows the
    // all-dates text in their place.
    QTest::newRow("statement over all dates")
        << int(Qt::Key_F6) << "" << true << 2 << "計算書 / あおば交換会/鈴木"
        << "全日付:全日付:鈴木";
    // The selected slip row's date and member feed the daily summary request and the label.
    QTest::newRow("daily summary of a slip row")
        << int(Qt::Key_F5) << "btnKeisanSyoIchiran" << false << 2
        << "日計 あおば交換会:0:Acrobat PDFWriter:2024/03/02:山田::計算書(本)山田.pdf:"
           "計算書(控)山田.pdf:1:"
        << "2024/03/02:山田";
    QTest::newRow("statement of a slip row")
        << int(Qt::Key_F5) << "btnKeisanSyo" << false << 3
        << "計算書 2024/03/01/2024/03/05 あおば交換会/鈴木" << "2024/03/01:2024/03/05:鈴木";
}

void TestPrintConditions::printSelected()
{
    QFETCH(int, searchKey);
    QFETCH(QString, focusTo);
    QFETCH(bool, clearPeriod);
    QFETCH(int, row);
    QFETCH(QString, run);
    QFETCH(QString, label);

    open();
    if (clearPeriod) {
        // Each date field is cleared through the keyboard so the screen handles the change as
        // typed input.
        for (krb::DbEdit* edit : {m_screen->dedKaishiHizuke(), m_screen->dedSyuryoHizuke()}) {
            edit->setFocus();
            edit->selectAll();
            QTest::keyClick(focused(), Qt::Key_Delete);
        }
    }
    press(Qt::Key(searchKey));
    selectGridRow(row);
    if (!focusTo.isEmpty())
        m_screen->findChild<QPushButton*>(focusTo)->setFocus(Qt::TabFocusReason);
    press(Qt::Key_F9);

    // Exactly one run for the selected row, during which the screen was disabled.
    QCOMPARE(m_jobs->runs, QStringList{run});
    QCOMPARE(m_jobs->screenEnabled, QList<bool>{false});
    QCOMPARE(m_screen->lblInsatsu()->text(), label);
    // Afterwards the screen is enabled again, with focus on the back button.
    QVERIFY(m_screen->isEnabled());
    QCOMPARE(focused(), m_screen->btnModoru());
    verifyMessages(m_env->messages);
}

void TestPrintConditions::printAll_data()
{
    QTest::addColumn<int>("searchKey");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("runs");

    // %1 takes the printer mode, so the same template serves both period-summary rows.
    const QString period = QStringLiteral(
        "期間 あおば交換会:%1:Acrobat PDFWriter:2024/03/01:2024/03/05::計算書(本)一覧.pdf:"
        "計算書(控)一覧.pdf:1:");
    // In preview mode every slip goes into one run, whichever row is selected.
    QTest::newRow("slips in one preview")
        << int(Qt::Key_F5) << "0"
        << QStringList{"伝票 2024/03/01/000002/佐藤,2024/03/01/000001/山田,"
                       "2024/03/02/000004/山田,2024/03/05/000003/鈴木"};
    QTest::newRow("statements in one preview")
        << int(Qt::Key_F6) << "0"
        << QStringList{"計算書 2024/03/01/2024/03/05 あおば交換会/山田,あおば交換会/佐藤,"
                       "あおば交換会/鈴木"};
    QTest::newRow("period summary, preview") << int(Qt::Key_F7) << "0"
                                             << QStringList{period.arg("0")};
    // In printer mode the period summary runs once without the confirmation question, since no
    // message is scripted.
    QTest::newRow("period summary, printer, no question")
        << int(Qt::Key_F7) << "1" << QStringList{period.arg("1")};
}

void TestPrintConditions::printAll()
{
    QFETCH(int, searchKey);
    QFETCH(QString, mode);
    QFETCH(QStringList, runs);

    m_env->app.PrnMode = mode;
    open();
    press(Qt::Key(searchKey));
    selectGridRow(1);
    press(Qt::Key_F8);

    QCOMPARE(m_jobs->runs, runs);
    // The screen stays disabled through every run.
    QVERIFY(!m_jobs->screenEnabled.contains(true));
    QVERIFY(m_screen->isEnabled());
    QCOMPARE(focused(), m_screen->btnModoru());
    verifyMessages(m_env->messages);
}

void TestPrintConditions::statementRunsCountOnce_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("runs");

    // Sorted list: A 山田, A 佐藤, A 鈴木, B 鈴木, B 鷲尾, B 佐藤.
    QTest::newRow("one preview")
        << "0"
        << QStringList{"計算書 / あおば交換会/山田,あおば交換会/佐藤,あおば交換会/鈴木,"
                       "桜町市場/鷲尾,桜町市場/佐藤"};
    // In printer mode each statement is its own run.
    QTest::newRow("printer, one run each")
        << "1"
        << QStringList{"計算書 / あおば交換会/山田", "計算書 / あおば交換会/佐藤",
                       "計算書 / あおば交換会/鈴木", "計算書 / 桜町市場/鷲尾",
                       "計算書 / 桜町市場/佐藤"};
}

void TestPrintConditions::statementRunsCountOnce()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, runs);

    m_env->app.PrnMode = mode;
    searchAllOrganizers();
    QCOMPARE(gridRows(), QStringList({"2024/03/01//山田", "2024/03/05//佐藤", "2024/03/05//鈴木",
                                      "2024/04/10//鈴木", "2024/04/10//鷲尾",
                                      "2024/04/11//佐藤"}));
    // The question comes once; answering No prints the rest without asking, and the label ends on
    // the last member printed.
    if (mode == u'1') m_env->messages.expect(Kind::YesNoCancel, question(), Answer::No);
    press(Qt::Key_F8);

    QCOMPARE(m_jobs->runs, runs);
    if (mode == u'1') QCOMPARE(m_screen->lblInsatsu()->text(), QStringLiteral("全日付:全日付:佐藤"));
    verifyMessages(m_env->messages);
}

void TestPrintConditions::confirmationLoop_data()
{
    QTest::addColumn<QList<int>>("answers");
    // failingRun is the index from 0 of the run that fails with errorCode.
    QTest::addColumn<int>("failingRun");  // -1: none
    QTest::addColumn<QString>("errorCode");
    QTest::addColumn<int>("printed");

    const int yes = int(Answer::Yes), no = int(Answer::No), cancel = int(Answer::Cancel);
    // Four slips in all; Cancel at the first question prints none, while Yes followed by Cancel
    // prints one.
    QTest::newRow("No first: all without asking") << QList<int>{no} << -1 << "" << 4;
    QTest::newRow("Cancel first: nothing") << QList<int>{cancel} << -1 << "" << 0;
    QTest::newRow("Yes, then Cancel") << QList<int>{yes, cancel} << -1 << "" << 1;
    // Answering Yes each time takes five answers for four slips; a No at the third answer prints
    // the remaining slips without further questions.
    QTest::newRow("Yes throughout") << QList<int>{yes, yes, yes, yes, yes} << -1 << "" << 4;
    QTest::newRow("Yes, then No") << QList<int>{yes, yes, no} << -1 << "" << 4;
    // A failure at run 1 with an ordinary code stops after it, two runs in all; a code beginning
    // SYS lets all four run.
    QTest::newRow("ordinary error stops") << QList<int>{no} << 1 << "E00001" << 2;
    QTest::newRow("system error goes on") << QList<int>{no} << 1 << "SYS00002" << 4;
}

void TestPrintConditions::confirmationLoop()
{
    QFETCH(QList<int>, answers);
    QFETCH(int, failingRun);
    QFETCH(QString, errorCode);
    QFETCH(int, printed);

    m_env->app.PrnMode = QStringLiteral("1");
    open();
    press(Qt::Key_F5);
    // The questions come first; a failure is reported after the last of them.
    for (int answer : std::as_const(answers))
        m_env->messages.expect(Kind::YesNoCancel, question(), Answer(answer));
    if (failingRun >= 0) {
        m_jobs->failures.insert(failingRun, errorCode);
        // The error message window is accepted so the batch can go on or end.
        m_env->messages.onDialog([](QDialog&) { return int(QDialog::Accepted); },
                                 QStringLiteral("メッセージウインドウ"));
    }
    press(Qt::Key_F8);

    const QStringList all = {"伝票 2024/03/01/000002/佐藤", "伝票 2024/03/01/000001/山田",
                             "伝票 2024/03/02/000004/山田", "伝票 2024/03/05/000003/鈴木"};
    QCOMPARE(m_jobs->runs, all.mid(0, printed));
    // Every question shown carries the same full text.
    for (const auto& shown : m_env->messages.shown())
        if (shown.kind == Kind::YesNoCancel) QCOMPARE(shown.text, question());
    QVERIFY(m_screen->isEnabled());
    QCOMPARE(focused(), m_screen->btnModoru());
    verifyMessages(m_env->messages);
}

void TestPrintConditions::failingPrintReenablesScreen()
{
    open();
    press(Qt::Key_F5);
    // The first run fails with its code; the dialog shows code and message joined by a bar.
    m_jobs->failures.insert(0, QStringLiteral("伝票"));
    QStringList shown;
    m_env->expectErrorDialog(&shown);
    press(Qt::Key_F9);

    // One run only, during which the screen was disabled; afterwards it is enabled again with
    // focus on the back button.
    QCOMPARE(m_jobs->runs.size(), 1);
    QCOMPARE(m_jobs->screenEnabled, QList<bool>{false});
    QCOMPARE(shown, QStringList{QStringLiteral("伝票|印刷できません。")});
    QVERIFY(m_screen->isEnabled());
    QCOMPARE(focused(), m_screen->btnModoru());
    verifyMessages(m_env->messages);
}

// The cases of the date rule are the date field's; here only that the period dates take
// its form that keeps the last date, and that no search key gets past a refused one.
void TestPrintConditions::datesTakeTheRuleKeepingTheLastDate()
{
    const QString unreadable =
        QStringLiteral("変換できない日付形式、または変換不可の日付が入力されました。");
    open();
    krb::DbEdit* start = m_screen->dedKaishiHizuke();
    start->setFocus();
    QCOMPARE(start->text(), QStringLiteral("20240301"));  // edited as eight digits
    start->selectAll();
    QTest::keyClicks(focused(), QStringLiteral("2024-03-05"));
    // Refused on leaving the field, and again when a search key tries to leave it.
    m_env->messages.expect(Kind::Info, unreadable);
    m_env->messages.expect(Kind::Info, unreadable);
    m_screen->dedSyuryoHizuke()->setFocus(Qt::TabFocusReason);

    // Reads the start date held in the search conditions, which keeps the last accepted date while
    // the field shows the refused text.
    const auto stored = [this] {
        return m_screen->cdsSearch.FieldByName(schema::queryConditions::KaishiHizuke).AsString();
    };
    QCOMPARE(focused(), start);
    QCOMPARE(start->text(), QStringLiteral("2024-03-05"));
    QCOMPARE(stored(), QStringLiteral("2024/03/01"));
    press(Qt::Key_F5);
    // F05 sent no request, so no search ran past the refused date.
    QCOMPARE(m_env->service.calls(krb::requests::GetDempyoIchiran), 0);
    verifyMessages(m_env->messages);

    start->selectAll();
    // Six digits are accepted, stored and shown with slashes after leaving, and turn back into
    // eight digits when the field is entered again.
    QTest::keyClicks(focused(), QStringLiteral("240305"));
    m_screen->dedSyuryoHizuke()->setFocus(Qt::TabFocusReason);
    QCOMPARE(start->text(), QStringLiteral("2024/03/05"));
    QCOMPARE(stored(), QStringLiteral("2024/03/05"));
    start->setFocus(Qt::TabFocusReason);
    QCOMPARE(start->text(), QStringLiteral("20240305"));
    verifyMessages(m_env->messages);
}

void TestPrintConditions::enterMovesOn()
{
    open();
    m_screen->dcbShusaiIchiran()->setFocus();
    // Return and Enter move focus in order: organizer, start date, end date, slip search button.
    press(Qt::Key_Return);
    QCOMPARE(focused(), m_screen->dedKaishiHizuke());
    press(Qt::Key_Return);
    QCOMPARE(focused(), m_screen->dedSyuryoHizuke());
    press(Qt::Key_Enter);
    QCOMPARE(focused(), m_screen->btnKaiDemphyo());
    // Focusing the search button by keyboard sets the Slips kind, so Return on it runs the slip
    // search.
    QCOMPARE(m_screen->printKind(), TfrmGTN1500::Slips);
    press(Qt::Key_Return);  // presses the search button
    QCOMPARE(gridRows().size(), 4);
    verifyMessages(m_env->messages);
}

void TestPrintConditions::touchingDisablesPrinting_data()
{
    QTest::addColumn<QString>("touch");

    // Each case touches a condition after an F7 search.
    QTest::newRow("entering the start date") << "enter start";
    QTest::newRow("entering the end date") << "enter end";
    QTest::newRow("a key in a date field") << "key";
    QTest::newRow("choosing an organizer") << "organizer";
}

void TestPrintConditions::touchingDisablesPrinting()
{
    QFETCH(QString, touch);

    open();
    press(Qt::Key_F7);
    QVERIFY(m_screen->btnAllPrint()->isEnabled());
    if (touch == u"enter start") m_screen->dedKaishiHizuke()->setFocus(Qt::TabFocusReason);
    else if (touch == u"enter end") m_screen->dedSyuryoHizuke()->setFocus(Qt::MouseFocusReason);
    else if (touch == u"key") QTest::keyClick(m_screen->dedSyuryoHizuke(), Qt::Key_Backspace);
    else QTest::keyClick(m_screen->dcbShusaiIchiran(), Qt::Key_Down);

    // Any touch disables both print buttons, but the grid keeps its three list rows until the next
    // search.
    QVERIFY(!m_screen->btnAllPrint()->isEnabled());
    QVERIFY(!m_screen->btnPrint()->isEnabled());
    QCOMPARE(gridRows().size(), 3);
    verifyMessages(m_env->messages);
}

void TestPrintConditions::closes()
{
    open();
    m_screen->dcbShusaiIchiran()->setFocus();
    // F12 hides the screen; the deferred-delete events sent next destroy it, which leaves the
    // QPointer null.
    press(Qt::Key_F12);
    QVERIFY(!m_screen->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(m_screen.isNull());
    verifyMessages(m_env->messages);
}

void TestPrintConditions::realReportsPreview_data()
{
    QTest::addColumn<int>("searchKey");
    QTest::addColumn<QString>("focusTo");
    QTest::addColumn<int>("printKey");
    QTest::addColumn<QString>("title");
    // pages is the expected page count of the preview whose dialog title is title.
    QTest::addColumn<int>("pages");

    QTest::newRow("every slip, each on its own page")
        << int(Qt::Key_F5) << "" << int(Qt::Key_F8) << "売上伝票" << 4;
    QTest::newRow("statements of every member")
        << int(Qt::Key_F6) << "" << int(Qt::Key_F8) << "計算書" << 3;
    QTest::newRow("daily summary of a row")
        << int(Qt::Key_F5) << "btnKeisanSyoIchiran" << int(Qt::Key_F9) << "計算書" << 1;
    QTest::newRow("period summary") << int(Qt::Key_F7) << "" << int(Qt::Key_F8) << "計算書" << 1;
}

void TestPrintConditions::realReportsPreview()
{
    QFETCH(int, searchKey);
    QFETCH(QString, focusTo);
    QFETCH(int, printKey);
    QFETCH(QString, title);
    QFETCH(int, pages);

    // Real report jobs are used here; m_jobs is not passed to this screen, so nothing is recorded.
    krb::ReportPrintJobs jobs(m_env->context());
    m_screen = new TfrmGTN1500(m_env->context(), jobs, kPrinters);
    m_screen->show();
    m_screen->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_screen));
    press(Qt::Key(searchKey));
    if (!focusTo.isEmpty())
        m_screen->findChild<QPushButton*>(focusTo)->setFocus(Qt::TabFocusReason);

    int shownPages = -1;
    bool disabledMeanwhile = false;
    // The handler runs while the preview dialog is open: updatePreview lays out the pages before
    // they are counted, and the screen's enabled state is captured at that moment. shownPages
    // stays -1 if the dialog holds no preview widget.
    m_env->messages.onDialog(
        [&](QDialog& dialog) {
            auto* preview = dialog.findChild<QPrintPreviewWidget*>();
            if (preview) {
                preview->updatePreview();
                shownPages = preview->pageCount();
            }
            disabledMeanwhile = !m_screen->isEnabled();
            return int(QDialog::Accepted);
        },
        title);
    press(Qt::Key(printKey));

    QCOMPARE(shownPages, pages);
    QVERIFY(disabledMeanwhile);
    QVERIFY(m_screen->isEnabled());
    // A successful preview leaves no error rows.
    QVERIFY(m_env->errorModule.cdsError.IsEmpty());
    verifyMessages(m_env->messages);
}

void TestPrintConditions::openOnPdfPrinter(const PdfPrinterFolder& folder,
                                           krb::ReportPrintJobs& jobs)
{
    m_env->app.PrnMode = QStringLiteral("1");
    // BinFolder is where the PDF printer writes its files.
    m_env->app.BinFolder = folder.bin;
    m_screen = new TfrmGTN1500(m_env->context(), jobs, kPrinters);
    m_screen->show();
    m_screen->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_screen));
    press(Qt::Key_F5);
}

// F08 of every slip on the PDF printer, twice: each slip gets a file named after it, the
// second batch adds files beside the first, and each batch says what it wrote and where.
void TestPrintConditions::pdfBatchWritesEveryFile()
{
    const PdfPrinterFolder folder;
    krb::ReportPrintJobs jobs(m_env->context());
    openOnPdfPrinter(folder, jobs);
    // A failed QVERIFY inside the helper returns only from the helper, so the test stops here
    // itself.
    if (QTest::currentTestFailed()) return;

    // File names begin with today's date in yyyyMMdd form, then the slip's date, number and
    // member.
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    QStringList expected;
    for (const char* slip : {"20240301_000001_山田", "20240301_000002_佐藤",
                             "20240302_000004_山田", "20240305_000003_鈴木"})
        expected << QStringLiteral("売上伝票_%1_%2").arg(day, QString::fromUtf8(slip));
    QStringList names;
    // The second batch writes the same names with a _2 suffix beside the first; names accumulates,
    // so after it the folder must hold all eight files.
    for (const QString& suffix : {QStringLiteral(".pdf"), QStringLiteral("_2.pdf")}) {
        m_env->messages.expect(Kind::YesNoCancel, question(), Answer::No);
        m_env->messages.expect(Kind::Info, QStringLiteral("PDFファイルを4件作成しました。"));
        press(Qt::Key_F8);
        verifyMessages(m_env->messages);
        for (const QString& stem : std::as_const(expected)) names << stem + suffix;
        names.sort();
        QCOMPARE(QDir(folder.bin).entryList(QDir::Files, QDir::Name), names);
        // The final message names the folder in native separators.
        QVERIFY(m_env->messages.shown().constLast().text.contains(folder.shown()));
    }
}

// F09 of one slip on the PDF printer says which file it wrote, as a batch does.
void TestPrintConditions::pdfSinglePrintSaysItsFile()
{
    const PdfPrinterFolder folder;
    krb::ReportPrintJobs jobs(m_env->context());
    openOnPdfPrinter(folder, jobs);
    if (QTest::currentTestFailed()) return;

    // A single print on the printer asks no question and reports one file.
    m_env->messages.expect(Kind::Info, QStringLiteral("PDFファイルを1件作成しました。"));
    press(Qt::Key_F9);
    verifyMessages(m_env->messages);
    QCOMPARE(QDir(folder.bin).entryList(QDir::Files).size(), 1);
    QVERIFY(m_env->messages.shown().constLast().text.contains(folder.shown()));
}

QTEST_MAIN(TestPrintConditions)
#include "tst_print_conditions_screen.moc"
