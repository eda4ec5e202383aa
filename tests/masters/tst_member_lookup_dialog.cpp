/*
 * Tests the member lookup dialog TfrmGTN1110 by running it modally through execLookup.
 * expectLookup queues a handler on the environment's scripted messages, matched by the dialog
 * caption. Once the dialog is shown and active, the handler presses keys and records what it saw
 * into local flags, and the test asserts on those flags after execLookup returns. init builds a
 * fresh environment with the stored members, a registration dialog and the lookup, which reaches
 * the registration only through a callback; cleanup destroys them in reverse order. The outcome of
 * a choice is read back from three app slots by selection().
 */
#include "data/data_service.h"
#include "masters/member_lookup_dialog.h"
#include "masters/member_registration_dialog.h"
#include "masters/member_registration_screen.h"
#include "screen_test_env.h"
#include "shell/db_edit.h"
#include "test_support.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <functional>
#include <memory>

using krb::TfrmGTN1110;
using krb::TfrmGTN1111;
using krb::test::focused;
using krb::test::press;
using krb::test::retype;
using krb::test::ScriptedMessages;
using krb::test::verifyMessages;
using Kind = ScriptedMessages::Kind;
using Answer = krb::MessageLayer::Answer;

namespace {

// Caption used both to match the lookup's handler in expectLookup and to check the dialog's window
// title.
const QString kCaption = QStringLiteral("会員名照会");

}  // namespace

// Each slot gets a fresh environment, registration and lookup from init, so no test sees another's
// edits or chosen member.
class TestMemberLookupDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void choose_data();
    void choose();
    void onlyItsKeysLeave();
    void heldEnterChoosesNothing();
    void fetchResults_data();
    void fetchResults();
    void registerThenChooseTheNewMember();

private:
    // Queues the lookup, driven by drive once it is up.
    void expectLookup(std::function<void(QDialog&)> drive);
    QPushButton* button(const char* name) const
    {
        // Finds a button by object name among the lookup's children, for checks such as whether
        // btnKettei is enabled.
        return krb::test::button(m_lookup.get(), name);
    }
    // Precondition: the grid must already hold focus, which the helper checks before moving.
    void moveTo(int row);
    QStringList selection() const;

    // Owns the tables, scripted messages, service and app slots that both dialogs use through
    // context().
    std::unique_ptr<krb::test::ScreenTestEnv> m_env;
    std::unique_ptr<TfrmGTN1111> m_registration;
    std::unique_ptr<TfrmGTN1110> m_lookup;
};

void TestMemberLookupDialog::init()
{
    m_env = std::make_unique<krb::test::ScreenTestEnv>();
    krb::test::fillMembers(m_env->tables.cdsMainKaiin);
    m_registration = std::make_unique<TfrmGTN1111>(m_env->context());
    m_lookup = std::make_unique<TfrmGTN1110>(m_env->context());
    // The callback hands out a raw pointer, so the lookup never owns the registration; this is why
    // cleanup resets the lookup first.
    m_lookup->setRegistrationDialog([this] { return m_registration.get(); });
}

void TestMemberLookupDialog::cleanup()
{
    // Lookup first, since its callback captures this and reads m_registration; the environment
    // goes last because both dialogs were built from its context.
    m_lookup.reset();
    m_registration.reset();
    m_env.reset();
}

void TestMemberLookupDialog::expectLookup(std::function<void(QDialog&)> drive)
{
    // The dialog is activated and waited for so that press() reaches it. If activation fails,
    // drive is skipped and a warning is printed, so the test fails later on its own assertions.
    // The handler returns the dialog's own result code.
    m_env->messages.onDialog(
        [drive](QDialog& dialog) {
            dialog.activateWindow();
            if (QTest::qWaitForWindowActive(&dialog)) drive(dialog);
            else qWarning("the lookup did not become active");
            return dialog.result();
        },
        kCaption);
}

void TestMemberLookupDialog::moveTo(int row)
{
    QTableView* grid = m_lookup->grid();
    QCOMPARE(focused(), grid);
    krb::test::moveToRow(grid, row);
}

QStringList TestMemberLookupDialog::selection() const
{
    // Order is code, name, abbreviation, matching the chosen lists in choose_data.
    return {m_env->app.SelKaiinCD, m_env->app.SelKaiinNM, m_env->app.SelKaiinRyakusyo};
}

void TestMemberLookupDialog::choose_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("chosen");

    // Row 2 holds member 00000002 and row 3 holds 00000003. F9 and Enter in the list choose the
    // current row, while F12 leaves and empties all three slots.
    QTest::newRow("F9") << 2 << int(Qt::Key_F9) << QStringList{"00000002", "鈴木花子", "鈴木"};
    QTest::newRow("Enter in the list")
        << 3 << int(Qt::Key_Return) << QStringList{"00000003", "佐藤一郎", "佐藤"};
    QTest::newRow("F12 empties the slots") << 2 << int(Qt::Key_F12) << QStringList{"", "", ""};
}

