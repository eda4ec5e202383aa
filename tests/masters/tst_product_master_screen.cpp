/*
 * Tests the product master maintenance screen TfrmGTN1300 through MasterScreenDriver. The driver
 * holds a ScreenTestEnv, the product table cdsMainSyohn and the commit question, opens the screen,
 * and offers helpers to key fields, take grid rows, set or clear the edit row, commit, and read
 * back the list, the stored table and the edit row. init seeds a new driver with the sample
 * products for each test. open() creates the screen with a callback giving the member lookup used
 * for the seller. ProductMaster only exposes setState, so states can be entered directly. Tests
 * cover loading, code numbering, Enter order, adding, changing, deleting and committing, input and
 * range checks, pending-edit questions, choosing a seller, sort order and its persistence, failed
 * commits and fetches, and what each state enables.
 */
#include "app_core/param_file.h"
#include "data/schema.h"
#include "master_screen_driver.h"
#include "masters/product_master_screen.h"
#include "product_rows.h"
#include "shell/db_edit.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace schema = krb::schema;
using Service = krb::test::FakeDataService;
using krb::FieldColour;
using krb::MasterScreen;
using krb::TfrmGTN1300;
using krb::test::focused;
using krb::test::press;
using krb::test::typeText;
using Driver = krb::test::MasterScreenDriver;
using CommitEnd = Driver::CommitEnd;
using Kind = Driver::Kind;
using Answer = Driver::Answer;

namespace {

const QString kCode = schema::syohin::SyohinCD;
// Object names of the code, name and price fields, as the driver looks them up.
const QString kCodeEdit = QStringLiteral("dedSyohinCD");
const QString kNameEdit = QStringLiteral("dedSyohinmei");
const QString kPriceEdit = QStringLiteral("dedTanka");

// The product master with its states open to the test, which enters them as loading and
// committing do.
class ProductMaster : public TfrmGTN1300
{
public:
    using MasterScreen::setState;
    using TfrmGTN1300::TfrmGTN1300;
};

}  // namespace

class TestProductMasterScreen : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadShowsEveryProduct();
    void numbering_data();
    void numbering();
    void enterOrder();
    void addChangeDeleteCommit();
    void inputAndDuplicateChecks_data();
    void inputAndDuplicateChecks();
    void fieldRanges_data();
    void fieldRanges();
    void pendingEditTests_data();
    void pendingEditTests();
    void sellerFromMemberLookup_data();
    void sellerFromMemberLookup();
    void typingIntoSellerDropsIt();
    void sortButtons_data();
    void sortButtons();
    void sortOrderSurvivesRestart();
    void commitFailures_data();
    void commitFailures();
    void fetchFailure();
    void states_data();
    void states();

private:
    // The driver keeps the opened screen; m_screen is only a pointer to it, cleared in cleanup.
    void open()
    {
        m_screen = m_master->open<ProductMaster>([this] { return m_master->env.memberLookup(); });
    }
    // From the name: keys name, reading and price, passes the stock fields by Enter and
    // presses "明細ｾｯﾄ" by Enter.
    void addProduct(const QString& name, const QString& reading, const QString& price);
    krb::test::ScreenTestEnv& env() { return m_master->env; }
    QPushButton* button(const char* name) const
    {
        return m_master->button(QString::fromLatin1(name));
    }

    std::unique_ptr<Driver> m_master;
    // Cleared in cleanup so that no pointer into the released driver is kept.
    ProductMaster* m_screen = nullptr;
};

void TestProductMasterScreen::init()
{
    // The driver is given the product table member of MainTables and the question F11 asks before
    // a commit.
    m_master = std::make_unique<Driver>(&krb::MainTables::cdsMainSyohn,
                                        QStringLiteral("更新します、宜しいですか？"));
    // Every test starts from the four sample products unless it replaces them.
    m_master->store(krb::test::sampleProducts());
}

void TestProductMasterScreen::cleanup()
{
    m_master.reset();
    m_screen = nullptr;
}

