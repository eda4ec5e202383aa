/*
 * Drives the member-name registration dialog TfrmGTN1111 with QtTest, building a fresh
 * ScreenTestEnv and dialog for each test function in init and dropping both in cleanup. Each test
 * hands a script to run, which registers it with the environment's message layer as the handler
 * for the dialog titled "会員名登録" and then executes the dialog. The script runs only once that
 * window is active. Message boxes the script will raise are queued beforehand with messages.expect
 * or expectErrorDialog, and verifyMessages afterwards checks that they all came. The tests cover
 * reloading on each show, where focus lands after each detail step, the F11 input check, how
 * leaving hides the dialog, and a refused commit.
 */
#include "data/schema.h"
#include "masters/member_master_screen.h"
#include "masters/member_registration_dialog.h"
#include "masters/member_registration_screen.h"
#include "screen_test_env.h"
#include "shell/db_edit.h"
#include "test_support.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <functional>
#include <memory>

namespace schema = krb::schema;
using krb::MemberRegistrationScreen;
using krb::TfrmGTN1111;
using krb::test::focused;
using krb::test::press;
using krb::test::pressButton;
using krb::test::retype;
using krb::test::ScriptedMessages;
using krb::test::verifyMessages;
using Kind = ScriptedMessages::Kind;
using Answer = krb::MessageLayer::Answer;

namespace {

// Column name of the member name, used to read values back from the member table and from the edit
// row cdsDTLE.
const QString kName = schema::kaiin::KaiinNM;
// Yes/no question raised before pending edits are thrown away; here 明細ｸﾘｱ, F10, F12 and the close
// box all raise it.
const QString kDiscard = QStringLiteral("編集を破棄します。よろしいですか？");
// F11 asks this question before committing, and the notice below follows a successful commit.
const QString kCommitQuestion = QStringLiteral("変更します。よろしいですか？");
const QString kUpdated = QStringLiteral("正常に更新されました。");

}  // namespace

class TestMemberRegistrationDialog : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init before and cleanup after every test function and every data row, so each
    // row starts with a freshly filled member table and a new dialog.
    void init();
    void cleanup();

    void loadsOnEveryShow();
    void focusAfterEachStep_data();
    void focusAfterEachStep();
    void f11WithOnlyTheNumberedCode_data();
    void f11WithOnlyTheNumberedCode();
    void leavingHides_data();
    void leavingHides();
    void commitRefused();

private:
    // Runs the dialog through the message layer, driven by drive once it is up.
    void run(std::function<void()> drive);
    // The registration screen held by the dialog, so it is only valid while m_dialog exists.
    MemberRegistrationScreen* screen() const { return m_dialog->screen(); }
    QPushButton* button(const char* name) const
    {
        // Finds a push button among the dialog's children by object name, through the shared test
        // helper.
        return krb::test::button(m_dialog.get(), name);
    }

    std::unique_ptr<krb::test::ScreenTestEnv> m_env;
    // Built from m_env's context, so cleanup releases it before m_env.
    std::unique_ptr<TfrmGTN1111> m_dialog;
};

void TestMemberRegistrationDialog::init()
{
    m_env = std::make_unique<krb::test::ScreenTestEnv>();
    // The tests below rely on this fill holding three members with codes 00000001 to 00000003,
    // including the name 鈴木花子.
    krb::test::fillMembers(m_env->tables.cdsMainKaiin);
    m_dialog = std::make_unique<TfrmGTN1111>(m_env->context());
}

void TestMemberRegistrationDialog::cleanup()
{
    m_dialog.reset();
    m_env.reset();
}

void TestMemberRegistrationDialog::run(std::function<void()> drive)
{
    // The message layer calls this handler when the titled dialog is executed, and the handler's
    // return value becomes the dialog's result. That value is whatever done() or the dialog's own
    // keys set while drive ran.
    m_env->messages.onDialog(
        [drive](QDialog& dialog) {
            // Key presses go to the focused widget, so the window must be active first. If it
            // never becomes active, drive is skipped with only a warning.
            dialog.activateWindow();
            if (QTest::qWaitForWindowActive(&dialog)) drive();
            else qWarning("the registration did not become active");
            return dialog.result();
        },
        QStringLiteral("会員名登録"));
    // Shows m_dialog through the message layer, which hands it to the handler registered just
    // above.
    m_env->messages.execDialog(*m_dialog);
}

