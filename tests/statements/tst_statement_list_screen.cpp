/*
 * Qt Test suite that drives the statement list screen TfrmGTN1120 through real key presses, with a
 * fake data service and scripted message boxes. Each test gets a fresh environment from init()
 * with an organizer, a staff member and three members. It adds statement lines with sale(), opens
 * the screen with open() or openInArea(), and usually runs search(). It then checks the screen
 * state, focus, service requests, grid cells, totals and shown messages. verifyMessages at the end
 * of each test checks the messages that were expected, and cleanup() destroys the screen, area,
 * lookup and environment in that order.
 */
#include "data/schema.h"
#include "masters/member_lookup_dialog.h"
#include "reports/report_output.h"
#include "screen_test_env.h"
#include "shell/db_edit.h"
#include "shell/field_colour.h"
#include "shell/screen_registry.h"
#include "statement_lines.h"
#include "statements/statement_list_screen.h"
#include "statements/statement_screens_registration.h"
#include "test_support.h"

#include <QAction>
#include <QDir>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace schema = krb::schema;
using Service = krb::test::FakeDataService;
using krb::DbEdit;
using krb::FieldColour;
using krb::TfrmGTN1120;
using krb::test::focused;
using krb::test::openScreen;
using krb::test::press;
using krb::test::typeText;
using krb::test::verifyMessages;
using Kind = krb::test::ScriptedMessages::Kind;
using Answer = krb::MessageLayer::Answer;
using State = TfrmGTN1120::State;

namespace {

// Organizer name stored in every statement line and set as the current organizer, so lines match
// the screen's organizer.
const QString kOrg = QStringLiteral("あおば交換会");
// Default slip date for sale(); it matches the "20240510" that the tests type into the date field.
const QString kDay = QStringLiteral("2024/05/10");
const QString kYamada = QStringLiteral("山田商店");
const QString kSuzuki = QStringLiteral("鈴木");
const QString kSato = QStringLiteral("佐藤");

// Builds a member whose full name is the short name followed by 株式会社, e.g. 山田商店 gives 山田商店株式会社,
// which the tests later expect in dedKaiinMei.
krb::test::Member member(const QString& code, const QString& abbr)
{
    return {code, abbr + QStringLiteral("株式会社"), abbr};
}

// Reads a grid cell as text through the view's model, so it returns the formatted display value
// (e.g. "3,001"), not the raw amount.
QString cell(QTableView* grid, int row, int column)
{
    return grid->model()->index(row, column).data().toString();
}

}  // namespace

// Each private slot is a Qt Test function, and Qt Test runs init() before and cleanup() after each
// one. A slot ending in _data supplies rows to the test of the same name, which runs once per row.
class TestStatementListScreen : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void registered();
    void opening();
    void searchByKeys();
    void totals_data();
    void totals();
    void totalsBeyondTheCurrencyStayEmpty();
    void emptyResultStaysInSearch();
    void searchChecks_data();
    void searchChecks();
    void searchFailures_data();
    void searchFailures();
    void dateTakesTheDateRule();
    void impossibleDateKeepsFocus();
    void impossibleDateLeavesMemberAlone();
    void unknownMember();
    void memberLookup_data();
    void memberLookup();
    void typingDropsFoundMember();
    void anyKeyButEnterDropsFoundMember_data();
    void anyKeyButEnterDropsFoundMember();
    void printPreview();
    void printFailureShowsErrors();
    void pdfPrintSaysItsFile();
    void cancelReturnsToSearch();
    void closing_data();
    void closing();
    void opensInsideMainWindowArea();
    void noOrganizerCloses_data();
    void noOrganizerCloses();

private:
    // Creates the screen as its own top-level window and waits until it is the active window, so
    // key presses reach its focused field.
    void open();
    // Opens the screen as a sub-window of an area, as the main window does.
    void openInArea();
    // Appends one statement line to the fake statement table. Omitted arguments give no commission
    // and the day kDay.
    void sale(const QString& seller, const QString& buyer, const QString& product,
              const QString& amount, const QString& commission = {},
              const QString& date = kDay);
    // Types date and member into the search fields and presses F8.
    void search(const QString& date, const QString& member);
    // Reads a field of the screen's search row (cdsSearch) as a string.
    QString searchValue(const QString& field);
    // Returns the text of the total field with that object name; the field must exist.
    QString total(const char* objectName) const;
    QAction* action(const char* name) const;

    std::unique_ptr<krb::test::ScreenTestEnv> m_env;
    // Member lookup dialog handed to the screen through a factory lambda. The test owns it, so it
    // outlives the screen until cleanup().
    std::unique_ptr<krb::TfrmGTN1110> m_lookup;
    // Guarded pointer: it becomes null once the screen is deleted, so tests can check that closing
    // freed it.
    QPointer<TfrmGTN1120> m_screen;
    std::unique_ptr<QMdiArea> m_area;
    // Count of lines added by sale(), used to give each line its own number.
    int m_lines = 0;
};