void TestProductMasterScreen::addProduct(const QString& name, const QString& reading,
                                         const QString& price)
{
    // A QCOMPARE that fails here returns from this helper only.
    QCOMPARE(focused(), m_screen->nameEdit());
    m_master->enter(kNameEdit, name);
    m_master->enter(QStringLiteral("dedSyohinYomi"), reading);
    m_master->enter(kPriceEdit, price);
    // enter leaves focus on the next field, so two Enters pass the stock fields and reach 明細ｾｯﾄ,
    // which the next call presses.
    Driver::pressEnter(2);
    Driver::enterAtSetButton();
}

void TestProductMasterScreen::loadShowsEveryProduct()
{
    open();
    QCOMPARE(m_screen->windowTitle(), QStringLiteral("商品マスタメンテナンス"));
    // The first request of the opening is the product search.
    QCOMPARE(env().service.requests.value(0), Service::name(krb::requests::FindSyohin));
    QCOMPARE(m_screen->state(), MasterScreen::State::Editing);
    // Name order by default: ぶどう, みかん, りんご, バナナ.
    QCOMPARE(m_master->listValues(kCode), (QStringList{"000004", "000002", "000001", "000003"}));
    // The loaded rows match the list in the same order.
    QCOMPARE(m_master->loadedValues(kCode), m_master->listValues(kCode));
    // Column 4 of the first row, ぶどう, shows its price of 300.
    QCOMPARE(m_screen->gridModel()->index(0, 4).data().toString(), QStringLiteral("300"));
    QCOMPARE(m_master->columnTitles().value(2), QStringLiteral("読　　み　　方"));
    QCOMPARE(m_master->listValue(2, schema::syohin::KaiinRyakusyo), QStringLiteral("山田"));
    // The code field has the key colour, the seller the fixed colour, and the read-only seller
    // code the key colour.
    QCOMPARE(m_master->colour(kCodeEdit), FieldColour::Key);
    QCOMPARE(krb::fieldColour(m_screen->sellerEdit()), FieldColour::Fixed);
    QCOMPARE(krb::fieldColour(m_screen->sellerCodeEdit()), FieldColour::Key);
    QVERIFY(m_screen->sellerCodeEdit()->isReadOnly());
    // The price field takes no input method, while the seller field does, for Japanese text.
    QVERIFY(!m_screen->priceEdit()->testAttribute(Qt::WA_InputMethodEnabled));
    QVERIFY(m_screen->sellerEdit()->testAttribute(Qt::WA_InputMethodEnabled));
    QCOMPARE(m_screen->stockInEdit()->maxLength(), 8);
    QCOMPARE(focused(), m_screen->nameEdit());
    m_master->verifyMessages();
}

void TestProductMasterScreen::numbering_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("next");

    // An empty table still numbers 000002.
    QTest::newRow("empty table starts past 000001") << QStringList{} << "000002";
    // The highest code of the whole list counts, not the last one: 000120 plus one gives 000121.
    QTest::newRow("highest of the whole list")
        << QStringList{"000007", "000120", "000009"} << "000121";
    // A00012 ranks above 000003, and its letter prefix is kept when numbering.
    QTest::newRow("prefix kept") << QStringList{"A00012", "000003"} << "A00013";
    // The width is not capped here; inputAndDuplicateChecks shows that seven characters are
    // refused on 明細ｾｯﾄ.
    QTest::newRow("past six digits") << QStringList{"999999"} << "1000000";
}

void TestProductMasterScreen::numbering()
{
    QFETCH(QStringList, codes);
    QFETCH(QString, next);

    QList<QStringList> rows;
    for (const QString& code : codes)
        rows << krb::test::productRow(code, QStringLiteral("品") + code, {}, {});
    // Replaces the sample products instead of adding to them.
    m_master->replaceStored(rows);
    open();
    QCOMPARE(m_screen->codeEdit()->text(), next);
    QCOMPARE(focused(), m_screen->nameEdit());
    m_master->verifyMessages();
}