void TestMemberRegistrationDialog::loadsOnEveryShow()
{
    // A QCOMPARE that fails inside this lambda returns from the lambda only, so the test function
    // goes on to its own checks after run.
    run([&] {
        QCOMPARE(m_dialog->windowTitle(), QStringLiteral("会員名登録"));
        QCOMPARE(m_dialog->findChild<QLabel*>(QStringLiteral("lblPID"))->text(),
                 QStringLiteral("PID：GTN1111会員名登録"));
        QCOMPARE(screen()->dedSyubetsuNM()->maxBytes(), 50);
        // The code is numbered as soon as the dialog shows: the highest filled code 00000003 plus
        // one gives 00000004, kept eight digits wide.
        QCOMPARE(screen()->dedSyubetsuCD()->text(), QStringLiteral("00000004"));
        QCOMPARE(focused(), screen()->dedSyubetsuNM());
        // A name longer than the member master's 30 bytes fits here.
        const QString longName = QStringLiteral("とてもながいなまえのかいいんさんです");
        retype(screen()->dedSyubetsuNM(), longName);
        QCOMPARE(screen()->dedSyubetsuNM()->text(), longName);
        // The Enters walk from the name to the abbreviation and on to 明細ｾｯﾄ, and the last of them
        // sets the row into the detail.
        press(Qt::Key_Return);
        retype(screen()->dedKaiinRyakusyo(), QStringLiteral("ながい"));
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        // Both boxes come while F11 is being handled, so they must be queued before the key is
        // pressed.
        m_env->messages.expect(Kind::YesNo, kCommitQuestion, Answer::Yes);
        m_env->messages.expect(Kind::Notice, kUpdated);
        press(Qt::Key_F11);
        // After the commit nothing is pending, so F12 leaves without a discard question.
        press(Qt::Key_F12);
    });
    verifyMessages(m_env->messages);
    QVERIFY(!m_dialog->isVisible());
    // The name went into the shared member table unshortened.
    QCOMPARE(krb::test::columnValues(m_env->tables.cdsMainKaiin, kName).last(),
             QStringLiteral("とてもながいなまえのかいいんさんです"));

    // Shown again: fetched anew and the next code numbered at once.
    run([&] {
        // Four rows: the three filled members plus the one committed on the first show.
        QCOMPARE(screen()->cdsDTL.RecordCount(), 4);
        // Numbering runs again on this show: the highest code is now 00000004, so 00000005.
        QCOMPARE(screen()->dedSyubetsuCD()->text(), QStringLiteral("00000005"));
        QCOMPARE(focused(), screen()->dedSyubetsuNM());
        press(Qt::Key_F12);
    });
    verifyMessages(m_env->messages);
    // Two shows and the reload after the commit account for the three fetches.
    QCOMPARE(m_env->service.calls(krb::requests::GetKaiinMaster), 3);
    // Every request carries GTN1100 rather than the dialog's own PID GTN1111, because the count of
    // GTN1100 equals the list size.
    QCOMPARE(m_env->service.programIds().first(), QStringLiteral("GTN1100"));
    QCOMPARE(m_env->service.programIds().count(QStringLiteral("GTN1100")),
             m_env->service.programIds().size());
}

void TestMemberRegistrationDialog::focusAfterEachStep_data()
{
    // step picks the action run in focusAfterEachStep; focus is the object name expected to hold
    // focus afterwards.
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("code");  // the code field afterwards

    // Steps that end with the edit row emptied expect an empty code. A refused entry keeps the
    // numbered 00000004, and F10 reloads and numbers it again.
    QTest::newRow("明細ｸﾘｱ") << "clear" << "dgrDTL" << "";
    QTest::newRow("明細削除") << "delete" << "dgrDTL" << "";
    QTest::newRow("明細ｾｯﾄ done") << "set" << "btnKousin" << "";
    QTest::newRow("明細ｾｯﾄ without edits") << "set nothing" << "btnMesaiSet" << "";
    QTest::newRow("明細ｾｯﾄ duplicate") << "duplicate" << "btnMesaiSet" << "00000004";
    QTest::newRow("明細ｾｯﾄ input refused") << "blank" << "dedKaiinRyakusyo" << "00000004";
    QTest::newRow("F10 reload") << "F10" << "dedSyubetsuNM" << "00000004";
    // After a commit, focus goes to btnModoru and the code stays empty, even though the data is
    // reloaded as with F10.
    QTest::newRow("commit reload") << "commit" << "btnModoru" << "";
}

