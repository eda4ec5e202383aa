#include "app_core/param_file.h"
#include "data/schema.h"
#include "data/table_layouts.h"
#include "masters/product_master_screen.h"
#include "product_rows.h"
#include "screen_test_env.h"
#include "shell/db_edit.h"
#include "shell/field_colour.h"
#include "test_support.h"

#include <QAction>
#include <QFrame>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace schema = krb::schema;
using Service = krb::test::FakeDataService;
using krb::DbEdit;
using krb::FieldColour;
using krb::MasterScreen;
using krb::TfrmGTN1300;
using krb::test::focused;
using krb::test::openScreen;
using krb::test::press;
using krb::test::pressButton;
using krb::test::retype;
using krb::test::typeText;
using krb::test::verifyMessages;
using Kind = krb::test::ScriptedMessages::Kind;
using Answer = krb::MessageLayer::Answer;

namespace {

const QString kCode = schema::syohin::SyohinCD;
const QString kName = schema::syohin::SyohinNM;
const QString kDiscard = QStringLiteral("編集を破棄します。よろしいですか？");
const QString kCommitQuestion = QStringLiteral("更新します、宜しいですか？");

// The product master with its states open to the test, which enters them as loading and
// committing do.
class ProductMaster : public TfrmGTN1300
{
public:
    using TfrmGTN1300::TfrmGTN1300;
    using MasterScreen::setState;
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
    void open();
    void addProduct(const QString& name, const QString& reading, const QString& price);
    void takeRow(int row);
    QString listValue(int row, const QString& field);
    QPushButton* button(const char* name) const
    {
        return krb::test::button(m_screen.get(), name);
    }

    std::unique_ptr<krb::test::ScreenTestEnv> m_env;
    std::unique_ptr<ProductMaster> m_screen;
};

void TestProductMasterScreen::init()
{
    m_env = std::make_unique<krb::test::ScreenTestEnv>();
    krb::test::fillTable(m_env->tables.cdsMainSyohn, krb::test::sampleProducts());
}

void TestProductMasterScreen::cleanup()
{
    m_screen.reset();
    m_env.reset();
}

void TestProductMasterScreen::open()
{
    m_screen = std::make_unique<ProductMaster>(m_env->context(),
                                               [this] { return m_env->memberLookup(); });
    QVERIFY(openScreen(m_screen.get()));
}

void TestProductMasterScreen::addProduct(const QString& name, const QString& reading,
                                         const QString& price)
{
    QCOMPARE(focused(), m_screen->nameEdit());
    retype(m_screen->nameEdit(), name);
    press(Qt::Key_Return);
    retype(m_screen->readingEdit(), reading);
    press(Qt::Key_Return);
    retype(m_screen->priceEdit(), price);
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    QCOMPARE(focused()->objectName(), QStringLiteral("btnMesaiSet"));
    press(Qt::Key_Return);
}

void TestProductMasterScreen::takeRow(int row)
{
    krb::test::moveToRow(m_screen->grid(), row);
    QCOMPARE(m_screen->cdsDTL.RecNo(), row);
    m_env->messages.expect(Kind::YesNo, kDiscard, Answer::Yes);
    QTest::keyClick(m_screen->grid(), Qt::Key_Return);
}

QString TestProductMasterScreen::listValue(int row, const QString& field)
{
    return krb::test::columnValues(m_screen->cdsDTL, field).value(row - 1);
}

void TestProductMasterScreen::loadShowsEveryProduct()
{
    open();
    QCOMPARE(m_screen->windowTitle(), QStringLiteral("商品マスタメンテナンス"));
    QCOMPARE(m_env->service.requests.value(0), Service::name(krb::requests::FindSyohin));
    QCOMPARE(m_screen->state(), MasterScreen::State::Editing);
    // Name order by default: ぶどう, みかん, りんご, バナナ.
    QCOMPARE(krb::test::columnValues(m_screen->cdsDTL, kCode),
             (QStringList{"000004", "000002", "000001", "000003"}));
    QCOMPARE(krb::test::columnValues(m_screen->cdsDTL_ORG, kCode),
             krb::test::columnValues(m_screen->cdsDTL, kCode));
    QCOMPARE(m_screen->gridModel()->index(0, 4).data().toString(), QStringLiteral("300"));
    QCOMPARE(m_screen->gridModel()->headerData(2, Qt::Horizontal).toString(),
             QStringLiteral("読　　み　　方"));
    QCOMPARE(listValue(2, schema::syohin::KaiinRyakusyo), QStringLiteral("山田"));
    QCOMPARE(krb::fieldColour(m_screen->codeEdit()), FieldColour::Key);
    QCOMPARE(krb::fieldColour(m_screen->sellerEdit()), FieldColour::Fixed);
    QCOMPARE(krb::fieldColour(m_screen->sellerCodeEdit()), FieldColour::Key);
    QVERIFY(m_screen->sellerCodeEdit()->isReadOnly());
    QVERIFY(!m_screen->priceEdit()->testAttribute(Qt::WA_InputMethodEnabled));
    QVERIFY(m_screen->sellerEdit()->testAttribute(Qt::WA_InputMethodEnabled));
    QCOMPARE(m_screen->stockInEdit()->maxLength(), 8);
    QCOMPARE(focused(), m_screen->nameEdit());
    verifyMessages(m_env->messages);
}

void TestProductMasterScreen::numbering_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("next");