void TestProductMasterScreen::enterOrder()
{
    open();
    const QList<QWidget*> path{m_screen->nameEdit(),     m_screen->readingEdit(),
                               m_screen->priceEdit(),    m_screen->stockInEdit(),
                               m_screen->stockOutEdit(), button("btnMesaiSet")};
    // Presses Enter on each field but the last, checking focus before each press.
    for (qsizetype i = 0; i + 1 < path.size(); ++i) {
        QCOMPARE(focused(), path[i]);
        press(Qt::Key_Return);
    }
    QCOMPARE(focused(), path.last());

    // The seller, filled in, goes to "明細ｾｯﾄ" without a lookup.
    m_screen->sellerEdit()->setFocus();
    // The text typed into the seller is taken as the abbreviation, so Enter goes on without
    // opening the member lookup.
    typeText(m_screen->sellerEdit(), QStringLiteral("山田"));
    press(Qt::Key_Return);
    QCOMPARE(focused(), button("btnMesaiSet"));
    QCOMPARE(m_master->editValue(schema::syohin::KaiinRyakusyo), QStringLiteral("山田"));
    m_master->verifyMessages();
}

void TestProductMasterScreen::addChangeDeleteCommit()
{
    open();
    // Name order puts メロン fifth.
    addProduct(QStringLiteral("メロン"), QStringLiteral("ﾒﾛﾝ"), QStringLiteral("1500"));
    QCOMPARE(m_master->listCount(), 5);
    // Name order puts メロン after バナナ.
    QCOMPARE(m_master->listValue(5, kCode), QStringLiteral("000005"));
    // The new row is marked InsertKB "1", numbered GyoNo 5, and its audit column holds USER01.
    QCOMPARE(m_master->listValue(5, schema::work::InsertKB), QStringLiteral("1"));
    QCOMPARE(m_master->listValue(5, schema::work::GyoNo), QStringLiteral("5"));
    QCOMPARE(m_master->listValue(5, schema::audit::TorokuTantoCD), QStringLiteral("USER01"));
    // The next code is numbered at once.
    QCOMPARE(m_screen->codeEdit()->text(), QStringLiteral("000006"));

    // Row numbers here count from 1, so row 1 is ぶどう, the first in name order.
    m_master->takeRow(1);  // ぶどう
    // An existing row's code is read-only and shown in the fixed colour.
    QCOMPARE(m_screen->codeEdit()->text(), QStringLiteral("000004"));
    QVERIFY(m_screen->codeEdit()->isReadOnly());
    QCOMPARE(m_master->colour(kCodeEdit), FieldColour::Fixed);
    QCOMPARE(focused(), m_screen->nameEdit());
    Driver::pressEnter(2);
    QCOMPARE(focused(), m_screen->priceEdit());
    QCOMPARE(m_screen->priceEdit()->text(), QStringLiteral("300"));
    m_master->enter(kPriceEdit, QStringLiteral("350"));
    // enter leaves focus on the stock-in field, so three Enters pass both stock fields and press
    // 明細ｾｯﾄ.
    Driver::pressEnter(3);
    // The changed row is marked UpdateKB "1".
    QCOMPARE(m_master->listValue(1, schema::syohin::Tanka), QStringLiteral("350"));
    QCOMPARE(m_master->listValue(1, schema::work::UpdateKB), QStringLiteral("1"));

    m_master->takeRow(3);  // りんご
    m_master->deleteRow();
    // A deleted row stays listed, marked DeleteKB "1", until the commit.
    QCOMPARE(m_master->listValue(3, schema::work::DeleteKB), QStringLiteral("1"));

    m_master->commit(CommitEnd::Updated);

    // After the commit, りんご 000001 is gone, ぶどう 000004 costs 350 and メロン 000005 is stored; the
    // stored table is read in code order.
    QCOMPARE(m_master->storedValues(kCode), (QStringList{"000002", "000003", "000004", "000005"}));
    QCOMPARE(m_master->storedValues(schema::syohin::Tanka),
             (QStringList{"80", "120", "350", "1500"}));
    QCOMPARE(m_master->storedValues(schema::syohin::SyohinKana).last(), QStringLiteral("ﾒﾛﾝ"));
    // Reloaded without marks, in the chosen order.
    QCOMPARE(m_master->listValues(kCode), (QStringList{"000004", "000002", "000003", "000005"}));
    // No row carries an insert, update or delete mark after the reload.
    QCOMPARE(m_master->rowMarks(), QStringList(4, QString()));
    QCOMPARE(m_screen->codeEdit()->text(), QStringLiteral("000006"));
}