void TestMemberRegistrationDialog::focusAfterEachStep()
{
    QFETCH(QString, step);
    QFETCH(QString, focus);
    QFETCH(QString, code);

    // Focus and code are captured before done(0) hides the dialog and moves focus, and they are
    // compared once run returns.
    QString focusName;
    QString codeText;
    run([&] {
        if (step == QLatin1String("clear")) {
            // Only the numbered code sits in the edit row, yet the registration compares the whole
            // row, so 明細ｸﾘｱ still asks to discard.
            m_env->messages.expect(Kind::YesNo, kDiscard, Answer::Yes);
            pressButton(m_dialog.get(), "btnMesaiClear");
        } else if (step == QLatin1String("delete")) {
            // 明細削除 marks the current detail row with DeleteKB "1" instead of removing it.
            pressButton(m_dialog.get(), "btnMesaiSakujyo");
            QCOMPARE(screen()->cdsDTL.FieldByName(schema::work::DeleteKB).AsString(),
                     QStringLiteral("1"));
        } else if (step == QLatin1String("set")) {
            retype(screen()->dedSyubetsuNM(), QStringLiteral("高橋次郎"));
            press(Qt::Key_Return);
            press(Qt::Key_Return);
            press(Qt::Key_Return);
            // Three rows were filled, so four shows that 明細ｾｯﾄ added the new name.
            QCOMPARE(screen()->cdsDTL.RecordCount(), 4);
        } else if (step == QLatin1String("set nothing")) {
            // Clearing first leaves nothing to set, so 明細ｾｯﾄ only reports "no change" and keeps
            // focus on itself.
            m_env->messages.expect(Kind::YesNo, kDiscard, Answer::Yes);
            pressButton(m_dialog.get(), "btnMesaiClear");
            m_env->messages.expect(Kind::Notice, QStringLiteral("データに変更がありません。"));
            pressButton(m_dialog.get(), "btnMesaiSet");
        } else if (step == QLatin1String("duplicate")) {
            QStringList rows;
            // 鈴木花子 already exists among the filled members, so the third Enter raises the
            // duplicate error.
            retype(screen()->dedSyubetsuNM(), QStringLiteral("鈴木花子"));
            press(Qt::Key_Return);
            press(Qt::Key_Return);
            // The rows of the next error dialog are collected into rows, each as "code|message".
            m_env->expectErrorDialog(&rows);
            press(Qt::Key_Return);
            QCOMPARE(rows, (QStringList{"E00001|会員名が重複しています。"}));
        } else if (step == QLatin1String("blank")) {
            QStringList rows;
            retype(screen()->dedSyubetsuNM(), QStringLiteral("高橋次郎"));
            // Jumping straight to the abbreviation skips the Enter path and leaves it blank, which
            // 明細ｾｯﾄ refuses.
            screen()->dedKaiinRyakusyo()->setFocus();
            m_env->expectErrorDialog(&rows);
            pressButton(m_dialog.get(), "btnMesaiSet");
            QCOMPARE(rows,
                     QStringList{"E00002|会員名略称が不正です、会員名略称は必ず入力してください。"});
        } else if (step == QLatin1String("F10")) {
            retype(screen()->dedSyubetsuNM(), QStringLiteral("高橋次郎"));
            m_env->messages.expect(Kind::YesNo, kDiscard, Answer::Yes);
            // F10 reloads after the discard question is answered Yes.
            press(Qt::Key_F10);
        } else if (step == QLatin1String("commit")) {
            retype(screen()->dedSyubetsuNM(), QStringLiteral("高橋次郎"));
            press(Qt::Key_Return);
            press(Qt::Key_Return);
            press(Qt::Key_Return);
            m_env->messages.expect(Kind::YesNo, kCommitQuestion, Answer::Yes);
            m_env->messages.expect(Kind::Notice, kUpdated);
            press(Qt::Key_F11);
            QCOMPARE(screen()->cdsDTL.RecordCount(), 4);
            QCOMPARE(m_env->tables.cdsMainKaiin.RecordCount(), 4);
        }
        // focused() is null when no widget holds focus, and the name is then left empty.
        focusName = focused() ? focused()->objectName() : QString();
        codeText = screen()->dedSyubetsuCD()->text();
        // done(0) ends the dialog so that execDialog returns.
        m_dialog->done(0);
    });
    verifyMessages(m_env->messages);
    QCOMPARE(focusName, focus);
    QCOMPARE(codeText, code);
}

void TestMemberRegistrationDialog::f11WithOnlyTheNumberedCode_data()
{
    // true runs the registration dialog; false opens the member master TfrmGTN1100 on the same
    // environment.
    QTest::addColumn<bool>("registration");
    // The member master looks for edits from the name on; the registration compares the
    // whole row, so the numbered code alone goes to the input check.
    QTest::newRow("member master") << false;
    QTest::newRow("registration") << true;
}

