/*
 * Tests krb::Screen's keyboard and message handling through TestScreen, a small subclass with one
 * plain field, one bound field and two action buttons. init builds a fresh ScreenTestEnv and
 * screen before every test function and data row, and cleanup destroys the screen before the
 * environment whose context it was built from. The key tests send clicks to a field and check
 * which action ran, where focus went, and whether the key reached the field or a window shortcut.
 * Other tests cover field colours, sizing with the application's allowances, the yes/no questions,
 * the failure report and nested busy cursors. Messages go through the environment's scripted
 * layer: a test says what it expects, then verifies.
 */
#include "app_core/app_state.h"
#include "app_core/error_table.h"
#include "data/client_table.h"
#include "data/schema.h"
#include "screen_test_env.h"
#include "shell/busy_cursor.h"
#include "shell/db_edit.h"
#include "shell/error_dialog.h"
#include "shell/error_reporter.h"
#include "shell/field_colour.h"
#include "shell/screen.h"
#include "test_support.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace schema = krb::schema;
using krb::test::ScriptedMessages;
using Kind = ScriptedMessages::Kind;
using Answer = krb::MessageLayer::Answer;

namespace {

// Records the keys that reach it.
class RecordingEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;
    // Every key code delivered to this field, in order, so a test can tell whether a key got past
    // the screen.
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // The key is recorded before the base class handles it, so keys the edit ignores are still
        // counted.
        keys << event->key();
        QLineEdit::keyPressEvent(event);
    }
};

// A screen with a plain field, a bound field, two buttons with their actions and keys.
class TestScreen : public krb::Screen
{
public:
    // Builds a table with one floating field limited to 0..100 and binds it to the DbEdit. It adds
    // two actions that only count their runs, gives F11 and F10 to their buttons, and swallows F8.
    explicit TestScreen(const krb::ScreenContext& context)
        : Screen(context, QStringLiteral("GTN9999"), QStringLiteral("試験画面"))
    {
        // The range 0 to 100 is what refusedValueStopsTheKey goes past with 150.
        table.SetDeclaredFields(
            {krb::FieldDef::floating(schema::zeiritsu::Zeiritsu).withRange(0, 100)});
        table.CreateDataSet();
        auto* layout = new QVBoxLayout(this);
        plain = new RecordingEdit(this);
        plain->setObjectName(QStringLiteral("plain"));
        bound = new krb::DbEdit(context.messages, this);
        bound->setObjectName(QStringLiteral("bound"));
        bound->setDataField(&table, schema::zeiritsu::Zeiritsu);
        actKousin = addScreenAction(QStringLiteral("actKousin"), QStringLiteral("更新"),
                                    [this] { ++kousinRuns; });
        actCancel = addScreenAction(QStringLiteral("actCancel"), QStringLiteral("取消"),
                                    [this] { ++cancelRuns; });
        btnKousin = addActionButton(actKousin, QStringLiteral("btnKousin"),
                                    QStringLiteral("F11 　：　 更　新"));
        btnCancel = addActionButton(actCancel, QStringLiteral("btnCancel"),
                                    QStringLiteral("F10　：　キャンセル"));
        for (QWidget* w : std::initializer_list<QWidget*>{plain, bound, btnKousin, btnCancel})
            layout->addWidget(w);
        // The key is tied to both the button and the action. functionKey shows that an enabled key
        // moves focus to the button and then runs the action once.
        bindKey(Qt::Key_F11, btnKousin, actKousin);
        bindKey(Qt::Key_F10, btnCancel, actCancel);
        // F8 gets no action. The screen still eats it, so it reaches neither the field nor a
        // window shortcut on F8.
        swallowKey(Qt::Key_F8);
    }

    using Screen::reportFailure;

    krb::ClientTable table;
    RecordingEdit* plain = nullptr;
    krb::DbEdit* bound = nullptr;
    QAction* actKousin = nullptr;
    QAction* actCancel = nullptr;
    QPushButton* btnKousin = nullptr;
    QPushButton* btnCancel = nullptr;
    // Run counters that the action callbacks increase and the tests read.
    int kousinRuns = 0;
    int cancelRuns = 0;
};

}  // namespace

class TestScreen_ : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void functionKey_data();
    void functionKey();
    void refusedValueStopsTheKey();
    void enterPressesFocusedButton_data();
    void enterPressesFocusedButton();
    void fieldColours_data();
    void fieldColours();
    void sizeAllowances();
    void questions_data();
    void questions();
    void reportFailure_data();
    void reportFailure();
    void busyCursorNests();

private:
    void showActive();

    std::unique_ptr<krb::test::ScreenTestEnv> m_env;
    std::unique_ptr<TestScreen> m_screen;
};