void TestProductMasterScreen::inputAndDuplicateChecks_data()
{
    QTest::addColumn<QString>("highestCode");  // empty: the sample products
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reading");
    QTest::addColumn<bool>("deleteOther");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QStringList>("red");  // sorted

    // A name of one blank counts as missing.
    QTest::newRow("name missing") << ""
                                  << " "
                                  << "ﾒﾛﾝ" << false
                                  << QStringList{QStringLiteral("E00002|商品名をいれて下さい。")}
                                  << QStringList{"dedSyohinmei"};
    // The stored 999999 makes the numbered code 1000000, seven characters long, which is refused.
    QTest::newRow("code past six digits")
        << "999999"
        << "メロン"
        << "" << false
        << QStringList{QStringLiteral("E00001|商品コードを６文字で入力してください。")}
        << QStringList{"dedSyohinCD"};
    // Both errors appear in one dialog, the code first, and both fields turn red.
    QTest::newRow("both") << "999999"
                          << ""
                          << "" << false
                          << QStringList{QStringLiteral(
                                             "E00001|商品コードを６文字で入力してください。"),
                                         QStringLiteral("E00002|商品名をいれて下さい。")}
                          << QStringList{"dedSyohinCD", "dedSyohinmei"};
    // The trailing blank is ignored, so the name clashes with みかん.
    QTest::newRow("name taken") << ""
                                << "みかん "
                                << "ﾒﾛﾝ" << false
                                << QStringList{QStringLiteral("E00001|商品名が重複しています。")}
                                << QStringList{"dedSyohinmei"};
    // A row marked for deletion still holds its name for the duplicate check.
    QTest::newRow("name taken by a row marked for deletion")
        << ""
        << "りんご"
        << "" << true << QStringList{QStringLiteral("E00001|商品名が重複しています。")}
        << QStringList{"dedSyohinmei"};
    // Only the name is checked for duplicates, so りんご's reading ﾘﾝｺﾞ may be reused.
    QTest::newRow("same reading is allowed") << ""
                                             << "林檎"
                                             << "ﾘﾝｺﾞ" << false << QStringList{} << QStringList{};
}

void TestProductMasterScreen::inputAndDuplicateChecks()
{
    QFETCH(QString, highestCode);
    QFETCH(QString, name);
    QFETCH(QString, reading);
    QFETCH(bool, deleteOther);
    QFETCH(QStringList, errors);
    QFETCH(QStringList, red);

    // Adds a row beside the sample products so that numbering starts from it.
    if (!highestCode.isEmpty())
        m_master->store({krb::test::productRow(highestCode, QStringLiteral("最後"), {}, {})});
    open();
    const int before = m_master->listCount();
    // Marks りんご, row 3 in name order, for deletion before the new row is set.
    if (deleteOther) {
        m_master->takeRow(3);  // りんご
        m_master->deleteRow();
    }
    QCOMPARE(focused(), m_screen->nameEdit());
    m_master->enter(kNameEdit, name);
    // retype replaces the reading, so an empty reading leaves the field blank.
    m_master->retype(QStringLiteral("dedSyohinYomi"), reading);
    // Focus goes straight to 明細ｾｯﾄ, and Enter presses it.
    button("btnMesaiSet")->setFocus();
    QStringList shown;
    if (!errors.isEmpty()) env().expectErrorDialog(&shown);
    press(Qt::Key_Return);
    m_master->verifyMessages();
    QCOMPARE(shown, errors);
    QCOMPARE(m_master->redFields(), red);
    // One row is added only when no error is shown.
    QCOMPARE(m_master->listCount(), errors.isEmpty() ? before + 1 : before);
    // A failing code field is focused, and its entry rule passes the focus to the name.
    if (!red.isEmpty()) QCOMPARE(focused(), m_screen->nameEdit());
}

