/*
 * Drives the product registration dialog TfrmGTN1320 through a MasterScreenDriver bound to the
 * cdsMainSyohn table. The tests cover how it opens, how it numbers the next code, its edit-row
 * tests, its name check, its seller lookup and how it reloads when shown again. init builds a
 * fresh driver and dialog for every case, and cleanup resets the driver before dropping the dialog
 * pointer. Each case stores rows first, then opens, then presses keys. It ends with
 * verifyMessages, which checks the messages queued through env().messages.
 */
#include "data/schema.h"
#include "master_screen_driver.h"
#include "masters/product_registration_dialog.h"
#include "masters/product_registration_screen.h"
#include "product_rows.h"
#include "shell/db_edit.h"

#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <memory>

namespace schema = krb::schema;
using krb::MasterScreen;
using krb::TfrmGTN1320;
using krb::test::focused;
using krb::test::press;
using krb::test::typeText;
using Driver = krb::test::MasterScreenDriver;
using Kind = Driver::Kind;
using Answer = Driver::Answer;

namespace {

// Product code column, used to read the list's codes after the dialog is shown again.
const QString kCode = schema::syohin::SyohinCD;

}  // namespace

class TestProductRegistrationDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensLockedWithoutProducts();
    void numberingFromTheLastRow_data();
    void numberingFromTheLastRow();
    void pendingEditTests_data();
    void pendingEditTests();
    void nameCheckCode();
    void sellerLookup_data();
    void sellerLookup();
    void leavingHidesAndShowingReloads();

private:
    // Every case opens through this after storing rows, so the dialog loads whatever the driver
    // holds at that moment.
    void open() { m_master->show(); }
    krb::test::ScreenTestEnv& env() { return m_master->env; }
    QPushButton* button(const char* name) const
    {
        return m_master->button(QString::fromLatin1(name));
    }
    // The dialog's embedded screen; state, edits and grid are all asserted through it.
    krb::ProductRegistrationScreen* screen() const { return m_dialog->screen(); }

    std::unique_ptr<Driver> m_master;
    // Raw pointer handed out by the driver's make; cleanup nulls it right after the driver is
    // reset.
    TfrmGTN1320* m_dialog = nullptr;
};

void TestProductRegistrationDialog::init()
{
    // Binds the driver to the product table and to the dialog's update confirmation text.
    m_master = std::make_unique<Driver>(&krb::MainTables::cdsMainSyohn,
                                        QStringLiteral("更新します、宜しいですか？"));
    // The lambda reads env through this at call time, so the lookup always comes from the current
    // driver's environment.
    m_dialog = m_master->make<TfrmGTN1320>([this] { return m_master->env.memberLookup(); });
}

void TestProductRegistrationDialog::cleanup()
{
    m_master.reset();
    m_dialog = nullptr;
}

void TestProductRegistrationDialog::opensLockedWithoutProducts()
{
    open();
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("商品登録"));
    QCOMPARE(screen()->state(), MasterScreen::State::Locked);
    // With no products stored the dialog stays Locked: code edit, grid, btnKousin and btnMesaiSet
    // are off, and only cancel and return stay usable.
    QVERIFY(!screen()->codeEdit()->isEnabled());
    QVERIFY(!screen()->grid()->isEnabled());
    QVERIFY(!button("btnKousin")->isEnabled());
    QVERIFY(!button("btnMesaiSet")->isEnabled());
    QVERIFY(button("btnCancel")->isEnabled());
    QVERIFY(button("btnModoru")->isEnabled());
    button("btnModoru")->setFocus();
    // F11 on the locked dialog must raise no message, which verifyMessages checks since nothing
    // was queued.
    press(Qt::Key_F11);
    m_master->verifyMessages();

    // F10 loads again: with a product there, the screen opens for editing.
    m_master->store({krb::test::productRow(QStringLiteral("000001"), QStringLiteral("りんご"), {},
                                           QStringLiteral("100"))});
    press(Qt::Key_F10);
    m_master->verifyMessages();
    QCOMPARE(screen()->state(), MasterScreen::State::Editing);
    // After reloading with one product "000001", numbering continues at "000002" and focus lands
    // on the name edit.
    QCOMPARE(screen()->codeEdit()->text(), QStringLiteral("000002"));
    QCOMPARE(focused(), screen()->nameEdit());
}

void TestProductRegistrationDialog::numberingFromTheLastRow_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("next");

    // The next code follows the last row in code order, not in stored order: of 000005 and 000001
    // the last is 000005, giving 000006.
    QTest::newRow("last in code order") << QStringList{"000005", "000001"} << "000006";
    // "A00009" sorts after "000003" because 'A' follows '0', so numbering carries the digits to
    // A00010 and keeps the prefix.
    QTest::newRow("prefix") << QStringList{"A00009", "000003"} << "A00010";
}

void TestProductRegistrationDialog::numberingFromTheLastRow()
{
    QFETCH(QStringList, codes);
    QFETCH(QString, next);

    QList<QStringList> rows;
    for (const QString& code : codes)
        rows << krb::test::productRow(code, QStringLiteral("品") + code, {}, {});
    m_master->store(rows);
    open();
    QCOMPARE(screen()->state(), MasterScreen::State::Editing);
    QCOMPARE(screen()->codeEdit()->text(), next);
    QCOMPARE(screen()->gridModel()->headerData(2, Qt::Horizontal).toString(),
             QStringLiteral("商品名カタカナ"));
    m_master->verifyMessages();
}