    QTest::newRow("empty table starts past 000001") << QStringList{} << "000002";
    QTest::newRow("highest of the whole list") << QStringList{"000007", "000120", "000009"}
                                               << "000121";
    QTest::newRow("prefix kept") << QStringList{"A00012", "000003"} << "A00013";
    QTest::newRow("past six digits") << QStringList{"999999"} << "1000000";
}

void TestProductMasterScreen::numbering()
{
    QFETCH(QStringList, codes);
    QFETCH(QString, next);

    m_env->tables.cdsMainSyohn.EmptyDataSet();
    QList<QStringList> rows;
    for (const QString& code : codes)
        rows << krb::test::productRow(code, QStringLiteral("品") + code, {}, {});
    krb::test::fillTable(m_env->tables.cdsMainSyohn, rows);
    open();
    QCOMPARE(m_screen->codeEdit()->text(), next);
    QCOMPARE(focused(), m_screen->nameEdit());
    verifyMessages(m_env->messages);
}

void TestProductMasterScreen::enterOrder()
{
    open();
    const QList<QWidget*> path{m_screen->nameEdit(),    m_screen->readingEdit(),
                               m_screen->priceEdit(),   m_screen->stockInEdit(),
                               m_screen->stockOutEdit(), button("btnMesaiSet")};
    for (qsizetype i = 0; i + 1 < path.size(); ++i) {
        QCOMPARE(focused(), path[i]);
        press(Qt::Key_Return);
    }
    QCOMPARE(focused(), path.last());

    // The seller, filled in, goes to "明細ｾｯﾄ" without a lookup.
    m_screen->sellerEdit()->setFocus();
    typeText(m_screen->sellerEdit(), QStringLiteral("山田"));
    press(Qt::Key_Return);
    QCOMPARE(focused(), button("btnMesaiSet"));
    QCOMPARE(m_screen->cdsDTLE.FieldByName(schema::syohin::KaiinRyakusyo).AsString(),
             QStringLiteral("山田"));
    verifyMessages(m_env->messages);
}