void TestMemberRegistrationDialog::f11WithOnlyTheNumberedCode()
{
    QFETCH(bool, registration);

    QStringList rows;
    if (registration) {
        run([&] {
            QCOMPARE(screen()->dedSyubetsuCD()->text(), QStringLiteral("00000004"));
            // The input check lists both blank fields in one dialog, the name before the
            // abbreviation.
            m_env->expectErrorDialog(&rows);
            press(Qt::Key_F11);
            QCOMPARE(focused(), screen()->dedSyubetsuNM());
            m_dialog->done(0);
        });
        QCOMPARE(rows,
                 (QStringList{"E00002|会員名が不正です、会員名は必ず入力してください。",
                              "E00002|会員名略称が不正です、会員名略称は必ず入力してください。"}));
    } else {
        // The member master is a plain window: it is shown directly, not through the message
        // layer, and destroyed at the end of this branch.
        krb::TfrmGTN1100 master(m_env->context());
        master.show();
        master.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&master));
        // It numbers the same next code, 00000004, from the same member table.
        QCOMPARE(master.dedSyubetsuCD()->text(), QStringLiteral("00000004"));
        m_env->messages.expect(Kind::Notice, QStringLiteral("データに変更がありません。"));
        press(Qt::Key_F11);
    }
    verifyMessages(m_env->messages);
    // Neither path sends an update request.
    QCOMPARE(m_env->service.calls(krb::requests::UpdateKaiin), 0);
}

void TestMemberRegistrationDialog::leavingHides_data()
{
    QTest::addColumn<QString>("how");  // F12, Esc, close box
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("yes");

    // Esc asks a force-quit question, while F12 and the close box ask the discard question.
    const QString exit = QStringLiteral("強制終了します。よろしいですか？");
    QTest::newRow("F12 no") << "F12" << kDiscard << false;
    QTest::newRow("F12 yes") << "F12" << kDiscard << true;
    QTest::newRow("Esc no") << "Esc" << exit << false;
    QTest::newRow("Esc yes") << "Esc" << exit << true;
    QTest::newRow("close box yes") << "close" << kDiscard << true;
}

void TestMemberRegistrationDialog::leavingHides()
{
    QFETCH(QString, how);
    QFETCH(QString, question);
    QFETCH(bool, yes);

    // Starts true, so if drive never runs the Yes rows fail.
    bool visibleAfter = true;
    run([&] {
        // A typed name is a pending edit, so each way of leaving asks first.
        retype(screen()->dedSyubetsuNM(), QStringLiteral("高橋次郎"));
        m_env->messages.expect(Kind::YesNo, question, yes ? Answer::Yes : Answer::No);
        if (how == QLatin1String("F12")) press(Qt::Key_F12);
        else if (how == QLatin1String("Esc")) press(Qt::Key_Escape);
        else m_dialog->close();
        // Answered No, the dialog stays up and the typed name is still in the edit row cdsDTLE.
        visibleAfter = m_dialog->isVisible();
        if (visibleAfter) {
            QCOMPARE(screen()->cdsDTLE.FieldByName(kName).AsString(),
                     QStringLiteral("高橋次郎"));
            // Still shown, so done(0) is needed to end the exec.
            m_dialog->done(0);
        }
    });
    verifyMessages(m_env->messages);
    QCOMPARE(visibleAfter, !yes);
    // Hidden, not closed: the contents stay for the next show.
    QVERIFY(!screen()->isHidden());
}

void TestMemberRegistrationDialog::commitRefused()
{
    QStringList rows;
    QString focusName;
    run([&] {
        retype(screen()->dedSyubetsuNM(), QStringLiteral("高橋次郎"));
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        // The three Enters set the new name into the detail, as in the "set" step of
        // focusAfterEachStep.
        press(Qt::Key_Return);
        // Registered elsewhere meanwhile under the same abbreviation.
        krb::test::fillTable(m_env->tables.cdsMainKaiin,
                             {krb::test::memberRow(QStringLiteral("00000009"),
                                                   QStringLiteral("高橋"),
                                                   QStringLiteral("高橋次郎"))});
        // The commit question is answered Yes, and the update then fails with the error dialog.
        m_env->messages.expect(Kind::YesNo, kCommitQuestion, Answer::Yes);
        m_env->expectErrorDialog(&rows);
        press(Qt::Key_F11);
        // After the failure, focus is on btnModoru.
        focusName = focused()->objectName();
        // The detail was fetched again after the refusal: it holds the member added behind the
        // dialog's back and no longer holds the row set before F11.
        QCOMPARE(krb::test::columnValues(screen()->cdsDTL, schema::kaiin::KaiinCD),
                 (QStringList{"00000001", "00000002", "00000003", "00000009"}));
        m_dialog->done(0);
    });
    verifyMessages(m_env->messages);
    // One error row, the update failure.
    QCOMPARE(rows, QStringList{"E00003|更新処理に失敗しました。"});
    QCOMPARE(focusName, QStringLiteral("btnModoru"));
}

QTEST_MAIN(TestMemberRegistrationDialog)
#include "tst_member_registration_dialog.moc"