void TestStatementListScreen::init()
{
    // A new environment per test keeps service requests, tables and expected messages from leaking
    // between tests.
    m_env = std::make_unique<krb::test::ScreenTestEnv>();
    m_env->app.CurShusaiNM = kOrg;
    m_env->app.CurTantoNM = QStringLiteral("山田太郎");
    m_env->app.CurTantoRyakusyo = QStringLiteral("山田");
    // Three members with codes 00000001 to 00000003; sale() maps short names back to these codes.
    krb::test::fillMembers(m_env->tables.cdsMainKaiin,
                           {member(QStringLiteral("00000001"), kYamada),
                            member(QStringLiteral("00000002"), kSuzuki),
                            member(QStringLiteral("00000003"), kSato)});
    m_lookup = std::make_unique<krb::TfrmGTN1110>(m_env->context());
    m_lines = 0;
}

void TestStatementListScreen::cleanup()
{
    // Deleting through the QPointer is a no-op when the screen already deleted itself (closing
    // tests), and it runs before the area is reset. The lookup and environment go last because the
    // screen and lookup were built from the environment's context.
    delete m_screen.data();
    m_area.reset();
    m_lookup.reset();
    m_env.reset();
}

void TestStatementListScreen::open()
{
    // The screen gets the lookup dialog only through this lambda, so every lookup it opens uses
    // m_lookup.
    m_screen = new TfrmGTN1120(m_env->context(), [this] { return m_lookup.get(); });
    m_screen->show();
    m_screen->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_screen));
}

void TestStatementListScreen::openInArea()
{
    m_area = std::make_unique<QMdiArea>();
    m_area->resize(1200, 900);
    // The area must be open before the screen is added as a sub-window.
    QVERIFY(openScreen(m_area.get()));
    m_screen = new TfrmGTN1120(m_env->context(), [this] { return m_lookup.get(); });
    QMdiSubWindow* window = m_area->addSubWindow(m_screen);
    // With this attribute, closing the sub-window deletes it and the screen inside it, which
    // noOrganizerCloses relies on.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    m_area->setActiveSubWindow(window);
}

void TestStatementListScreen::sale(const QString& seller, const QString& buyer,
                                   const QString& product, const QString& amount,
                                   const QString& commission, const QString& date)
{
    // Any short name other than 山田商店 or 鈴木 maps to 00000003 (佐藤).
    const auto code = [](const QString& abbr) {
        return abbr == kYamada ? QStringLiteral("00000001")
               : abbr == kSuzuki ? QStringLiteral("00000002")
                                 : QStringLiteral("00000003");
    };
    krb::test::appendStatementLine(
        m_env->tables.cdsMainKeisan,
        {kOrg, date, QStringLiteral("000001"), QString::number(100 + ++m_lines), code(seller),
         seller, seller, code(buyer), buyer, buyer, product, QStringLiteral("1"), amount,
         amount, commission, QStringLiteral("0001"), QStringLiteral("山田太郎")});
}

void TestStatementListScreen::search(const QString& date, const QString& member)
{
    // The search must start from the date field; the F8 path below relies on Enter moving focus
    // from date to member to the search button.
    QCOMPARE(focused(), m_screen->dedDenpyoHizuke());
    // Select-all and Delete clear the date the screen pre-fills before the new date is typed.
    QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(focused(), Qt::Key_Delete);
    typeText(focused(), date);
    press(Qt::Key_Return);
    QCOMPARE(focused(), m_screen->dedKaiinRyakusyo());
    typeText(focused(), member);
    press(Qt::Key_Return);
    QCOMPARE(focused(), m_screen->btnKensaku());
    // F8 starts the search from the search button.
    press(Qt::Key_F8);
}

QString TestStatementListScreen::searchValue(const QString& field)
{
    return m_screen->cdsSearch.FieldByName(field).AsString();
}

QString TestStatementListScreen::total(const char* objectName) const
{
    // Looks the field up by object name, so renaming a total field in the screen breaks this
    // helper.
    auto* edit = m_screen->findChild<DbEdit*>(QLatin1String(objectName));
    Q_ASSERT(edit);
    return edit->text();
}

QAction* TestStatementListScreen::action(const char* name) const
{
    auto* a = m_screen->findChild<QAction*>(QLatin1String(name));
    Q_ASSERT(a);
    return a;
}

void TestStatementListScreen::registered()
{
    // Only checks that registering the statement screens makes the GTN1120 id available.
    krb::ScreenRegistry registry;
    krb::registerStatementScreens(registry);
    QVERIFY(registry.hasScreen(QStringLiteral("GTN1120")));
}