void TestScreen_::init()
{
    m_env = std::make_unique<krb::test::ScreenTestEnv>();
    // A new environment and screen for each test function and each data row, so counters, focus
    // and scripted messages never carry over.
    m_screen = std::make_unique<TestScreen>(m_env->context());
}

void TestScreen_::cleanup()
{
    m_screen.reset();
    m_env.reset();
}

void TestScreen_::showActive()
{
    // Shortcuts and focus checks need the screen shown and active.
    QVERIFY(krb::test::openScreen(m_screen.get()));
}

void TestScreen_::functionKey_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("kousinRuns");
    QTest::addColumn<int>("cancelRuns");
    QTest::addColumn<QString>("focusAfter");
    QTest::addColumn<bool>("reachesField");
    QTest::addColumn<int>("menuRuns");  // a window shortcut on the plain key

    const int none = int(Qt::NoModifier);
    QTest::newRow("F11 enabled") << int(Qt::Key_F11) << none << true << 1 << 0 << "btnKousin"
                                 << false << 0;
    // A disabled button cannot take the focus; the key is still eaten.
    QTest::newRow("F11 disabled") << int(Qt::Key_F11) << none << false << 0 << 0 << "plain"
                                  << false << 0;
    QTest::newRow("F10 enabled") << int(Qt::Key_F10) << none << true << 0 << 1 << "btnCancel"
                                 << false << 0;
    QTest::newRow("F8 swallowed") << int(Qt::Key_F8) << none << true << 0 << 0 << "plain"
                                  << false << 0;
    // Ctrl+F11 is not bound, so it reaches the field. It does not fire the window shortcut, whose
    // sequence is plain F11.
    QTest::newRow("Ctrl+F11 left to the field")
        << int(Qt::Key_F11) << int(Qt::ControlModifier) << true << 0 << 0 << "plain" << true
        << 0;
    // Keys the screen does not know stay with the menus.
    QTest::newRow("unbound F5") << int(Qt::Key_F5) << none << true << 0 << 0 << "plain"
                                << false << 1;
}

void TestScreen_::functionKey()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, enabled);
    QFETCH(int, kousinRuns);
    QFETCH(int, cancelRuns);
    QFETCH(QString, focusAfter);
    QFETCH(bool, reachesField);
    QFETCH(int, menuRuns);

    // A window-level action on the same plain key, parented to the screen so it dies with it. A
    // screen binding must win over it, while unknown keys such as F5 still fire it.
    auto* menuKey = new QAction(m_screen.get());
    menuKey->setShortcut(QKeySequence(key));
    m_screen->addAction(menuKey);
    QSignalSpy menuSpy(menuKey, &QAction::triggered);

    m_screen->actKousin->setEnabled(enabled);
    m_screen->actCancel->setEnabled(enabled);
    // The button's enabled state follows its action.
    QCOMPARE(m_screen->btnKousin->isEnabled(), enabled);
    showActive();
    m_screen->plain->setFocus();
    QCOMPARE(QApplication::focusWidget(), m_screen->plain);

    QTest::keyClick(m_screen->plain, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(m_screen->kousinRuns, kousinRuns);
    QCOMPARE(m_screen->cancelRuns, cancelRuns);
    QCOMPARE(QApplication::focusWidget()->objectName(), focusAfter);
    QCOMPARE(m_screen->plain->keys.contains(key), reachesField);
    QCOMPARE(menuSpy.count(), menuRuns);
}

void TestScreen_::refusedValueStopsTheKey()
{
    showActive();
    m_screen->bound->setFocus();
    QTest::keyClicks(m_screen->bound, QStringLiteral("150"));
    // The expectation is set before the F11 that leaves the field and triggers the check. The
    // message names the field's label and its allowed range.
    m_env->messages.expect(Kind::Error,
                      QStringLiteral("150 は項目 '消費税率' に適した値ではありません。"
                                     "0 から 100 の範囲が許されます"));

    QTest::keyClick(m_screen->bound, Qt::Key_F11);

    krb::test::verifyMessages(m_env->messages);
    // The refused value stops the key: the action does not run, focus stays in the field, and the
    // field stays null.
    QCOMPARE(m_screen->kousinRuns, 0);
    QCOMPARE(QApplication::focusWidget(), m_screen->bound);
    QVERIFY(m_screen->table.FieldByName(schema::zeiritsu::Zeiritsu).IsNull());

    // Corrected, the same key goes through.
    m_screen->bound->selectAll();
    // selectAll just before makes this 8 replace the refused 150 instead of producing 1508.
    QTest::keyClicks(m_screen->bound, QStringLiteral("8"));
    QTest::keyClick(m_screen->bound, Qt::Key_F11);
    QCOMPARE(m_screen->kousinRuns, 1);
    QCOMPARE(QApplication::focusWidget(), m_screen->btnKousin);
    // Once the value is accepted, F11 posts it to the table as 8.0, runs the action and moves
    // focus to the button.
    QCOMPARE(m_screen->table.FieldByName(schema::zeiritsu::Zeiritsu).AsFloat(), 8.0);
}

