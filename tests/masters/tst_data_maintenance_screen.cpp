/*
 * Qt Test suite for the data maintenance screen TfrmGTN1900. Each test gets a fresh ScreenTestEnv
 * whose user is ZENKEN and whose six main tables hold one row each, so a delete shows as one table
 * dropping to zero while the others stay at one. kTables and kButtons are parallel: index i pairs
 * a delete button with the table it should empty, and the data rows of deleteButton use the same
 * index with the expected request code and message. Further tests cover the layout, repeated
 * presses, administrator-only buttons, failed service results, ignored keys, and tax rates already
 * loaded into the main window.
 */
#include "masters/data_maintenance_screen.h"
#include "masters/master_screens_registration.h"
#include "screen_test_env.h"
#include "shell/main_form.h"
#include "test_support.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

using krb::ClientTable;
using krb::MainTables;
using krb::TfrmGTN1900;
using krb::test::focused;
using krb::test::openScreen;
using krb::test::press;
using krb::test::pressButton;
using krb::test::ScriptedMessages;
using krb::test::verifyMessages;
using Kind = ScriptedMessages::Kind;

namespace {

using TablePick = ClientTable MainTables::*;

// The order must match kButtons and the indexes in deleteButton_data.
const QList<std::pair<const char*, TablePick>> kTables = {
    {"cdsMainKaiin", &MainTables::cdsMainKaiin},   {"cdsMainTanto", &MainTables::cdsMainTanto},
    {"cdsMainSyohn", &MainTables::cdsMainSyohn},   {"cdsMainZeikn", &MainTables::cdsMainZeikn},
    {"cdsMainKeisan", &MainTables::cdsMainKeisan}, {"cdsMainSaiban", &MainTables::cdsMainSaiban},
};

// The array order is also the Tab order: deleteButton expects Tab to move from each button to the
// next and from the last one to btnModoru.
const char* const kButtons[] = {"btnDeleteKaiin",    "btnDeleteTantosya",  "btnDeleteSyohin",
                                "btnDeleteSyohizei", "btnDeleteKeisansyo", "btnDeleteSaiban"};

// One row in every main table, with a value in its first field.
void fillAll(MainTables& tables)
{
    // Append, set field 0 to "1", Post: each table ends with a RecordCount of 1.
    for (const auto& [name, pick] : kTables) {
        ClientTable& table = tables.*pick;
        table.Append();
        table.Fields(0).SetAsString(QStringLiteral("1"));
        table.Post();
    }
}

}  // namespace

class TestDataMaintenanceScreen : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void layout();
    void deleteButton_data();
    void deleteButton();
    void pressedTwice();
    void onlyTheAdministratorGetsButtons_data();
    void onlyTheAdministratorGetsButtons();
    void failure_data();
    void failure();
    void keys();
    void ratesInForceAreNotRefilled();

private:
    void open();
    QPushButton* button(const char* name) const;

    std::unique_ptr<krb::test::ScreenTestEnv> m_env;
    std::unique_ptr<TfrmGTN1900> m_screen;
};

void TestDataMaintenanceScreen::init()
{
    m_env = std::make_unique<krb::test::ScreenTestEnv>();
    // With this user, tests that set no administrator find the delete buttons.
    m_env->app.UserCD = QStringLiteral("ZENKEN");
    fillAll(m_env->tables);
}

void TestDataMaintenanceScreen::cleanup()
{
    // The screen was built from the environment's context, so it is destroyed first.
    m_screen.reset();
    m_env.reset();
}

void TestDataMaintenanceScreen::open()
{
    m_screen = std::make_unique<TfrmGTN1900>(m_env->context());
    QVERIFY(openScreen(m_screen.get()));
}

QPushButton* TestDataMaintenanceScreen::button(const char* name) const
{
    // Returns nullptr when no such button exists, which onlyTheAdministratorGetsButtons relies on.
    return m_screen->findChild<QPushButton*>(QLatin1String(name));
}

void TestDataMaintenanceScreen::layout()
{
    open();
    QCOMPARE(m_screen->windowTitle(), QStringLiteral("データメンテナンス"));
    QCOMPARE(m_screen->findChild<QLabel*>(QStringLiteral("lblPID"))->text(),
             QStringLiteral("PID：GTN1900 データメンテナンス処理"));
    QCOMPARE(m_screen->messageLine()->text(), QStringLiteral("　削除項目を選択して下さい。"));
    QStringList groups;
    for (QGroupBox* g : m_screen->findChildren<QGroupBox*>()) groups << g->title();
    QCOMPARE(groups, (QStringList{"マスタテーブル関連", "データテーブル関連"}));
    QStringList captions;
    for (const char* name : kButtons) captions << button(name)->text();
    QCOMPARE(captions, (QStringList{"会員マスタ削除", "担当者マスタ削除", "商品マスタ削除",
                                    "消費税マスタ削除", "計算書データ削除", "採番データ削除"}));
    QCOMPARE(button("btnModoru")->text(), QStringLiteral("F12　：　戻　る"));
    // The screen opens with focus on the return button.
    QCOMPARE(focused(), button("btnModoru"));
}