void TestStatementListScreen::opening()
{
    // Only the height allowance is checked below: the window height must be the three panel
    // heights plus 30.
    m_env->app.WidthAllowance = 20;
    m_env->app.HeightAllowance = 30;
    open();

    QCOMPARE(m_screen->windowTitle(), QStringLiteral("計算書一覧"));
    QCOMPARE(m_screen->findChild<QLabel*>(QStringLiteral("lblPID"))->text(),
             QStringLiteral("PID：GTN1120 計算書一覧"));
    QCOMPARE(m_screen->findChild<QLabel*>(QStringLiteral("lblShusai"))->text(), kOrg);
    QCOMPARE(m_screen->findChild<QLabel*>(QStringLiteral("lblTantoRyakusyo"))->text(),
             QStringLiteral("［山田］"));
    QCOMPARE(m_screen->findChild<QLabel*>(QStringLiteral("lblTantoMei"))->text(),
             QStringLiteral("山田太郎"));
    // While the date field has focus it shows the editing form yyyyMMdd, but the search row
    // already holds yyyy/MM/dd.
    QCOMPARE(m_screen->dedDenpyoHizuke()->text(),
             QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));  // being edited
    QCOMPARE(searchValue(schema::keisan::DempyoBi),
             QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));
    QCOMPARE(focused(), m_screen->dedDenpyoHizuke());
    QCOMPARE(m_screen->state(), State::Search);
    // The member full-name field is shown in the fixed colour, not as an editable field.
    QCOMPARE(krb::fieldColour(m_screen->dedKaiinRyakusyo()), FieldColour::Fixed);
    // In the Search state only search (F8) and return are enabled; the grid stays disabled until
    // there is a result.
    const QList<QPair<const char*, bool>> enabled = {{"actEscape", false}, {"actDempyo", false},
                                                     {"actKensaku", true}, {"actCancel", false},
                                                     {"actModoru", true}};
    for (const auto& [name, on] : enabled) QVERIFY2(action(name)->isEnabled() == on, name);
    QVERIFY(!m_screen->dgrDTL()->isEnabled());
    QVERIFY(m_screen->dedKaiinRyakusyo()->isEnabled());
    const int panels = m_screen->findChild<QFrame*>(QStringLiteral("pnlHeader"))->height()
                       + m_screen->findChild<QFrame*>(QStringLiteral("pnlDetail"))->height()
                       + m_screen->findChild<QFrame*>(QStringLiteral("pnlButtons"))->height();
    QCOMPARE(m_screen->height(), panels + 30);
    verifyMessages(m_env->messages);
}

void TestStatementListScreen::searchByKeys()
{
    // Yamada sells 12000 (commission 600) and 3000.5 (commission 150) and buys 5000 from Sato. The
    // fourth line is on 2024/05/11 and must be left out of a 2024/05/10 search.
    sale(kYamada, kSuzuki, QStringLiteral("壺"), QStringLiteral("12000"),
         QStringLiteral("600"));
    sale(kYamada, kSato, QStringLiteral("皿"), QStringLiteral("3000.5"),
         QStringLiteral("150"));
    sale(kSato, kYamada, QStringLiteral("鉢"), QStringLiteral("5000"));
    sale(kYamada, kSato, QStringLiteral("別の日"), QStringLiteral("999"), {},
         QStringLiteral("2024/05/11"));
    open();

    search(QStringLiteral("20240510"), kYamada);

    QCOMPARE(m_screen->state(), State::Result);
    QCOMPARE(focused(), m_screen->dgrDTL());
    // A search makes exactly two requests: the member lookup on leaving the member field, then the
    // statement lines.
    QCOMPARE(m_env->service.requests,
             QStringList({Service::name(krb::requests::FindKaiin),
                          Service::name(krb::requests::GetKeisanSyoMeisaiForList)}));
    QCOMPARE(searchValue(schema::kaiin::KaiinCD), QStringLiteral("00000001"));
    QCOMPARE(m_screen->dedKaiinMei()->text(), QStringLiteral("山田商店株式会社"));
    // One typed date fills both the start and end date of the query conditions.
    QCOMPARE(searchValue(schema::queryConditions::KaishiHizuke), kDay);
    QCOMPARE(searchValue(schema::queryConditions::SyuryoHizuke), kDay);
    QCOMPARE(searchValue(schema::queryConditions::Ryakusyo), kYamada);
    // Counts are shown with 件 and a trailing space: two sales rows and one purchase row.
    QCOMPARE(m_screen->lblDTLCount()->text(), QStringLiteral("2件 "));
    QCOMPARE(m_screen->lblDTL1Count()->text(), QStringLiteral("1件 "));
    QTableView* sales = m_screen->dgrDTL();
    QCOMPARE(sales->model()->rowCount(), 2);
    QCOMPARE(cell(sales, 1, 1), QStringLiteral("皿"));
    // The 3000.5 amount is shown with separators as 3,001.
    QCOMPARE(cell(sales, 1, 2), QStringLiteral("3,001"));
    QCOMPARE(cell(sales, 1, 3), kSato);
    QTableView* purchases = m_screen->dgrDTL1();
    QCOMPARE(cell(purchases, 0, 0), kSato);
    QCOMPARE(cell(purchases, 0, 2), QStringLiteral("鉢"));
    QCOMPARE(cell(purchases, 0, 3), QStringLiteral("5,000"));
    // Worked totals: sales 12000 + 3000.5 show as 15,001; commission 600 + 150 = 750; net 15000.5
    // − 750 shows as 14,251; payment 14,251 − 5,000 = 9,251.
    QCOMPARE(total("dedUriageGokei"), QStringLiteral("15,001"));
    QCOMPARE(total("dedUriageBukin"), QStringLiteral("750"));
    QCOMPARE(total("dedSashihikiUriage"), QStringLiteral("14,251"));
    QCOMPARE(total("dedKaiageGokei"), QStringLiteral("5,000"));
    QCOMPARE(total("dedSashihikiShiharai"), QStringLiteral("9,251"));
    // In the Result state search is disabled, while Esc, the slip action and cancel are enabled,
    // and the date field is locked.
    const QList<QPair<const char*, bool>> enabled = {{"actEscape", true}, {"actDempyo", true},
                                                     {"actKensaku", false}, {"actCancel", true},
                                                     {"actModoru", true}};
    for (const auto& [name, on] : enabled) QVERIFY2(action(name)->isEnabled() == on, name);
    QVERIFY(!m_screen->dedDenpyoHizuke()->isEnabled());
    verifyMessages(m_env->messages);
}