void TestScreen_::enterPressesFocusedButton_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("onButton");
    QTest::addColumn<int>("runs");

    QTest::newRow("Return on button") << int(Qt::Key_Return) << true << 1;
    QTest::newRow("keypad Enter on button") << int(Qt::Key_Enter) << true << 1;
    // Return in a plain field clicks nothing, not even a button the screen has.
    QTest::newRow("Return in a field") << int(Qt::Key_Return) << false << 0;
}

void TestScreen_::enterPressesFocusedButton()
{
    QFETCH(int, key);
    QFETCH(bool, onButton);
    QFETCH(int, runs);

    showActive();
    // The cast gives both branches of the conditional the common type QWidget*.
    QWidget* target = onButton ? static_cast<QWidget*>(m_screen->btnCancel) : m_screen->plain;
    target->setFocus();
    QSignalSpy clicked(m_screen->btnCancel, &QPushButton::clicked);
    QTest::keyClick(target, Qt::Key(key));
    QCOMPARE(clicked.count(), runs);
    QCOMPARE(m_screen->cancelRuns, runs);
}

void TestScreen_::fieldColours_data()
{
    QTest::addColumn<int>("colour");
    QTest::addColumn<QColor>("rgb");

    QTest::newRow("key") << int(krb::FieldColour::Key) << QColor(255, 255, 0);
    QTest::newRow("input") << int(krb::FieldColour::Input) << QColor(255, 255, 255);
    QTest::newRow("fixed") << int(krb::FieldColour::Fixed) << QColor(166, 202, 240);
    QTest::newRow("error") << int(krb::FieldColour::Error) << QColor(255, 0, 0);
}

void TestScreen_::fieldColours()
{
    QFETCH(int, colour);
    QFETCH(QColor, rgb);

    QLineEdit edit;
    QCheckBox box;
    // Start from another colour so the call has to change something.
    const auto other = colour == int(krb::FieldColour::Error) ? krb::FieldColour::Key
                                                              : krb::FieldColour::Error;
    // Starting from a different colour means the later call must actually change the palette.
    krb::setFieldColour(&edit, other);
    krb::setFieldColour(&box, other);

    krb::setFieldColour(&edit, krb::FieldColour(colour));
    krb::setFieldColour(&box, krb::FieldColour(colour));

    // Edits take the colour in the Base role. Other widgets take it in Window with
    // autoFillBackground on, so it paints on widgets without a text area. fieldColour reads back
    // the colour that was set.
    QCOMPARE(edit.palette().color(QPalette::Base), rgb);
    QCOMPARE(int(krb::fieldColour(&edit)), colour);
    QCOMPARE(box.palette().color(QPalette::Window), rgb);
    QVERIFY(box.autoFillBackground());
    QCOMPARE(int(krb::fieldColour(&box)), colour);
}

void TestScreen_::sizeAllowances()
{
    m_env->app.WidthAllowance = 24;
    m_env->app.HeightAllowance = -10;
    m_screen->sizeToPanels(QSize(640, 480));
    // The allowances are added to the panel size: 640 + 24 = 664 wide and 480 - 10 = 470 high.
    QCOMPARE(m_screen->size(), QSize(664, 470));
    QCOMPARE(m_screen->windowTitle(), QStringLiteral("試験画面"));
    QCOMPARE(m_screen->programId(), QStringLiteral("GTN9999"));
}

void TestScreen_::questions_data()
{
    QTest::addColumn<bool>("forcedExit");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("text");

    const QString discard = QStringLiteral("編集を破棄します。よろしいですか？");
    const QString exit = QStringLiteral("強制終了します。よろしいですか？");
    QTest::newRow("discard yes") << false << true << discard;
    QTest::newRow("discard no") << false << false << discard;
    QTest::newRow("exit yes") << true << true << exit;
    QTest::newRow("exit no") << true << false << exit;
}

