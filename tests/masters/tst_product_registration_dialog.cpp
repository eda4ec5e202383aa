#include "data/schema.h"
#include "masters/product_registration_dialog.h"
#include "masters/product_registration_screen.h"
#include "product_rows.h"
#include "screen_test_env.h"
#include "shell/db_edit.h"
#include "test_support.h"

#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <memory>

namespace schema = krb::schema;
using krb::MasterScreen;
using krb::TfrmGTN1320;
using krb::test::focused;
using krb::test::openScreen;
using krb::test::press;
using krb::test::retype;
using krb::test::typeText;
using krb::test::verifyMessages;
using Kind = krb::test::ScriptedMessages::Kind;
using Answer = krb::MessageLayer::Answer;

namespace {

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
    void open();
    QPushButton* button(const char* name) const
    {
        return krb::test::button(m_dialog.get(), name);
    }
    krb::ProductRegistrationScreen* screen() const { return m_dialog->screen(); }

    std::unique_ptr<krb::test::ScreenTestEnv> m_env;
    std::unique_ptr<TfrmGTN1320> m_dialog;
};

void TestProductRegistrationDialog::init()
{
    m_env = std::make_unique<krb::test::ScreenTestEnv>();
    m_dialog = std::make_unique<TfrmGTN1320>(m_env->context(),
                                             [this] { return m_env->memberLookup(); });
}

void TestProductRegistrationDialog::cleanup()
{
    m_dialog.reset();
    m_env.reset();
}

void TestProductRegistrationDialog::open()
{
    QVERIFY(openScreen(m_dialog.get()));
}

void TestProductRegistrationDialog::opensLockedWithoutProducts()
{
    open();
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("商品登録"));
    QCOMPARE(screen()->state(), MasterScreen::State::Locked);
    QVERIFY(!screen()->codeEdit()->isEnabled());
    QVERIFY(!screen()->grid()->isEnabled());
    QVERIFY(!button("btnKousin")->isEnabled());
    QVERIFY(!button("btnMesaiSet")->isEnabled());
    QVERIFY(button("btnCancel")->isEnabled());
    QVERIFY(button("btnModoru")->isEnabled());
    button("btnModoru")->setFocus();
    press(Qt::Key_F11);
    verifyMessages(m_env->messages);

    // F10 loads again: with a product there, the screen opens for editing.
    krb::test::fillTable(m_env->tables.cdsMainSyohn,
                         {krb::test::productRow(QStringLiteral("000001"), QStringLiteral("りんご"),
                                                {}, QStringLiteral("100"))});
    press(Qt::Key_F10);
    verifyMessages(m_env->messages);
    QCOMPARE(screen()->state(), MasterScreen::State::Editing);
    QCOMPARE(screen()->codeEdit()->text(), QStringLiteral("000002"));
    QCOMPARE(focused(), screen()->nameEdit());
}

void TestProductRegistrationDialog::numberingFromTheLastRow_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("next");

    QTest::newRow("last in code order") << QStringList{"000005", "000001"} << "000006";
    QTest::newRow("prefix") << QStringList{"A00009", "000003"} << "A00010";
}

void TestProductRegistrationDialog::numberingFromTheLastRow()
{
    QFETCH(QStringList, codes);
    QFETCH(QString, next);

    QList<QStringList> rows;
    for (const QString& code : codes)
        rows << krb::test::productRow(code, QStringLiteral("品") + code, {}, {});
    krb::test::fillTable(m_env->tables.cdsMainSyohn, rows);
    open();
    QCOMPARE(screen()->state(), MasterScreen::State::Editing);
    QCOMPARE(screen()->codeEdit()->text(), next);
    QCOMPARE(screen()->gridModel()->headerData(2, Qt::Horizontal).toString(),
             QStringLiteral("商品名カタカナ"));
    verifyMessages(m_env->messages);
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
    QTest::newRow("F12 from the name on") << 2 << -1 << QString();
}