void TestStatementListScreen::totals_data()
{
    QTest::addColumn<QString>("bought");
    QTest::addColumn<QString>("purchaseCount");
    QTest::addColumn<QString>("purchases");
    QTest::addColumn<QString>("payment");

    // With no purchases the count is 0件 and the purchase total 0, so payment equals net sales:
    // 10000 − 500 = 9,500.
    QTest::newRow("sales only") << "" << "0件 " << "0" << "9,500";
    // Purchases above net sales give a negative payment: 9,500 − 12,000 = −2,500.
    QTest::newRow("purchases beyond net sales") << "12000" << "1件 " << "12,000" << "-2,500";
}

void TestStatementListScreen::totals()
{
    QFETCH(QString, bought);
    QFETCH(QString, purchaseCount);
    QFETCH(QString, purchases);
    QFETCH(QString, payment);

    sale(kYamada, kSuzuki, QStringLiteral("壺"), QStringLiteral("10000"),
         QStringLiteral("500"));
    // An empty bought column adds no purchase line.
    if (!bought.isEmpty()) sale(kSuzuki, kYamada, QStringLiteral("鉢"), bought);
    open();

    search(QStringLiteral("20240510"), kYamada);

    QCOMPARE(m_screen->lblDTL1Count()->text(), purchaseCount);
    QCOMPARE(total("dedSashihikiUriage"), QStringLiteral("9,500"));
    QCOMPARE(total("dedKaiageGokei"), purchases);
    QCOMPARE(total("dedSashihikiShiharai"), payment);
    verifyMessages(m_env->messages);
}

// Totals beyond the currency are told and left empty, never shown wrapped.
void TestStatementListScreen::totalsBeyondTheCurrencyStayEmpty()
{
    // Two sales of 900000000000000 sum to 1,800,000,000,000,000, which must raise the currency
    // overflow error E00004. The rows are still listed, but the net, purchase and payment totals
    // stay empty.
    sale(kYamada, kSuzuki, QStringLiteral("壺"), QStringLiteral("900000000000000"));
    sale(kYamada, kSuzuki, QStringLiteral("皿"), QStringLiteral("900000000000000"));
    open();
    QStringList shown;
    m_env->expectErrorDialog(&shown);

    search(QStringLiteral("20240510"), kYamada);

    QCOMPARE(shown, QStringList{QStringLiteral("E00004|") + krb::CurrencyOverflow::message()});
    QCOMPARE(m_screen->lblDTLCount()->text(), QStringLiteral("2件 "));
    for (const char* name : {"dedSashihikiUriage", "dedKaiageGokei", "dedSashihikiShiharai"})
        QVERIFY2(total(name).isEmpty(), name);
    verifyMessages(m_env->messages);
}

void TestStatementListScreen::emptyResultStaysInSearch()
{
    // The only line is between Suzuki and Sato, so a search for Yamada finds nothing.
    sale(kSuzuki, kSato, QStringLiteral("壺"), QStringLiteral("1000"));
    open();

    search(QStringLiteral("20240510"), kYamada);

    // An empty result keeps the Search state with no message and blank counts, while totals show 0
    // rather than empty.
    QCOMPARE(m_screen->state(), State::Search);
    QCOMPARE(m_screen->lblDTLCount()->text(), QString());
    QCOMPARE(total("dedUriageGokei"), QStringLiteral("0"));
    QCOMPARE(total("dedSashihikiShiharai"), QStringLiteral("0"));
    QVERIFY(action("actKensaku")->isEnabled());
    verifyMessages(m_env->messages);  // no message
}

void TestStatementListScreen::searchChecks_data()
{
    QTest::addColumn<QString>("organizer");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("dateRed");
    QTest::addColumn<bool>("memberRed");
    QTest::addColumn<QString>("focus");

    // Each row is shown as "code|text" in the error dialog; with all three missing they are listed
    // in this order.
    const QString noOrganizer = QStringLiteral("E00001|主催名が設定されていません。");
    const QString noDate = QStringLiteral("E00001|伝票日付を入れて下さい。");
    const QString noMember = QStringLiteral("E00002|会員名略称を入れて下さい。");
    QTest::newRow("no date") << kOrg << "" << kYamada << QStringList{noDate} << true << false
                             << "dedDenpyoHizuke";
    QTest::newRow("no member") << kOrg << "20240510" << "" << QStringList{noMember} << false
                               << true << "dedKaiinRyakusyo";
    // An organizer of blanks counts as missing, and focus goes to the first failing field, the
    // date.
    QTest::newRow("nothing") << "  " << "" << ""
                             << QStringList{noOrganizer, noDate, noMember} << true << true
                             << "dedDenpyoHizuke";
}