void TestProductMasterScreen::addChangeDeleteCommit()
{
    open();
    addProduct(QStringLiteral("メロン"), QStringLiteral("ﾒﾛﾝ"), QStringLiteral("1500"));
    QCOMPARE(m_screen->cdsDTL.RecordCount(), 5);
    // Name order puts メロン after バナナ.
    QCOMPARE(listValue(5, kCode), QStringLiteral("000005"));
    QCOMPARE(listValue(5, schema::work::InsertKB), QStringLiteral("1"));
    QCOMPARE(listValue(5, schema::work::GyoNo), QStringLiteral("5"));
    QCOMPARE(listValue(5, schema::audit::TorokuTantoCD), QStringLiteral("USER01"));
    QCOMPARE(m_screen->codeEdit()->text(), QStringLiteral("000006"));

    takeRow(1);  // ぶどう
    QCOMPARE(m_screen->codeEdit()->text(), QStringLiteral("000004"));
    QVERIFY(m_screen->codeEdit()->isReadOnly());
    QCOMPARE(krb::fieldColour(m_screen->codeEdit()), FieldColour::Fixed);
    QCOMPARE(focused(), m_screen->nameEdit());
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    QCOMPARE(focused(), m_screen->priceEdit());
    QCOMPARE(m_screen->priceEdit()->text(), QStringLiteral("300"));
    retype(m_screen->priceEdit(), QStringLiteral("350"));
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    QCOMPARE(listValue(1, schema::syohin::Tanka), QStringLiteral("350"));
    QCOMPARE(listValue(1, schema::work::UpdateKB), QStringLiteral("1"));

    takeRow(3);  // りんご
    pressButton(m_screen.get(), "btnMesaiSakujyo");
    QCOMPARE(listValue(3, schema::work::DeleteKB), QStringLiteral("1"));

    m_env->messages.expect(Kind::YesNo, kCommitQuestion, Answer::Yes);
    m_env->messages.expect(Kind::Notice, QStringLiteral("正常に更新されました。"));
    press(Qt::Key_F11);
    verifyMessages(m_env->messages);

    krb::ClientTable& stored = m_env->tables.cdsMainSyohn;
    QCOMPARE(krb::test::columnValues(stored, kCode),
             (QStringList{"000002", "000003", "000004", "000005"}));
    QCOMPARE(krb::test::columnValues(stored, schema::syohin::Tanka),
             (QStringList{"80", "120", "350", "1500"}));
    QCOMPARE(krb::test::columnValues(stored, schema::syohin::SyohinKana).last(),
             QStringLiteral("ﾒﾛﾝ"));
    // Reloaded without marks, in the chosen order.
    QCOMPARE(krb::test::columnValues(m_screen->cdsDTL, kCode),
             (QStringList{"000004", "000002", "000003", "000005"}));
    for (const krb::FieldName flag :
         {schema::work::InsertKB, schema::work::UpdateKB, schema::work::DeleteKB})
        QCOMPARE(krb::test::columnValues(m_screen->cdsDTL, flag), QStringList(4, QString()));
    QCOMPARE(m_screen->codeEdit()->text(), QStringLiteral("000006"));
}

void TestProductMasterScreen::inputAndDuplicateChecks_data()
{
    QTest::addColumn<QString>("highestCode");  // empty: the sample products
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reading");
    QTest::addColumn<bool>("deleteOther");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QString>("red");

    QTest::newRow("name missing")
        << "" << " " << "ﾒﾛﾝ" << false
        << QStringList{QStringLiteral("E00002|商品名をいれて下さい。")} << "dedSyohinmei";
    QTest::newRow("code past six digits")
        << "999999" << "メロン" << "" << false
        << QStringList{QStringLiteral("E00001|商品コードを６文字で入力してください。")}
        << "dedSyohinCD";
    QTest::newRow("both")
        << "999999" << "" << "" << false
        << QStringList{QStringLiteral("E00001|商品コードを６文字で入力してください。"),
                       QStringLiteral("E00002|商品名をいれて下さい。")}
        << "dedSyohinCD,dedSyohinmei";
    QTest::newRow("name taken")
        << "" << "みかん " << "ﾒﾛﾝ" << false
        << QStringList{QStringLiteral("E00001|商品名が重複しています。")} << "dedSyohinmei";
    QTest::newRow("name taken by a row marked for deletion")
        << "" << "りんご" << "" << true
        << QStringList{QStringLiteral("E00001|商品名が重複しています。")} << "dedSyohinmei";
    QTest::newRow("same reading is allowed") << "" << "林檎" << "ﾘﾝｺﾞ" << false << QStringList{}
                                              << "";
}