void TestProductMasterScreen::fieldRanges_data()
{
    QTest::addColumn<QString>("field");  // object name
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");

    // The rows bound the ranges: the price accepts 10000000 but refuses 10000001 and -1; stock in
    // accepts -9999 but refuses 10000; stock out refuses -10000.
    QTest::newRow("price above") << "dedTanka"
                                 << "10000001" << true;
    QTest::newRow("price top") << "dedTanka"
                               << "10000000" << false;
    QTest::newRow("price below") << "dedTanka"
                                 << "-1" << true;
    QTest::newRow("stock in above") << "dedNyukosu"
                                    << "10000" << true;
    QTest::newRow("stock in bottom") << "dedNyukosu"
                                     << "-9999" << false;
    QTest::newRow("stock out below") << "dedSyukosu"
                                     << "-10000" << true;
}

void TestProductMasterScreen::fieldRanges()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(bool, refused);

    open();
    m_master->focus(field);
    m_master->retype(field, typed);
    // A refused value raises an error box with the text 範囲.
    if (refused) env().messages.expect(Kind::Error, QStringLiteral("範囲"));
    press(Qt::Key_Return);
    m_master->verifyMessages();
    // Focus stays on the field only when its value is refused.
    QCOMPARE(Driver::focusedName() == field, refused);
    // A refused value does not reach the edit row, which keeps an empty value; an accepted one
    // does.
    QCOMPARE(m_master->editValue(m_master->edit(field)->fieldName()), refused ? QString() : typed);
}

void TestProductMasterScreen::pendingEditTests_data()
{
    QTest::addColumn<int>("step");  // 0 明細ｾｯﾄ, 1 明細ｸﾘｱ, 2 taking a row, 3 F10, 4 F12
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("errorDialog");

    // Numbering alone filled the code: only "明細ｾｯﾄ" and taking a row look at it.
    QTest::newRow("明細ｾｯﾄ checks the numbered row") << 0 << "" << true;
    QTest::newRow("明細ｸﾘｱ") << 1 << "" << false;
    // Taking a row asks the discard question, which is answered No.
    QTest::newRow("taking a row") << 2 << Driver::kDiscardQuestion << false;
    QTest::newRow("F10") << 3 << "" << false;
    QTest::newRow("F12") << 4 << "" << false;
}

void TestProductMasterScreen::pendingEditTests()
{
    QFETCH(int, step);
    QFETCH(QString, question);
    QFETCH(bool, errorDialog);

    open();
    // No keeps the pending edit in place.
    if (!question.isEmpty()) env().messages.expect(Kind::YesNo, question, Answer::No);
    QStringList shown;
    if (errorDialog) env().expectErrorDialog(&shown);
    switch (step) {
    case 0: m_master->setEditRow(); break;
    case 1: m_master->clearEditRow(); break;
    case 2:
        m_screen->grid()->setFocus();
        // Down followed by Enter takes the second row.
        QTest::keyClick(m_screen->grid(), Qt::Key_Down);
        press(Qt::Key_Return);
        break;
    case 3: press(Qt::Key_F10); break;
    case 4: press(Qt::Key_F12); break;
    }
    m_master->verifyMessages();
    if (errorDialog) QCOMPARE(shown, QStringList{QStringLiteral("E00002|商品名をいれて下さい。")});
    // Only F12 closes the screen.
    QCOMPARE(m_screen->isVisible(), step != 4);
}