void TestStatementListScreen::searchChecks()
{
    QFETCH(QString, organizer);
    QFETCH(QString, date);
    QFETCH(QString, member);
    QFETCH(QStringList, rows);
    QFETCH(bool, dateRed);
    QFETCH(bool, memberRed);
    QFETCH(QString, focus);

    open();
    // The organizer is changed only after opening, so the screen opens normally and the check
    // happens at F8.
    m_env->app.CurShusaiNM = organizer;  // dropped after the screen opened
    QStringList shown;
    m_env->expectErrorDialog(&shown);

    QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(focused(), Qt::Key_Delete);
    typeText(focused(), date);
    // Focus is moved straight to the member field instead of pressing Enter, so an empty date is
    // never checked on leaving the field.
    m_screen->dedKaiinRyakusyo()->setFocus();
    typeText(focused(), member);
    press(Qt::Key_F8);

    QCOMPARE(shown, rows);
    QCOMPARE(m_screen->focusWidget()->objectName(), focus);
    QCOMPARE(krb::fieldColour(m_screen->dedDenpyoHizuke()) == FieldColour::Error, dateRed);
    QCOMPARE(krb::fieldColour(m_screen->dedKaiinRyakusyo()) == FieldColour::Error, memberRed);
    QCOMPARE(m_screen->state(), State::Search);
    const QString statementLines = Service::name(krb::requests::GetKeisanSyoMeisaiForList);
    // A failed check must stop before the statement lines are requested.
    QVERIFY(!m_env->service.requests.contains(statementLines));
    verifyMessages(m_env->messages);
}

void TestStatementListScreen::searchFailures_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<QStringList>>("errorRows");  // what the service returns
    QTest::addColumn<QString>("shown");

    const QList<QStringList> none;
    // Result −9 shows the error dialog; the other codes show a single error message box instead.
    QTest::newRow("failed") << -9 << none << "E00003|選択に失敗しました。";
    QTest::newRow("no data") << -1 << none << "データが存在しません。";
    QTest::newRow("connection lost") << -999 << none << "サーバーとのセッションが切断されました。";
    // When the service returns error rows with result −9, the dialog shows the row's text with its
    // surrounding blanks trimmed.
    QTest::newRow("system error")
        << -9 << QList<QStringList>{{"SYS00002", " 表を読めません "}} << "表を読めません";
}

void TestStatementListScreen::searchFailures()
{
    QFETCH(int, result);
    QFETCH(QList<QStringList>, errorRows);
    QFETCH(QString, shown);

    sale(kYamada, kSuzuki, QStringLiteral("壺"), QStringLiteral("1000"));
    // Forces the statement request to return the given result code, whatever the fake table holds.
    m_env->service.force(krb::requests::GetKeisanSyoMeisaiForList, result);
    m_env->service.setErrors(errorRows);
    QStringList rows;
    if (result == -9) m_env->expectErrorDialog(&rows);
    else m_env->messages.expect(Kind::Error, shown);
    open();

    search(QStringLiteral("20240510"), kYamada);

    if (result == -9) QCOMPARE(rows, QStringList({shown}));
    // Every failure leaves the Search state with an empty grid and zero totals.
    QCOMPARE(m_screen->state(), State::Search);
    QCOMPARE(m_screen->dgrDTL()->model()->rowCount(), 0);
    QCOMPARE(total("dedUriageGokei"), QStringLiteral("0"));
    verifyMessages(m_env->messages);
}

// The cases of the date rule are the date field's; here only that the slip date takes it.
void TestStatementListScreen::dateTakesTheDateRule()
{
    open();
    QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(focused(), Qt::Key_Delete);
    // The six-digit date 240510 is expanded to 2024/05/10 when the field is left with Enter.
    typeText(focused(), QStringLiteral("240510"));
    press(Qt::Key_Return);

    QCOMPARE(focused(), m_screen->dedKaiinRyakusyo());
    QCOMPARE(m_screen->dedDenpyoHizuke()->text(), QStringLiteral("2024/05/10"));
    QCOMPARE(searchValue(schema::keisan::DempyoBi), QStringLiteral("2024/05/10"));
    // Coming back shows the date in its editing form.
    m_screen->dedDenpyoHizuke()->setFocus(Qt::BacktabFocusReason);
    QCOMPARE(m_screen->dedDenpyoHizuke()->text(), QStringLiteral("20240510"));
    verifyMessages(m_env->messages);
}

void TestStatementListScreen::impossibleDateKeepsFocus()
{
    open();
    m_env->messages.expect(Kind::Info, QStringLiteral("変換できない日付形式、または変換不可の日付が入力されました。"));
    QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
    // No Delete here: with everything selected, typing replaces the pre-filled date. 20240230 is
    // not a real date, so an info message is shown and focus stays.
    typeText(focused(), QStringLiteral("20240230"));
    press(Qt::Key_Return);

    QCOMPARE(focused(), m_screen->dedDenpyoHizuke());
    QCOMPARE(m_screen->dedDenpyoHizuke()->text(), QStringLiteral("20240230"));
    // No service request, because the member field was never reached.
    QVERIFY(m_env->service.requests.isEmpty());  // the member field was never left
    verifyMessages(m_env->messages);
}