void TestProductMasterScreen::inputAndDuplicateChecks()
{
    QFETCH(QString, highestCode);
    QFETCH(QString, name);
    QFETCH(QString, reading);
    QFETCH(bool, deleteOther);
    QFETCH(QStringList, errors);
    QFETCH(QString, red);

    if (!highestCode.isEmpty())
        krb::test::fillTable(m_env->tables.cdsMainSyohn,
                             {krb::test::productRow(highestCode, QStringLiteral("最後"), {}, {})});
    open();
    const int before = m_screen->cdsDTL.RecordCount();
    if (deleteOther) {
        takeRow(3);  // りんご
        pressButton(m_screen.get(), "btnMesaiSakujyo");
    }
    QCOMPARE(focused(), m_screen->nameEdit());
    retype(m_screen->nameEdit(), name);
    press(Qt::Key_Return);
    retype(m_screen->readingEdit(), reading);
    button("btnMesaiSet")->setFocus();
    QStringList shown;
    if (!errors.isEmpty()) m_env->expectErrorDialog(&shown);
    press(Qt::Key_Return);
    verifyMessages(m_env->messages);
    QCOMPARE(shown, errors);
    const QStringList redFields = red.split(u',', Qt::SkipEmptyParts);
    for (DbEdit* edit : {m_screen->codeEdit(), m_screen->nameEdit(), m_screen->readingEdit()})
        QCOMPARE(krb::fieldColour(edit) == FieldColour::Error,
                 redFields.contains(edit->objectName()));
    QCOMPARE(m_screen->cdsDTL.RecordCount(), errors.isEmpty() ? before + 1 : before);
    // A failing code field is focused, and its entry rule passes the focus to the name.
    if (!redFields.isEmpty()) QCOMPARE(focused(), m_screen->nameEdit());
}

void TestProductMasterScreen::fieldRanges_data()
{
    QTest::addColumn<QString>("field");  // object name
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");

    QTest::newRow("price above") << "dedTanka" << "10000001" << true;
    QTest::newRow("price top") << "dedTanka" << "10000000" << false;
    QTest::newRow("price below") << "dedTanka" << "-1" << true;
    QTest::newRow("stock in above") << "dedNyukosu" << "10000" << true;
    QTest::newRow("stock in bottom") << "dedNyukosu" << "-9999" << false;
    QTest::newRow("stock out below") << "dedSyukosu" << "-10000" << true;
}

void TestProductMasterScreen::fieldRanges()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(bool, refused);

    open();
    auto* edit = m_screen->findChild<DbEdit*>(field);
    edit->setFocus();
    retype(edit, typed);
    if (refused) m_env->messages.expect(Kind::Error, QStringLiteral("範囲"));
    press(Qt::Key_Return);
    verifyMessages(m_env->messages);
    QCOMPARE(focused() == edit, refused);
    const QString stored = m_screen->cdsDTLE.FieldByName(edit->fieldName()).AsString();
    QCOMPARE(stored, refused ? QString() : typed);
}

void TestProductMasterScreen::pendingEditTests_data()
{
    QTest::addColumn<int>("step");  // 0 明細ｾｯﾄ, 1 明細ｸﾘｱ, 2 taking a row, 3 F10, 4 F12
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("errorDialog");

    // Numbering alone filled the code: only "明細ｾｯﾄ" and taking a row look at it.
    QTest::newRow("明細ｾｯﾄ checks the numbered row") << 0 << "" << true;
    QTest::newRow("明細ｸﾘｱ") << 1 << "" << false;
    QTest::newRow("taking a row") << 2 << kDiscard << false;
    QTest::newRow("F10") << 3 << "" << false;
    QTest::newRow("F12") << 4 << "" << false;
}

void TestProductMasterScreen::pendingEditTests()
{
    QFETCH(int, step);
    QFETCH(QString, question);
    QFETCH(bool, errorDialog);

    open();
    if (!question.isEmpty()) m_env->messages.expect(Kind::YesNo, question, Answer::No);
    QStringList shown;
    if (errorDialog) m_env->expectErrorDialog(&shown);
    switch (step) {
    case 0: button("btnMesaiSet")->setFocus(); press(Qt::Key_Return); break;
    case 1: button("btnMesaiClear")->setFocus(); press(Qt::Key_Return); break;
    case 2:
        m_screen->grid()->setFocus();
        QTest::keyClick(m_screen->grid(), Qt::Key_Down);
        press(Qt::Key_Return);
        break;
    case 3: press(Qt::Key_F10); break;
    case 4: press(Qt::Key_F12); break;
    }
    verifyMessages(m_env->messages);
    if (errorDialog) QCOMPARE(shown, QStringList{QStringLiteral("E00002|商品名をいれて下さい。")});
    QCOMPARE(m_screen->isVisible(), step != 4);
}