void TestDataMaintenanceScreen::deleteButton_data()
{
    QTest::addColumn<int>("index");  // into kButtons and kTables
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("done");

    QTest::newRow("members") << 0 << "1910" << " 会員マスタ削除完了。";
    QTest::newRow("staff") << 1 << "1920" << " 担当者マスタ初期化完了。";
    QTest::newRow("products") << 2 << "1930" << " 商品マスタ削除完了。";
    QTest::newRow("tax rates") << 3 << "1940" << " 消費税マスタ初期化完了。";
    QTest::newRow("statements") << 4 << "1950" << " 計算書全データ削除完了。";
    QTest::newRow("numbering") << 5 << "1980" << " 採番マスタ初期化完了。";
}

void TestDataMaintenanceScreen::deleteButton()
{
    QFETCH(int, index);
    QFETCH(QString, code);
    QFETCH(QString, done);

    open();
    button(kButtons[index])->setFocus();
    press(Qt::Key_Return);
    // No question, no notice: only the message line tells.
    verifyMessages(m_env->messages);
    QVERIFY(m_env->messages.shown().isEmpty());
    QCOMPARE(m_screen->messageLine()->text(), done);
    QCOMPARE(m_env->service.codes(), QStringList{code});
    // Only the table at the pressed index is emptied; the other five keep their row.
    for (qsizetype t = 0; t < kTables.size(); ++t)
        QCOMPARE((m_env->tables.*kTables[t].second).RecordCount(), t == index ? 0 : 1);
    QVERIFY(m_screen->isEnabled());
    // The keyboard goes on from the button just pressed: Tab moves on from it, F12 leaves.
    QCOMPARE(focused(), button(kButtons[index]));
    press(Qt::Key_Tab);
    // For index 5, the last delete button, Tab goes on to btnModoru.
    QCOMPARE(focused(), index + 1 < 6 ? button(kButtons[index + 1]) : button("btnModoru"));
    press(Qt::Key_F12);
    QVERIFY(!m_screen->isVisible());
    // Leaving with F12 sends no further request.
    QCOMPARE(m_env->service.codes().size(), 1);
}

void TestDataMaintenanceScreen::pressedTwice()
{
    open();
    // The second press, on an already empty table, still sends the request and shows the same
    // message, so two calls are counted.
    for (int i = 0; i < 2; ++i) {
        pressButton(m_screen.get(), "btnDeleteKaiin");
        QCOMPARE(m_screen->messageLine()->text(), QStringLiteral(" 会員マスタ削除完了。"));
        QCOMPARE(m_env->tables.cdsMainKaiin.RecordCount(), 0);
    }
    QCOMPARE(m_env->service.calls(krb::requests::ClearKaiin), 2);
    verifyMessages(m_env->messages);
}

void TestDataMaintenanceScreen::onlyTheAdministratorGetsButtons_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("admin");
    QTest::addColumn<bool>("buttons");

    QTest::newRow("default administrator") << "ZENKEN" << "ZENKEN" << true;
    QTest::newRow("another user") << "USER01" << "ZENKEN" << false;
    // The user code must match exactly: "zenken" is not "ZENKEN".
    QTest::newRow("exactly, not ignoring case") << "zenken" << "ZENKEN" << false;
    QTest::newRow("administrator from KRB.INI") << "KANRI" << "KANRI" << true;
    QTest::newRow("the default no longer") << "ZENKEN" << "KANRI" << false;
}

void TestDataMaintenanceScreen::onlyTheAdministratorGetsButtons()
{
    QFETCH(QString, user);
    QFETCH(QString, admin);
    QFETCH(bool, buttons);

    m_env->app.UserCD = user;
    m_env->app.AdminUserCD = admin;
    open();
    for (const char* name : kButtons) QCOMPARE(button(name) != nullptr, buttons);
    QVERIFY(button("btnModoru"));
    // The descriptions are there for everyone.
    QStringList texts;
    for (QLabel* label : m_screen->findChildren<QLabel*>()) texts << label->text();
    QVERIFY(texts.contains(QStringLiteral("会員マスタのデータを全て削除します。")));
    QVERIFY(texts.contains(QStringLiteral("採番マスタのデータを全て削除します。")));
    // With buttons, seven actions exist; without them, one remains.
    QCOMPARE(m_screen->findChildren<QAction*>().size(), buttons ? 7 : 1);
}