void TestStatementListScreen::unknownMember()
{
    open();
    // The first Enter leaves the date field, putting focus on the member field.
    press(Qt::Key_Return);
    // The expectation is set before typing, since the message box comes from the lookup on Enter.
    m_env->messages.expect(Kind::Error, QStringLiteral("会員名マスタに登録されていません。"));
    typeText(focused(), QStringLiteral("無名"));
    press(Qt::Key_Return);

    QCOMPARE(m_env->service.requests, QStringList({Service::name(krb::requests::FindKaiin)}));
    // An unknown short name clears the search row's member fields and the field text.
    QCOMPARE(searchValue(schema::kaiin::KaiinRyakusyo), QString());
    QCOMPARE(searchValue(schema::kaiin::KaiinCD), QString());
    QCOMPARE(m_screen->dedKaiinRyakusyo()->text(), QString());
    verifyMessages(m_env->messages);
}

void TestStatementListScreen::memberLookup_data()
{
    QTest::addColumn<bool>("chosen");

    QTest::newRow("member chosen") << true;
    QTest::newRow("nothing chosen") << false;
}

void TestStatementListScreen::memberLookup()
{
    QFETCH(bool, chosen);

    // The slot is set to "old" to prove the screen clears all three Sel* slots before opening the
    // lookup.
    m_env->app.SelKaiinCD = QStringLiteral("old");
    QStringList slotsAtLookup;
    // Handles the dialog titled 会員名照会: it records the slots, then either rejects or fills the
    // slots with Suzuki and accepts.
    m_env->messages.onDialog(
        [this, chosen, &slotsAtLookup](QDialog&) {
            krb::AppState& app = m_env->app;
            slotsAtLookup << app.SelKaiinCD << app.SelKaiinNM << app.SelKaiinRyakusyo;
            if (!chosen) return int(QDialog::Rejected);
            app.SelKaiinCD = QStringLiteral("00000002");
            app.SelKaiinNM = QStringLiteral("鈴木株式会社");
            app.SelKaiinRyakusyo = kSuzuki;
            return int(QDialog::Accepted);
        },
        QStringLiteral("会員名照会"));
    open();
    press(Qt::Key_Return);
    // Enter on an empty member field opens the lookup instead of looking a member up.
    press(Qt::Key_Return);  // on the empty member field

    QCOMPARE(slotsAtLookup, QStringList({"", "", ""}));
    // Focus moves on to the search button whether or not a member was chosen; a rejected lookup
    // leaves the member fields empty.
    QCOMPARE(focused(), m_screen->btnKensaku());
    QCOMPARE(searchValue(schema::kaiin::KaiinCD), chosen ? QStringLiteral("00000002") : QString());
    QCOMPARE(m_screen->dedKaiinMei()->text(),
             chosen ? QStringLiteral("鈴木株式会社") : QString());
    QCOMPARE(m_screen->dedKaiinRyakusyo()->text(), chosen ? kSuzuki : QString());
    verifyMessages(m_env->messages);
}

void TestStatementListScreen::anyKeyButEnterDropsFoundMember_data()
{
    QTest::addColumn<int>("key");  // 0: text composed through the input method
    QTest::addColumn<bool>("drops");
    QTest::newRow("arrow") << int(Qt::Key_Left) << true;
    QTest::newRow("Home") << int(Qt::Key_Home) << true;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << true;
    // A composed input method event counts as typing and drops the member too.
    QTest::newRow("input method") << 0 << true;
    // A modifier key alone keeps the member found earlier.
    QTest::newRow("Shift alone") << int(Qt::Key_Shift) << false;
}

void TestStatementListScreen::anyKeyButEnterDropsFoundMember()
{
    QFETCH(int, key);
    QFETCH(bool, drops);
    open();
    press(Qt::Key_Return);
    typeText(focused(), kSuzuki);
    // Tab leaves the field, which looks up 鈴木 and fills code 00000002.
    QTest::keyClick(focused(), Qt::Key_Tab);
    QCOMPARE(searchValue(schema::kaiin::KaiinCD), QStringLiteral("00000002"));
    // Returning to the field does not drop the member; only the next key does.
    m_screen->dedKaiinRyakusyo()->setFocus(Qt::BacktabFocusReason);

    if (key == 0) {
        QInputMethodEvent composing(QStringLiteral("さ"), {});
        QCoreApplication::sendEvent(focused(), &composing);
    } else {
        QTest::keyClick(focused(), Qt::Key(key));
    }

    // A dropped member clears both the code and the full name in the search row.
    QCOMPARE(searchValue(schema::kaiin::KaiinCD), drops ? QString() : QStringLiteral("00000002"));
    QCOMPARE(searchValue(schema::kaiin::KaiinNM),
             drops ? QString() : QStringLiteral("鈴木株式会社"));
    verifyMessages(m_env->messages);
}