void TestProductMasterScreen::sellerFromMemberLookup_data()
{
    QTest::addColumn<QString>("how");  // enter, click, or keys (Tab to the button, space)
    QTest::addColumn<QString>("chosen");  // empty: nothing chosen
    QTest::addColumn<QString>("staleSlot");
    QTest::addColumn<QString>("sellerCode");

    QTest::newRow("Enter on an empty seller") << "enter" << "00000007" << "" << "00000007";
    QTest::newRow("button") << "click" << "00000008" << "" << "00000008";
    QTest::newRow("button reached by Tab") << "keys" << "00000008" << "" << "00000008";
    QTest::newRow("nothing chosen") << "click" << "" << "" << "";
    // The product master leaves the slots as they are before the lookup.
    QTest::newRow("slots not emptied first") << "click" << "" << "00000009" << "00000009";
}

void TestProductMasterScreen::sellerFromMemberLookup()
{
    QFETCH(QString, how);
    QFETCH(QString, chosen);
    QFETCH(QString, staleSlot);
    QFETCH(QString, sellerCode);

    open();
    m_env->app.SelKaiinCD = staleSlot;
    m_env->app.SelKaiinNM = staleSlot.isEmpty() ? QString() : QStringLiteral("前の会員");
    m_env->app.SelKaiinRyakusyo = staleSlot.isEmpty() ? QString() : QStringLiteral("前");
    m_env->expectMemberLookup({chosen, QStringLiteral("高橋物産株式会社"), QStringLiteral("高橋")});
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
    verifyMessages(m_env->messages);
    QCOMPARE(m_screen->sellerCodeEdit()->text(), sellerCode);
    const QString abbr = m_screen->cdsDTLE.FieldByName(schema::syohin::KaiinRyakusyo).AsString();
    QCOMPARE(abbr, chosen.isEmpty() ? (staleSlot.isEmpty() ? QString() : QStringLiteral("前"))
                                    : QStringLiteral("高橋"));
    QCOMPARE(m_screen->sellerEdit()->text(), abbr);
}

void TestProductMasterScreen::typingIntoSellerDropsIt()
{
    open();
    m_env->expectMemberLookup({QStringLiteral("00000007"), QStringLiteral("高橋物産"),
                             QStringLiteral("高橋")});
    m_screen->sellerLookupButton()->click();
    QCOMPARE(m_screen->sellerEdit()->text(), QStringLiteral("高橋"));
    m_screen->sellerEdit()->setFocus();
    QTest::keyClick(m_screen->sellerEdit(), Qt::Key_End);
    typeText(m_screen->sellerEdit(), QStringLiteral("田"));
    verifyMessages(m_env->messages);
    krb::ClientTable& row = m_screen->cdsDTLE;
    QCOMPARE(row.FieldByName(schema::syohin::KaiinCD).AsString(), QString());
    QCOMPARE(row.FieldByName(schema::syohin::KaiinNM).AsString(), QString());
    QCOMPARE(m_screen->sellerCodeEdit()->text(), QString());
    QCOMPARE(m_screen->sellerEdit()->text(), QStringLiteral("田"));
    typeText(m_screen->sellerEdit(), QStringLiteral("中"));
    press(Qt::Key_Return);
    QCOMPARE(row.FieldByName(schema::syohin::KaiinRyakusyo).AsString(), QStringLiteral("田中"));
    QCOMPARE(row.FieldByName(schema::syohin::KaiinCD).AsString(), QString());
}

void TestProductMasterScreen::sortButtons_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QString>("storedAfter");

    QTest::newRow("reading") << "00" << "rbnKana"
                             << QStringList{"000003", "000004", "000002", "000001"} << "00";
    QTest::newRow("code") << "01" << "rbnCode"
                          << QStringList{"000001", "000002", "000003", "000004"} << "01";
    QTest::newRow("name") << "02" << "rbnName"
                          << QStringList{"000004", "000002", "000001", "000003"} << "02";
    QTest::newRow("unknown keeps name order and the setting")
        << "07" << "rbnName" << QStringList{"000004", "000002", "000001", "000003"} << "07";
}