void TestProductRegistrationDialog::pendingEditTests()
{
    QFETCH(int, step);
    QFETCH(int, kind);
    QFETCH(QString, message);

    krb::test::fillTable(m_env->tables.cdsMainSyohn, krb::test::sampleProducts());
    open();
    if (kind >= 0)
        m_env->messages.expect(Kind(kind), message,
                              Kind(kind) == Kind::YesNo ? Answer::No : Answer::Ok);
    switch (step) {
    case 0: button("btnMesaiSet")->setFocus(); press(Qt::Key_Return); break;
    case 1: button("btnMesaiClear")->setFocus(); press(Qt::Key_Return); break;
    case 2: press(Qt::Key_F12); break;
    }
    verifyMessages(m_env->messages);
    QCOMPARE(m_dialog->isVisible(), step != 2);
}

void TestProductRegistrationDialog::nameCheckCode()
{
    krb::test::fillTable(m_env->tables.cdsMainSyohn, krb::test::sampleProducts());
    open();
    press(Qt::Key_Return);
    QCOMPARE(focused(), screen()->readingEdit());
    typeText(screen()->readingEdit(), QStringLiteral("ﾒﾛﾝ"));
    button("btnMesaiSet")->setFocus();
    QStringList shown;
    m_env->expectErrorDialog(&shown);
    press(Qt::Key_Return);
    verifyMessages(m_env->messages);
    QCOMPARE(shown, QStringList{QStringLiteral("E00003|商品名をいれて下さい。")});
}

void TestProductRegistrationDialog::sellerLookup_data()
{
    QTest::addColumn<QString>("chosenName");  // empty: nothing chosen
    QTest::addColumn<QString>("storedName");

    const QString longName = QStringLiteral("高橋物産株式会社東京第二営業所");  // 30 chars
    QTest::newRow("name cut to 30 bytes") << longName << longName.left(15);
    // The slots are emptied before the lookup, so stale values are not taken.
    QTest::newRow("nothing chosen") << "" << "";
}

void TestProductRegistrationDialog::sellerLookup()
{
    QFETCH(QString, chosenName);
    QFETCH(QString, storedName);

    krb::test::fillTable(m_env->tables.cdsMainSyohn, krb::test::sampleProducts());
    open();
    QVERIFY(!screen()->sellerEdit()->testAttribute(Qt::WA_InputMethodEnabled));
    m_env->app.SelKaiinCD = QStringLiteral("00000099");
    m_env->app.SelKaiinNM = QStringLiteral("前の会員");
    m_env->app.SelKaiinRyakusyo = QStringLiteral("前");
    if (chosenName.isEmpty())
        m_env->expectMemberLookup({});
    else
        m_env->expectMemberLookup({QStringLiteral("00000007"), chosenName, QStringLiteral("高橋")});
    screen()->sellerEdit()->setFocus();
    press(Qt::Key_Return);
    verifyMessages(m_env->messages);
    QCOMPARE(focused(), button("btnMesaiSet"));
    QCOMPARE(screen()->cdsDTLE.FieldByName(schema::syohin::KaiinNM).AsString(), storedName);
    QCOMPARE(screen()->sellerCodeEdit()->text(),
             chosenName.isEmpty() ? QString() : QStringLiteral("00000007"));
}

void TestProductRegistrationDialog::leavingHidesAndShowingReloads()
{
    krb::test::fillTable(m_env->tables.cdsMainSyohn, krb::test::sampleProducts());
    open();
    QCOMPARE(screen()->cdsDTL.RecordCount(), 4);
    m_env->messages.expect(Kind::YesNo, QStringLiteral("強制終了します。よろしいですか？"),
                          Answer::Yes);
    press(Qt::Key_Escape);
    verifyMessages(m_env->messages);
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_dialog->result(), int(QDialog::Rejected));

    krb::test::fillTable(m_env->tables.cdsMainSyohn,
                         {krb::test::productRow(QStringLiteral("000009"), QStringLiteral("桃"),
                                                {}, {})});
    open();
    QCOMPARE(krb::test::columnValues(screen()->cdsDTL, kCode),
             (QStringList{"000001", "000002", "000003", "000004", "000009"}));
    QCOMPARE(screen()->codeEdit()->text(), QStringLiteral("000010"));
    QCOMPARE(focused(), screen()->nameEdit());
    verifyMessages(m_env->messages);
}

QTEST_MAIN(TestProductRegistrationDialog)
#include "tst_product_registration_dialog.moc"