void TestScreen_::questions()
{
    QFETCH(bool, forcedExit);
    QFETCH(bool, yes);
    QFETCH(QString, text);

    // The scripted layer answers with Yes or No. The question must return that answer and show
    // exactly this text.
    m_env->messages.expect(Kind::YesNo, text, yes ? Answer::Yes : Answer::No);
    const bool answer = forcedExit ? m_screen->confirmForcedExit()
                                   : m_screen->confirmDiscardEdits();
    QCOMPARE(answer, yes);
    krb::test::verifyMessages(m_env->messages);
    // value(0) gives an empty entry when nothing was shown, so the comparison fails instead of
    // reading past the list.
    QCOMPARE(m_env->messages.shown().value(0).text, text);
}

void TestScreen_::reportFailure_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("returned");  // "code|message" rows from the service
    QTest::addColumn<QStringList>("shown");     // error table rows, empty: no dialog
    QTest::addColumn<QString>("errorClass");

    const QString fallback = QStringLiteral("E00003|更新処理に失敗しました。");
    // Service errors coded E are listed in a dialog with class "1". With no rows, or with another
    // negative result, the fallback E00003 row is shown instead. A SYS code gives class "2" and a
    // plain message. The connection-lost row gets a fixed error message, no dialog and an empty
    // class, and its returned row is never shown.
    QTest::newRow("errors of the service")
        << -9 << QStringList{QStringLiteral("E10001|重複しています"), QStringLiteral("E10002|二")}
        << QStringList{QStringLiteral("E10001|重複しています"), QStringLiteral("E10002|二")}
        << "1";
    QTest::newRow("no errors returned") << -9 << QStringList{} << QStringList{fallback} << "1";
    QTest::newRow("other negative") << -5 << QStringList{} << QStringList{fallback} << "1";
    QTest::newRow("system error")
        << -9 << QStringList{QStringLiteral("SYS00002|壊れています")}
        << QStringList{QStringLiteral("SYS00002|壊れています")} << "2";
    QTest::newRow("connection lost")
        << -999 << QStringList{QStringLiteral("E10001|使われない")} << QStringList{} << "";
}

void TestScreen_::reportFailure()
{
    QFETCH(int, result);
    QFETCH(QStringList, returned);
    QFETCH(QStringList, shown);
    QFETCH(QString, errorClass);

    krb::ClientTable errors(QStringLiteral("errors"), krb::errorTableFields());
    QList<QStringList> rows;
    for (const QString& r : returned) rows << r.split(QLatin1Char('|'));
    krb::test::fillTable(errors, rows);
    // An older entry is put in the module's error table first; the class "1" checks expect only
    // the new rows, so the report must not show it.
    krb::AddError(m_env->errorModule.cdsError, QStringLiteral("OLD"), QStringLiteral("前回"));

    QStringList seen;
    if (result == krb::service::kConnectionLost)
        m_env->messages.expect(Kind::Error,
                          QStringLiteral("サーバーとのセッションが切断されました。再実行して下さい。"));
    else m_env->messages.onDialog(
        [&](QDialog& dialog) {
            // The dialog is found by its title. Its dgrError list is visible when errors are
            // listed and hidden when a plain message is shown, and the callback records which case
            // happened.
            auto* list = dialog.findChild<QTableView*>(QStringLiteral("dgrError"));
            if (list->isVisibleTo(&dialog)) {
                for (int r = 0; r < list->model()->rowCount(); ++r)
                    seen << list->model()->index(r, 0).data().toString() + QLatin1Char('|')
                            + list->model()->index(r, 1).data().toString();
            } else {
                seen << QStringLiteral("message");
            }
            // Accepting closes the scripted dialog so reportFailure can return.
            return int(QDialog::Accepted);
        },
        QStringLiteral("メッセージウインドウ"));

    const QString got = m_screen->reportFailure(result, errors.GetData(),
                                                QStringLiteral("E00003"),
                                                QStringLiteral("更新処理に失敗しました。"));
    QCOMPARE(got, errorClass);
    if (errorClass == QLatin1String("1")) QCOMPARE(seen, shown);
    else if (errorClass == QLatin1String("2"))
        QCOMPARE(seen, QStringList{QStringLiteral("message")});
    else QVERIFY(seen.isEmpty());
    krb::test::verifyMessages(m_env->messages);
}

// The override cursor is a stack. Each BusyCursor pushes on creation and pops on destruction, so
// after the inner one ends the outer cursor is still set, and after both end none is left.
void TestScreen_::busyCursorNests()
{
    QVERIFY(!QGuiApplication::overrideCursor());
    {
        krb::BusyCursor outer;
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            krb::BusyCursor inner;
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        QVERIFY(QGuiApplication::overrideCursor());
    }
    QVERIFY(!QGuiApplication::overrideCursor());
}

// QTEST_MAIN gives a QApplication, which the widgets need.
QTEST_MAIN(TestScreen_)
#include "tst_screen.moc"