void TestProductRegistrationDialog::pendingEditTests_data()
{
    QTest::addColumn<int>("step");  // 0 明細ｾｯﾄ, 1 明細ｸﾘｱ, 2 F12
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");

    // The registration turns the product master's two edit-row tests around.
    QTest::newRow("明細ｾｯﾄ from the name on")
        << 0 << int(Kind::Notice) << QStringLiteral("データに変更がありません。");
    QTest::newRow("明細ｸﾘｱ over the whole row")
        << 1 << int(Kind::YesNo) << QStringLiteral("編集を破棄します。よろしいですか？");
    // Kind -1 means no message is queued; F12 closes the dialog without asking, which is why
    // visibility is checked against step 2.
    QTest::newRow("F12 from the name on") << 2 << -1 << QString();
}

void TestProductRegistrationDialog::pendingEditTests()
{
    QFETCH(int, step);
    QFETCH(int, kind);
    QFETCH(QString, message);

    m_master->store(krb::test::sampleProducts());
    open();
    if (kind >= 0)
        env().messages.expect(Kind(kind), message,
                              Kind(kind) == Kind::YesNo ? Answer::No : Answer::Ok);
    switch (step) {
    case 0: m_master->setEditRow(); break;
    case 1: m_master->clearEditRow(); break;
    case 2: press(Qt::Key_F12); break;
    }
    m_master->verifyMessages();
    QCOMPARE(m_dialog->isVisible(), step != 2);
}

void TestProductRegistrationDialog::nameCheckCode()
{
    m_master->store(krb::test::sampleProducts());
    open();
    // Return in the empty name edit moves on to the reading edit without raising the name check.
    press(Qt::Key_Return);
    QCOMPARE(focused(), screen()->readingEdit());
    typeText(screen()->readingEdit(), QStringLiteral("ﾒﾛﾝ"));
    QStringList shown;
    env().expectErrorDialog(&shown);
    // Only a reading is filled in, so setting the row raises E00003 for the missing name and
    // collects it in shown.
    m_master->setEditRow();
    m_master->verifyMessages();
    QCOMPARE(shown, QStringList{QStringLiteral("E00003|商品名をいれて下さい。")});
}

void TestProductRegistrationDialog::sellerLookup_data()
{
    QTest::addColumn<QString>("chosenName");  // empty: nothing chosen
    QTest::addColumn<QString>("storedName");

    const QString longName = QStringLiteral("高橋物産株式会社東京第二営業所");  // 30 chars
    QTest::newRow("name cut to 30 bytes") << longName << longName.left(15);
    // The slots are emptied before the lookup, so stale values are not taken.
    QTest::newRow("nothing chosen") << ""
                                    << "";
}

void TestProductRegistrationDialog::sellerLookup()
{
    QFETCH(QString, chosenName);
    QFETCH(QString, storedName);

    m_master->store(krb::test::sampleProducts());
    open();
    // The seller edit takes no input method.
    QVERIFY(!screen()->sellerEdit()->testAttribute(Qt::WA_InputMethodEnabled));
    // Stale selection slots are pre-filled with values that no case expects, so any leak into the
    // row or the code edit would show.
    env().app.SelKaiinCD = QStringLiteral("00000099");
    env().app.SelKaiinNM = QStringLiteral("前の会員");
    env().app.SelKaiinRyakusyo = QStringLiteral("前");
    if (chosenName.isEmpty())
        env().expectMemberLookup({});
    else
        env().expectMemberLookup({QStringLiteral("00000007"), chosenName, QStringLiteral("高橋")});
    screen()->sellerEdit()->setFocus();
    // Return in the seller edit runs the member lookup, and focus then moves on to btnMesaiSet.
    press(Qt::Key_Return);
    m_master->verifyMessages();
    QCOMPARE(focused(), button("btnMesaiSet"));
    QCOMPARE(m_master->editValue(schema::syohin::KaiinNM), storedName);
    QCOMPARE(screen()->sellerCodeEdit()->text(),
             chosenName.isEmpty() ? QString() : QStringLiteral("00000007"));
}

void TestProductRegistrationDialog::leavingHidesAndShowingReloads()
{
    m_master->store(krb::test::sampleProducts());
    open();
    // sampleProducts supplies four rows.
    QCOMPARE(m_master->listCount(), 4);
    // Escape is answered Yes to the exit question; the dialog hides with a Rejected result.
    m_master->pressAnswering(Qt::Key_Escape, Driver::kExitQuestion, Answer::Yes);
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_dialog->result(), int(QDialog::Rejected));

    m_master->store(
        {krb::test::productRow(QStringLiteral("000009"), QStringLiteral("桃"), {}, {})});
    open();
    // Showing again reloads, so the added 000009 joins the four sample rows and numbering resumes
    // at 000010.
    QCOMPARE(m_master->listValues(kCode),
             (QStringList{"000001", "000002", "000003", "000004", "000009"}));
    QCOMPARE(screen()->codeEdit()->text(), QStringLiteral("000010"));
    QCOMPARE(focused(), screen()->nameEdit());
    m_master->verifyMessages();
}

QTEST_MAIN(TestProductRegistrationDialog)
#include "tst_product_registration_dialog.moc"