void TestProductMasterScreen::sellerFromMemberLookup_data()
{
    QTest::addColumn<QString>("how");     // enter, click, or keys (Tab to the button, space)
    QTest::addColumn<QString>("chosen");  // empty: nothing chosen
    // The member selection left in AppState before the lookup runs.
    QTest::addColumn<QString>("staleSlot");
    QTest::addColumn<QString>("sellerCode");

    // Enter on an empty seller opens the member lookup and then moves on to 明細ｾｯﾄ.
    QTest::newRow("Enter on an empty seller") << "enter"
                                              << "00000007"
                                              << ""
                                              << "00000007";
    QTest::newRow("button") << "click"
                            << "00000008"
                            << ""
                            << "00000008";
    QTest::newRow("button reached by Tab") << "keys"
                                           << "00000008"
                                           << ""
                                           << "00000008";
    QTest::newRow("nothing chosen") << "click"
                                    << ""
                                    << ""
                                    << "";
    // The product master leaves the slots as they are before the lookup.
    QTest::newRow("slots not emptied first") << "click"
                                             << ""
                                             << "00000009"
                                             << "00000009";
}

void TestProductMasterScreen::sellerFromMemberLookup()
{
    QFETCH(QString, how);
    QFETCH(QString, chosen);
    QFETCH(QString, staleSlot);
    QFETCH(QString, sellerCode);

    open();
    // An empty staleSlot leaves all three member slots empty.
    env().app.SelKaiinCD = staleSlot;
    env().app.SelKaiinNM = staleSlot.isEmpty() ? QString() : QStringLiteral("前の会員");
    env().app.SelKaiinRyakusyo = staleSlot.isEmpty() ? QString() : QStringLiteral("前");
    // Scripts the member lookup's answer as code, name and abbreviation; an empty code means
    // nothing was chosen.
    env().expectMemberLookup({chosen, QStringLiteral("高橋物産株式会社"), QStringLiteral("高橋")});
    if (how == "click") {
        QTest::mouseClick(m_screen->sellerLookupButton(), Qt::LeftButton);
    } else if (how == "keys") {
        m_screen->sellerEdit()->setFocus();
        press(Qt::Key_Tab);
        QCOMPARE(focused(), m_screen->sellerLookupButton());
        press(Qt::Key_Space);
    } else {
        m_screen->sellerEdit()->setFocus();
        press(Qt::Key_Return);
        QCOMPARE(focused(), button("btnMesaiSet"));
    }
    m_master->verifyMessages();
    // The seller code is the chosen code, or the stale one when nothing is chosen and the slots
    // were not emptied.
    QCOMPARE(m_screen->sellerCodeEdit()->text(), sellerCode);
    const QString abbr = m_master->editValue(schema::syohin::KaiinRyakusyo);
    // 高橋 comes from a choice, 前 from the stale slots, and an empty value otherwise; the seller
    // field then shows the same abbreviation.
    QCOMPARE(abbr, chosen.isEmpty() ? (staleSlot.isEmpty() ? QString() : QStringLiteral("前"))
                                    : QStringLiteral("高橋"));
    QCOMPARE(m_screen->sellerEdit()->text(), abbr);
}

void TestProductMasterScreen::typingIntoSellerDropsIt()
{
    open();
    env().expectMemberLookup(
        {QStringLiteral("00000007"), QStringLiteral("高橋物産"), QStringLiteral("高橋")});
    // The choice fills the seller with 高橋 together with its code and name.
    m_screen->sellerLookupButton()->click();
    QCOMPARE(m_screen->sellerEdit()->text(), QStringLiteral("高橋"));
    m_screen->sellerEdit()->setFocus();
    QTest::keyClick(m_screen->sellerEdit(), Qt::Key_End);
    // The first key typed after a choice drops the chosen seller: its code and name are cleared,
    // and the text restarts with 田 even though the cursor was at the end.
    typeText(m_screen->sellerEdit(), QStringLiteral("田"));
    m_master->verifyMessages();
    QCOMPARE(m_master->editValue(schema::syohin::KaiinCD), QString());
    QCOMPARE(m_master->editValue(schema::syohin::KaiinNM), QString());
    QCOMPARE(m_screen->sellerCodeEdit()->text(), QString());
    QCOMPARE(m_screen->sellerEdit()->text(), QStringLiteral("田"));
    // Later keys append, and Enter stores 田中 as a typed abbreviation with no member code.
    typeText(m_screen->sellerEdit(), QStringLiteral("中"));
    press(Qt::Key_Return);
    QCOMPARE(m_master->editValue(schema::syohin::KaiinRyakusyo), QStringLiteral("田中"));
    QCOMPARE(m_master->editValue(schema::syohin::KaiinCD), QString());
}