void TestStatementListScreen::typingDropsFoundMember()
{
    open();
    press(Qt::Key_Return);
    typeText(focused(), kSuzuki);
    QTest::keyClick(focused(), Qt::Key_Tab);
    QCOMPARE(searchValue(schema::kaiin::KaiinCD), QStringLiteral("00000002"));
    m_screen->dedKaiinRyakusyo()->setFocus(Qt::BacktabFocusReason);
    // End moves the cursor to the end of 鈴木 before typing.
    QTest::keyClick(focused(), Qt::Key_End);

    typeText(focused(), QStringLiteral("佐"));

    QCOMPARE(searchValue(schema::kaiin::KaiinCD), QString());
    QCOMPARE(searchValue(schema::kaiin::KaiinNM), QString());
    // The field shows only 佐, not 鈴木佐: the first typed character after a found member starts the
    // short name afresh.
    QCOMPARE(m_screen->dedKaiinRyakusyo()->text(), QStringLiteral("佐"));
    typeText(focused(), QStringLiteral("藤"));
    QCOMPARE(m_screen->dedKaiinRyakusyo()->text(), kSato);
    // Enter looks up the new short name, 佐藤, giving code 00000003.
    press(Qt::Key_Return);
    QCOMPARE(searchValue(schema::kaiin::KaiinCD), QStringLiteral("00000003"));
    verifyMessages(m_env->messages);
}

void TestStatementListScreen::printPreview()
{
    // The 31 lines for one member must print on 2 preview pages.
    for (int n = 1; n <= 31; ++n)
        sale(kYamada, kSuzuki, QStringLiteral("品%1").arg(n), QStringLiteral("100"));
    open();
    search(QStringLiteral("20240510"), kYamada);
    int pages = 0;
    // The preview handler forces the preview to lay out before reading the page count, then
    // accepts the dialog.
    m_env->messages.onDialog(
        [&pages](QDialog& dialog) {
            auto* widget = dialog.findChild<QPrintPreviewWidget*>();
            widget->updatePreview();
            pages = widget->pageCount();
            return int(QDialog::Accepted);
        },
        QStringLiteral("計算書"));

    press(Qt::Key_F5);

    QCOMPARE(pages, 2);
    // Printing makes its own statement request, separate from the one used for the list, and
    // leaves the Result state and error table unchanged.
    QCOMPARE(m_env->service.requests.last(), Service::name(krb::requests::GetKeisanSyoMeisai));
    QCOMPARE(m_screen->state(), State::Result);
    QVERIFY(m_env->errorModule.cdsError.IsEmpty());
    verifyMessages(m_env->messages);
}

// On the PDF printer F05 says which file it wrote.
void TestStatementListScreen::pdfPrintSaysItsFile()
{
    QTemporaryDir dir;
    // Points the system directory at a temporary one, so the run does not depend on a real
    // installation.
    qputenv("KARUNEDA_SYSTEM_DIR", dir.filePath(QStringLiteral("SYSTEM")).toUtf8());
    const QString bin = dir.filePath(QStringLiteral("PDF"));
    sale(kYamada, kSuzuki, QStringLiteral("壺"), QStringLiteral("100"));
    // Print mode 1 with this printer name makes F5 write a PDF file into BinFolder instead of
    // showing a preview.
    m_env->app.PrnMode = QStringLiteral("1");
    m_env->app.PrnName = QStringLiteral("Acrobat PDFWriter");
    m_env->app.BinFolder = bin;
    open();
    search(QStringLiteral("20240510"), kYamada);
    m_env->messages.expect(Kind::Info, QStringLiteral("PDFファイルを1件作成しました。"));

    press(Qt::Key_F5);

    verifyMessages(m_env->messages);
    // Exactly one file is written, and the last info message names the folder in native separator
    // form.
    QCOMPARE(QDir(bin).entryList(QDir::Files).size(), 1);
    QVERIFY(m_env->messages.shown().constLast().text.contains(
        QDir::toNativeSeparators(QDir(bin).absolutePath())));
    // The variable is cleared so later tests do not see the temporary directory.
    qunsetenv("KARUNEDA_SYSTEM_DIR");
}

void TestStatementListScreen::printFailureShowsErrors()
{
    sale(kYamada, kSuzuki, QStringLiteral("壺"), QStringLiteral("100"));
    m_env->app.PrnMode = QStringLiteral("1");
    // Print mode 1 with a printer that is not installed makes F5 fail.
    m_env->app.PrnName = QStringLiteral("撤去したプリンター");
    open();
    search(QStringLiteral("20240510"), kYamada);
    QStringList rows;
    m_env->expectErrorDialog(&rows);

    press(Qt::Key_F5);

    // Both rows carry the 計算書 title: first the general output failure, then the printer reason.
    // The error table is empty afterwards.
    QCOMPARE(rows, QStringList({QStringLiteral("計算書|出力処理失敗"),
                                QStringLiteral("計算書|指定されたプリンターはインストールされていません。")}));
    QVERIFY(m_env->errorModule.cdsError.IsEmpty());
    verifyMessages(m_env->messages);
}

void TestStatementListScreen::impossibleDateLeavesMemberAlone()
{
    const QString code = schema::kaiin::KaiinCD;
    open();
    // Focus is set directly, so no date check runs; typing fills the member field.
    m_screen->dedKaiinRyakusyo()->setFocus(Qt::TabFocusReason);
    typeText(focused(), kYamada);
    // Leaving the member field backward still looks the member up, filling code 00000001.
    m_screen->dedDenpyoHizuke()->setFocus(Qt::BacktabFocusReason);
    QCOMPARE(searchValue(code), QStringLiteral("00000001"));
    // Requests are cleared so the check below sees only what the bad date causes.
    m_env->service.requests.clear();
    m_env->messages.expect(Kind::Info, QStringLiteral("変換できない日付形式、または変換不可の日付が入力されました。"));
    QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
    typeText(focused(), QStringLiteral("20240230"));
    press(Qt::Key_Return);

    // Taking the focus back passes the member field without looking the member up again.
    QCOMPARE(focused(), m_screen->dedDenpyoHizuke());
    QVERIFY(m_env->service.requests.isEmpty());
    QCOMPARE(searchValue(code), QStringLiteral("00000001"));
    verifyMessages(m_env->messages);
}