void TestProductMasterScreen::sortButtons()
{
    QFETCH(QString, setting);
    QFETCH(QString, checked);
    QFETCH(QStringList, order);
    QFETCH(QString, storedAfter);

    m_env->app.HyojiSettei[TfrmGTN1300::kSortSetting] = setting;
    open();
    QVERIFY(m_screen->findChild<QRadioButton*>(checked)->isChecked());
    QCOMPARE(krb::test::columnValues(m_screen->cdsDTL, kCode), order);
    QCOMPARE(m_env->app.HyojiSettei[TfrmGTN1300::kSortSetting], storedAfter);
    // An unchanged list in any order is no edit.
    press(Qt::Key_F10);
    verifyMessages(m_env->messages);

    QTest::mouseClick(m_screen->codeButton(), Qt::LeftButton);
    QCOMPARE(krb::test::columnValues(m_screen->cdsDTL, kCode),
             (QStringList{"000001", "000002", "000003", "000004"}));
    QCOMPARE(m_env->app.HyojiSettei[TfrmGTN1300::kSortSetting], QStringLiteral("01"));
    QCOMPARE(focused(), m_screen->grid());
    QCOMPARE(m_env->app.HyojiSettei[1], QStringLiteral("01"));  // the lookup's own setting
}

void TestProductMasterScreen::sortOrderSurvivesRestart()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KRB.PRM"));
    open();
    QTest::mouseClick(m_screen->kanaButton(), Qt::LeftButton);
    press(Qt::Key_F12);
    QVERIFY(!m_screen->isVisible());
    QVERIFY(krb::paramfile::write(m_env->app, path));

    m_screen.reset();
    m_env->app = krb::AppState();
    QCOMPARE(m_env->app.HyojiSettei[TfrmGTN1300::kSortSetting], QStringLiteral("02"));
    QVERIFY(krb::paramfile::read(path, m_env->app));
    open();
    QVERIFY(m_screen->kanaButton()->isChecked());
    QCOMPARE(krb::test::columnValues(m_screen->cdsDTL, kCode),
             (QStringList{"000003", "000004", "000002", "000001"}));
    verifyMessages(m_env->messages);
}

void TestProductMasterScreen::commitFailures_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("reloaded");
    QTest::addColumn<bool>("errorDialog");

    QTest::newRow("refused") << int(krb::service::kErrors) << true << true;
    QTest::newRow("connection lost") << int(krb::service::kConnectionLost) << true << false;
    QTest::newRow("other failure keeps the edits") << -5 << false << true;
}

void TestProductMasterScreen::commitFailures()
{
    QFETCH(int, result);
    QFETCH(bool, reloaded);
    QFETCH(bool, errorDialog);

    m_env->service.force(krb::requests::UpdateSyohin, result);
    open();
    addProduct(QStringLiteral("メロン"), QStringLiteral("ﾒﾛﾝ"), QStringLiteral("1500"));
    m_env->messages.expect(Kind::YesNo, kCommitQuestion, Answer::Yes);
    QStringList shown;
    if (errorDialog) m_env->expectErrorDialog(&shown);
    else m_env->messages.expect(Kind::Error, QStringLiteral("サーバーとのセッションが切断されました。"));
    press(Qt::Key_F11);
    verifyMessages(m_env->messages);
    if (errorDialog) QCOMPARE(shown, QStringList{QStringLiteral("E00003|更新処理に失敗しました。")});
    QCOMPARE(m_env->service.calls(krb::requests::UpdateSyohin), 1);
    QCOMPARE(m_env->tables.cdsMainSyohn.RecordCount(), 4);
    QCOMPARE(m_screen->cdsDTL.RecordCount(), reloaded ? 4 : 5);
    QVERIFY(m_screen->isEnabled());
}

void TestProductMasterScreen::fetchFailure()
{
    m_env->service.forceAll(krb::service::kErrors);
    QStringList shown;
    m_env->expectErrorDialog(&shown);
    open();
    verifyMessages(m_env->messages);
    QCOMPARE(shown, QStringList{QStringLiteral("E00003|抽出処理に失敗しました。")});
    QCOMPARE(m_screen->state(), MasterScreen::State::Editing);
    QCOMPARE(m_screen->cdsDTL.RecordCount(), 0);
}

void TestProductMasterScreen::states_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("list");
    QTest::addColumn<bool>("entries");
    QTest::addColumn<bool>("commit");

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
    m_screen->setState(MasterScreen::State(state));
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