void TestProductMasterScreen::sortButtons_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QString>("storedAfter");

    QTest::newRow("reading") << "00"
                             << "rbnKana" << QStringList{"000003", "000004", "000002", "000001"}
                             << "00";
    QTest::newRow("code") << "01"
                          << "rbnCode" << QStringList{"000001", "000002", "000003", "000004"}
                          << "01";
    QTest::newRow("name") << "02"
                          << "rbnName" << QStringList{"000004", "000002", "000001", "000003"}
                          << "02";
    // An unknown "07" shows name order with rbnName checked and stays stored as it is.
    QTest::newRow("unknown keeps name order and the setting")
        << "07"
        << "rbnName" << QStringList{"000004", "000002", "000001", "000003"} << "07";
}

void TestProductMasterScreen::sortButtons()
{
    QFETCH(QString, setting);
    QFETCH(QString, checked);
    QFETCH(QStringList, order);
    QFETCH(QString, storedAfter);

    env().app.HyojiSettei[TfrmGTN1300::kSortSetting] = setting;
    open();
    QVERIFY(m_screen->findChild<QRadioButton*>(checked)->isChecked());
    QCOMPARE(m_master->listValues(kCode), order);
    // Opening leaves the stored setting untouched.
    QCOMPARE(env().app.HyojiSettei[TfrmGTN1300::kSortSetting], storedAfter);
    // An unchanged list in any order is no edit.
    press(Qt::Key_F10);
    // No discard question is expected from F10.
    m_master->verifyMessages();

    // Clicking the code button sorts by code, stores "01" and moves focus to the grid.
    QTest::mouseClick(m_screen->codeButton(), Qt::LeftButton);
    QCOMPARE(m_master->listValues(kCode), (QStringList{"000001", "000002", "000003", "000004"}));
    QCOMPARE(env().app.HyojiSettei[TfrmGTN1300::kSortSetting], QStringLiteral("01"));
    QCOMPARE(focused(), m_screen->grid());
    QCOMPARE(env().app.HyojiSettei[1], QStringLiteral("01"));  // the lookup's own setting
}

void TestProductMasterScreen::sortOrderSurvivesRestart()
{
    // The directory and its parameter file are removed when the test ends.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KRB.PRM"));
    open();
    // The reading button stores "00" in the master's slot.
    QTest::mouseClick(m_screen->kanaButton(), Qt::LeftButton);
    press(Qt::Key_F12);
    QVERIFY(!m_screen->isVisible());
    // The written file carries the reading setting.
    QVERIFY(krb::paramfile::write(env().app, path));

    // A fresh AppState starts at "02", name order, as the next check shows.
    m_master->close();
    env().app = krb::AppState();
    QCOMPARE(env().app.HyojiSettei[TfrmGTN1300::kSortSetting], QStringLiteral("02"));
    // Reading the file brings back "00", so the reopened screen checks the reading button and
    // sorts by reading.
    QVERIFY(krb::paramfile::read(path, env().app));
    open();
    QVERIFY(m_screen->kanaButton()->isChecked());
    QCOMPARE(m_master->listValues(kCode), (QStringList{"000003", "000004", "000002", "000001"}));
    m_master->verifyMessages();
}