void TestStatementListScreen::cancelReturnsToSearch()
{
    sale(kYamada, kSuzuki, QStringLiteral("壺"), QStringLiteral("100"));
    sale(kSuzuki, kYamada, QStringLiteral("鉢"), QStringLiteral("200"));
    open();
    search(QStringLiteral("20240510"), kYamada);

    press(Qt::Key_F10);

    QCOMPARE(m_screen->state(), State::Search);
    QCOMPARE(focused(), m_screen->dedDenpyoHizuke());
    // Cancel (F10) empties the result tables and the member table, clears counts and totals, and
    // puts focus back on the date.
    for (krb::ClientTable* t : {&m_screen->cdsDTL, &m_screen->cdsDTL_ORG, &m_screen->cdsDTL1,
                                &m_screen->cdsDTL1_ORG, &m_screen->cdsDTLE00,
                                &m_screen->cdsKaiin})
        QVERIFY(t->IsEmpty());
    QCOMPARE(m_screen->lblDTLCount()->text(), QString());
    QCOMPARE(m_screen->lblDTL1Count()->text(), QString());
    QCOMPARE(total("dedUriageGokei"), QString());
    // Only the results are cleared: the typed member and the search row's date stay for a new
    // search.
    QCOMPARE(m_screen->dedKaiinRyakusyo()->text(), kYamada);  // the search row stays
    QCOMPARE(searchValue(schema::keisan::DempyoBi), kDay);
    verifyMessages(m_env->messages);
}

void TestStatementListScreen::closing_data()
{
    QTest::addColumn<bool>("withResult");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");

    // F12 closes without asking in either state; −1 in the answer column means no question is
    // expected.
    QTest::newRow("F12 while searching") << false << int(Qt::Key_F12) << -1 << true;
    QTest::newRow("F12 with a result") << true << int(Qt::Key_F12) << -1 << true;
    // Esc is ignored in the Search state and asks for confirmation only when there is a result.
    QTest::newRow("Esc while searching does nothing")
        << false << int(Qt::Key_Escape) << -1 << false;
    QTest::newRow("Esc, Yes") << true << int(Qt::Key_Escape) << int(Answer::Yes) << true;
    QTest::newRow("Esc, No") << true << int(Qt::Key_Escape) << int(Answer::No) << false;
}

void TestStatementListScreen::closing()
{
    QFETCH(bool, withResult);
    QFETCH(int, key);
    QFETCH(int, answer);
    QFETCH(bool, closed);

    sale(kYamada, kSuzuki, QStringLiteral("壺"), QStringLiteral("100"));
    open();
    if (withResult) search(QStringLiteral("20240510"), kYamada);
    if (answer >= 0)
        m_env->messages.expect(Kind::YesNo, QStringLiteral("強制終了します。よろしいですか？"),
                               Answer(answer));

    // The key is pressed on the focused field of the open screen.
    press(Qt::Key(key));

    QCOMPARE(m_screen->isVisible(), !closed);
    // Runs pending deleteLater calls, so a closed screen is freed and the QPointer becomes null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(m_screen.isNull(), closed);  // closing frees the screen
    verifyMessages(m_env->messages);
}

void TestStatementListScreen::opensInsideMainWindowArea()
{
    openInArea();

    // The sub-window is active before the screen is shown; its first activation follows.
    QTRY_COMPARE(m_screen->dedDenpyoHizuke()->text(),
                 QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    QCOMPARE(focused(), m_screen->dedDenpyoHizuke());
    verifyMessages(m_env->messages);
}

void TestStatementListScreen::noOrganizerCloses_data()
{
    QTest::addColumn<bool>("inArea");

    QTest::newRow("own window") << false;
    QTest::newRow("inside the main window's area") << true;
}

void TestStatementListScreen::noOrganizerCloses()
{
    QFETCH(bool, inArea);

    // A blank organizer makes the screen show an error and close itself as soon as it opens.
    m_env->app.CurShusaiNM = QStringLiteral(" ");
    m_env->messages.expect(Kind::Error, QStringLiteral("『主催名入力』を先に行って下さい。"));
    if (inArea) {
        openInArea();
    } else {
        // Unlike open(), this path does not wait for activation, because the screen may already be
        // closing.
        m_screen = new TfrmGTN1120(m_env->context(), [this] { return m_lookup.get(); });
        m_screen->show();
        m_screen->activateWindow();
    }
    // Waits until the screen is either already deleted or hidden.
    QTRY_VERIFY(!m_screen || !m_screen->isVisible());

    // Flushing deferred deletes must free the screen in both cases: in the area the sub-window
    // deletes on close.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(m_screen.isNull());
    verifyMessages(m_env->messages);
}

QTEST_MAIN(TestStatementListScreen)
#include "tst_statement_list_screen.moc"