void TestDataMaintenanceScreen::failure_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("withErrorRows");
    QTest::addColumn<QStringList>("errors");

    // -999 brings a session message instead of the error dialog; -9 with no error rows shows the
    // E00003 row, and with the service's own rows shows those instead.
    QTest::newRow("lost connection") << -999 << false << QStringList();
    QTest::newRow("refused without errors")
        << -9 << false << QStringList{QStringLiteral("E00003|更新処理に失敗しました。")};
    QTest::newRow("refused with its own errors")
        << -9 << true << QStringList{QStringLiteral("E99999|サーバーの拒否")};
}

void TestDataMaintenanceScreen::failure()
{
    QFETCH(int, result);
    QFETCH(bool, withErrorRows);
    QFETCH(QStringList, errors);

    // Only the ClearKeisansyo request is forced, so the statement table keeps its row.
    m_env->service.force(krb::requests::ClearKeisansyo, result);
    if (withErrorRows)
        m_env->service.setError(
            QStringLiteral("E99999"), QStringLiteral("サーバーの拒否"));
    open();
    QStringList shown;
    if (result == -999)
        m_env->messages.expect(
            Kind::Error, QStringLiteral("サーバーとのセッションが切断されました。再実行して下さい。"));
    else
        m_env->expectErrorDialog(&shown);
    pressButton(m_screen.get(), "btnDeleteKeisansyo");
    verifyMessages(m_env->messages);
    QCOMPARE(shown, errors);
    // After a failure the message line is cleared, and focus stays on the pressed button.
    QCOMPARE(m_screen->messageLine()->text(), QString());
    QCOMPARE(m_env->tables.cdsMainKeisan.RecordCount(), 1);
    QVERIFY(m_screen->isEnabled());
    QCOMPARE(focused(), button("btnDeleteKeisansyo"));
}

void TestDataMaintenanceScreen::keys()
{
    open();
    button("btnDeleteSaiban")->setFocus();
    // None of these keys moves focus, sends a request or closes the screen.
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_F8, Qt::Key_F10, Qt::Key_F11}) press(key);
    QCOMPARE(focused(), button("btnDeleteSaiban"));
    QVERIFY(m_screen->isVisible());
    QCOMPARE(m_env->service.codes().size(), 0);
    press(Qt::Key_F12);
    QVERIFY(!m_screen->isVisible());
    verifyMessages(m_env->messages);
    QVERIFY(m_env->messages.shown().isEmpty());
}

void TestDataMaintenanceScreen::ratesInForceAreNotRefilled()
{
    // Opened from the menu of the real main window.
    krb::TMainForm::Setup setup;
    // The form is not set to start when first shown.
    setup.startOnFirstShow = false;
    krb::registerMasterScreens(setup.screens);
    krb::TMainForm form(m_env->messages, m_env->errorModule, std::move(setup));
    form.state().UserCD = QStringLiteral("ZENKEN");
    // One tax row at 8 is loaded into the form by ZeiritsuAccessExecute before the screen opens,
    // so it is in force when the table is cleared.
    krb::test::fillTable(form.tables().cdsMainZeikn,
                         {krb::test::masterRow({"01", "1", "8", "2014/04/01", "2019/09/30"})});
    form.ZeiritsuAccessExecute();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // The menu item GTN1900IF opens the screen, which lastInstance("GTN1900") then returns.
    form.choose(QStringLiteral("GTN1900IF"));
    auto* screen = qobject_cast<TfrmGTN1900*>(form.lastInstance(QStringLiteral("GTN1900")));
    QVERIFY(screen);
    screen->findChild<QPushButton*>(QStringLiteral("btnDeleteSyohizei"))->click();
    QCOMPARE(form.tables().cdsMainZeikn.RecordCount(), 0);
    QCOMPARE(screen->messageLine()->text(), QStringLiteral(" 消費税マスタ初期化完了。"));
    // 8 % stays in force until something refills the rates.
    QCOMPARE(form.GetZeiritsu(QStringLiteral("2015/01/01")).percent().raw(), 80000);
    verifyMessages(m_env->messages);
}

// QTEST_MAIN creates the application and runs the slots; the moc include is needed because
// Q_OBJECT is declared in this .cpp.
QTEST_MAIN(TestDataMaintenanceScreen)
#include "tst_data_maintenance_screen.moc"