void TestMemberLookupDialog::choose()
{
    QFETCH(int, row);
    QFETCH(int, key);
    QFETCH(QStringList, chosen);

    bool stillOpen = true;
    expectLookup([&](QDialog& dialog) {
        moveTo(row);
        // Whatever the slots hold, F12 leaves them empty.
        m_env->app.SelKaiinCD = QStringLiteral("99999999");
        m_env->app.SelKaiinNM = m_env->app.SelKaiinRyakusyo = QStringLiteral("残り");
        press(Qt::Key(key));
        // Read inside the handler, before execLookup returns, to prove the chosen key itself
        // closed the dialog.
        stillOpen = dialog.isVisible();
    });
    const bool result = m_lookup->execLookup();
    verifyMessages(m_env->messages);
    QVERIFY(!stillOpen);
    // execLookup reports true exactly when a member code was chosen: the F12 row has an empty code
    // and expects false.
    QCOMPARE(result, !chosen.first().isEmpty());
    QCOMPARE(selection(), chosen);
}

void TestMemberLookupDialog::onlyItsKeysLeave()
{
    // Checks the caption, the missing close button, the identification label, the column headers
    // and the first row. It then shows that neither Esc nor close() ends the lookup; only F12
    // does.
    bool openAfterEsc = false;
    bool openAfterClose = false;
    expectLookup([&](QDialog& dialog) {
        QCOMPARE(dialog.windowTitle(), kCaption);
        QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("lblPID"))->text(),
                 QStringLiteral("PID：GTN1110 会員名照会"));
        QAbstractItemModel* model = m_lookup->grid()->model();
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("会員コード"));
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("会員名略称"));
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(),
                 QStringLiteral("会      員       名"));
        QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("山田"));
        press(Qt::Key_Escape);
        openAfterEsc = dialog.isVisible();
        // Closing the window directly must not end the lookup either; openAfterClose records that
        // it stayed visible.
        dialog.close();
        openAfterClose = dialog.isVisible();
        press(Qt::Key_F12);
    });
    QVERIFY(!m_lookup->execLookup());
    verifyMessages(m_env->messages);
    QVERIFY(openAfterEsc);
    QVERIFY(openAfterClose);
    QVERIFY(!m_lookup->isVisible());
}

void TestMemberLookupDialog::heldEnterChoosesNothing()
{
    bool openAfterRepeat = false;
    expectLookup([&](QDialog& dialog) {
        QTableView* grid = m_lookup->grid();
        QCOMPARE(focused(), grid);
        // The Enter that opened the lookup, still held down: only repeats arrive.
        for (QWidget* target : {static_cast<QWidget*>(grid), static_cast<QWidget*>(
                                                                button("btnModoru"))}) {
            target->setFocus();
            // The last argument marks the event as an auto-repeat.
            QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier,
                             QStringLiteral("\r"), true);
            QApplication::sendEvent(target, &repeat);
        }
        openAfterRepeat = dialog.isVisible();
        // Focus is moved back because the loop left it on btnModoru and moveTo requires the grid
        // to be focused.
        grid->setFocus();
        moveTo(2);
        press(Qt::Key_Return);
    });
    QVERIFY(m_lookup->execLookup());
    verifyMessages(m_env->messages);
    QVERIFY(openAfterRepeat);
    QCOMPARE(selection(), (QStringList{"00000002", "鈴木花子", "鈴木"}));
}

void TestMemberLookupDialog::fetchResults_data()
{
    QTest::addColumn<int>("result");  // 0: the real service on an empty member table
    QTest::addColumn<QString>("message");  // box text; "E...": an error dialog row
    // Expected TfrmGTN1110::State after loading; focus is the object name that should hold focus
    // when the dialog appears.
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("focus");

    using State = TfrmGTN1110::State;
    // A lost connection shows a box and locks the dialog with focus on btnModoru. Service errors
    // show the error dialog row and also lock it. No data leaves Editing with the list focused,
    // and an empty member table gives Search with focus on btnKaiinToroku.
    QTest::newRow("connection lost")
        << int(krb::service::kConnectionLost)
        << "サーバーとのセッションが切断されました。再実行して下さい。" << int(State::Locked)
        << "btnModoru";
    QTest::newRow("errors") << int(krb::service::kErrors) << "E90009|取得に失敗しました。"
                            << int(State::Locked) << "btnModoru";
    QTest::newRow("none found") << int(krb::service::kNoData) << "" << int(State::Editing)
                                << "dgrDTL";
    QTest::newRow("no members") << 0 << "" << int(State::Search) << "btnKaiinToroku";
}