void TestProductMasterScreen::commitFailures_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("reloaded");
    QTest::addColumn<QStringList>("errors");  // rows of the error dialog

    const QStringList failed{QStringLiteral("E00003|更新処理に失敗しました。")};
    // An error result shows the failure dialog and reloads the list.
    QTest::newRow("refused") << int(krb::service::kErrors) << true << failed;
    // The box of the lost session instead of the error dialog.
    QTest::newRow("connection lost") << int(krb::service::kConnectionLost) << true << QStringList{};
    // Any other failing result, here -5, shows the same dialog but keeps the list with its pending
    // row.
    QTest::newRow("other failure keeps the edits") << -5 << false << failed;
}

void TestProductMasterScreen::commitFailures()
{
    QFETCH(int, result);
    QFETCH(bool, reloaded);
    QFETCH(QStringList, errors);

    // Every update request returns the forced result.
    env().service.force(krb::requests::UpdateSyohin, result);
    open();
    addProduct(QStringLiteral("メロン"), QStringLiteral("ﾒﾛﾝ"), QStringLiteral("1500"));
    // commit hands back the error dialog's rows, and the connection-lost end expects none.
    QCOMPARE(m_master->commit(errors.isEmpty() ? CommitEnd::ConnectionLost : CommitEnd::Refused),
             errors);
    QCOMPARE(env().service.calls(krb::requests::UpdateSyohin), 1);
    // Nothing was written to the stored table.
    QCOMPARE(m_master->stored().RecordCount(), 4);
    // A reload drops the pending メロン, giving 4 rows; a kept list still holds it, giving 5.
    QCOMPARE(m_master->listCount(), reloaded ? 4 : 5);
    // The screen is enabled again after the failure.
    QVERIFY(m_screen->isEnabled());
}

void TestProductMasterScreen::fetchFailure()
{
    // Every request fails, including the product search made on opening.
    env().service.forceAll(krb::service::kErrors);
    QStringList shown;
    // Queued before open, since the fetch runs while the screen opens.
    env().expectErrorDialog(&shown);
    open();
    m_master->verifyMessages();
    QCOMPARE(shown, QStringList{QStringLiteral("E00003|抽出処理に失敗しました。")});
    // The screen still ends in Editing, with an empty list.
    QCOMPARE(m_screen->state(), MasterScreen::State::Editing);
    QCOMPARE(m_master->listCount(), 0);
}

void TestProductMasterScreen::states_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("list");
    QTest::addColumn<bool>("entries");
    QTest::addColumn<bool>("commit");

    // Locked disables the list, the entries and the commit buttons; Search enables the list and
    // commit buttons only; Editing enables all three.
    QTest::newRow("locked") << int(MasterScreen::State::Locked) << false << false << false;
    QTest::newRow("search") << int(MasterScreen::State::Search) << true << false << true;
    QTest::newRow("editing") << int(MasterScreen::State::Editing) << true << true << true;
}

void TestProductMasterScreen::states()
{
    QFETCH(int, state);
    QFETCH(bool, list);
    QFETCH(bool, entries);
    QFETCH(bool, commit);

    open();
    // setState is reachable through ProductMaster.
    m_screen->setState(MasterScreen::State(state));
    // The reading button and btnModoru stay enabled in each of the three states tested.
    QVERIFY(m_screen->kanaButton()->isEnabled());
    QCOMPARE(m_screen->grid()->isEnabled(), list);
    QCOMPARE(m_screen->codeEdit()->isEnabled(), entries);
    QCOMPARE(m_screen->nameEdit()->isEnabled(), entries);
    QCOMPARE(button("btnMesaiSet")->isEnabled(), entries);
    QCOMPARE(button("btnKousin")->isEnabled(), commit);
    QCOMPARE(button("btnCancel")->isEnabled(), commit);
    QVERIFY(button("btnModoru")->isEnabled());
}

QTEST_MAIN(TestProductMasterScreen)
#include "tst_product_master_screen.moc"