void TestMemberLookupDialog::fetchResults()
{
    QFETCH(int, result);
    QFETCH(QString, message);
    QFETCH(int, state);
    QFETCH(QString, focus);

    // Row 0 empties the stored table so the real service finds nothing; the others force the
    // result of GetKaiinMaster. The error text is set every time but shown only when the service
    // reports errors.
    if (result == 0) m_env->tables.cdsMainKaiin.EmptyDataSet();
    else
        m_env->service.force(krb::requests::GetKaiinMaster, result);
    m_env->service.setError(QStringLiteral("E90009"), QStringLiteral("取得に失敗しました。"));

    bool f9Enabled = false;
    bool f1Enabled = false;
    bool listEnabled = false;
    QString focusName;
    bool openAfterF9 = false;
    expectLookup([&](QDialog& dialog) {
        // focused() may return no widget, hence the check before objectName().
        focusName = focused() ? focused()->objectName() : QString();
        f9Enabled = button("btnKettei")->isEnabled();
        f1Enabled = button("btnKaiinToroku")->isEnabled();
        listEnabled = m_lookup->grid()->isEnabled();
        press(Qt::Key_F9);
        openAfterF9 = dialog.isVisible();
        // When F9 did not end the lookup, F12 does, so that execLookup can return.
        if (openAfterF9) press(Qt::Key_F12);
    });
    QStringList rows;
    // Messages starting with E are expected as error dialog rows collected into rows; other
    // non-empty text is expected as an error box, and an empty message expects nothing.
    if (message.startsWith(u'E')) m_env->expectErrorDialog(&rows);
    else if (!message.isEmpty()) m_env->messages.expect(Kind::Error, message);

    QVERIFY(!m_lookup->execLookup());
    verifyMessages(m_env->messages);
    if (message.startsWith(u'E')) QCOMPARE(rows, QStringList{message});
    QCOMPARE(int(m_lookup->state()), state);
    QCOMPARE(focusName, focus);
    // Locked disables both F9 and F1, and only Editing enables the list. For example, "none found"
    // expects F9 and F1 enabled and the list enabled, while "no members" (Search) enables F9 and
    // F1 but not the list.
    const bool locked = state == int(TfrmGTN1110::State::Locked);
    QCOMPARE(f9Enabled, !locked);
    QCOMPARE(f1Enabled, !locked);
    QCOMPARE(listEnabled, state == int(TfrmGTN1110::State::Editing));
    // Locked, F9 does nothing; otherwise it chooses the empty row and the lookup ends.
    QCOMPARE(openAfterF9, locked);
    // Every row ends with empty slots: either F9 chose the empty row or F12 left.
    QCOMPARE(selection(), (QStringList{"", "", ""}));
}

void TestMemberLookupDialog::registerThenChooseTheNewMember()
{
    bool registrationFocusOk = false;
    expectLookup([&](QDialog& dialog) {
        // F1 opens the registration dialog, which the second handler below drives before control
        // returns here.
        press(Qt::Key_F1);
        // Back from the registration, which the window system would do itself.
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // Four records: the three stored members plus the one just registered.
        QCOMPARE(m_lookup->cdsDTL.RecordCount(), 4);
        QCOMPARE(m_lookup->state(), TfrmGTN1110::State::Editing);
        QCOMPARE(focused(), m_lookup->grid());
        // Ctrl+End moves to the last row, the new member 00000004, which F9 then chooses.
        QTest::keyClick(m_lookup->grid(), Qt::Key_End, Qt::ControlModifier);
        press(Qt::Key_F9);
    });
    // Runs inside the registration dialog. The code arrives numbered as 00000004, the name is
    // typed, and three Enters step through to btnKousin. F11 then triggers the Yes/No question and
    // the notice queued below, leaves focus on btnModoru, and F12 closes the dialog.
    const auto registerOne = [&] {
        krb::MemberRegistrationScreen* screen = m_registration->screen();
        registrationFocusOk = focused() == screen->dedSyubetsuNM();
        QCOMPARE(screen->dedSyubetsuCD()->text(), QStringLiteral("00000004"));
        retype(screen->dedSyubetsuNM(), QStringLiteral("高橋次郎"));
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        QCOMPARE(focused()->objectName(), QStringLiteral("btnKousin"));
        press(Qt::Key_F11);
        QCOMPARE(focused()->objectName(), QStringLiteral("btnModoru"));
        press(Qt::Key_F12);
    };
    // A second handler, matched by the registration caption, so the lookup and the registration
    // each have their own driver.
    m_env->messages.onDialog(
        [&](QDialog& dialog) {
            dialog.activateWindow();
            if (QTest::qWaitForWindowActive(&dialog)) registerOne();
            return dialog.result();
        },
        QStringLiteral("会員名登録"));
    // Expected in this order during F11: the confirmation, answered Yes, then the success notice.
    m_env->messages.expect(Kind::YesNo, QStringLiteral("変更します。よろしいですか？"),
                          Answer::Yes);
    m_env->messages.expect(Kind::Notice, QStringLiteral("正常に更新されました。"));

    QVERIFY(m_lookup->execLookup());
    verifyMessages(m_env->messages);
    QVERIFY(registrationFocusOk);
    QVERIFY(!m_registration->isVisible());
    // The abbreviation was never typed, so it holds the name.
    QCOMPARE(selection(), (QStringList{"00000004", "高橋次郎", "高橋次郎"}));
    QCOMPARE(m_env->tables.cdsMainKaiin.RecordCount(), 4);
    // Every service call, made by the lookup or by the registration, carries the program id
    // GTN1100.
    for (const QString& id : m_env->service.programIds())
        QCOMPARE(id, QStringLiteral("GTN1100"));
}

QTEST_MAIN(TestMemberLookupDialog)
#include "tst_member_lookup_dialog.moc"
