#include "data/schema.h"
#include "masters/staff_master_screen.h"
#include "screen_test_env.h"
#include "shell/db_edit.h"
#include "shell/field_colour.h"
#include "test_support.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <memory>

namespace schema = krb::schema;
using krb::DbEdit;
using krb::FieldColour;
using krb::TfrmGTN1200;
using krb::test::focused;
using krb::test::openScreen;
using krb::test::press;
using krb::test::pressButton;
using krb::test::retype;
using krb::test::ScriptedMessages;
using krb::test::verifyMessages;
using Kind = ScriptedMessages::Kind;
using Answer = krb::MessageLayer::Answer;

namespace {

const QString kCode = schema::tanto::TantoCD;
const QString kName = schema::tanto::TantoNM;
const QString kAbbr = schema::tanto::TantoRyakusyo;
const QString kCommitQuestion = QStringLiteral("更新します、宜しいですか？");
const QString kUpdated = QStringLiteral("正常に更新されました。");

QStringList staff(const QString& code, const QString& name, const QString& abbr)
{
    return krb::test::masterRow({code, name, abbr});
}

}  // namespace

class TestStaffMasterScreen : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensWithListAndNumberedCode();
    void numbering_data();
    void numbering();
    void enterInName_data();
    void enterInName();
    void addChangeDeleteCommitReload();
    void checks_data();
    void checks();
    void commitResult_data();
    void commitResult();

private:
    void open();
    // Keys name and abbreviation into the edit area and presses "明細ｾｯﾄ" by Enter.
    void keyRow(const QString& name, const QString& abbr);
    void takeRow(int row);
    QPushButton* button(const char* name) const
    {
        return krb::test::button(m_screen.get(), name);
    }

    std::unique_ptr<krb::test::ScreenTestEnv> m_env;
    std::unique_ptr<TfrmGTN1200> m_screen;
};

void TestStaffMasterScreen::init()
{
    m_env = std::make_unique<krb::test::ScreenTestEnv>();
    krb::test::fillTable(m_env->tables.cdsMainTanto,
                         {staff(QStringLiteral("0001"), QStringLiteral("山田太郎"),
                                QStringLiteral("山田")),
                          staff(QStringLiteral("0002"), QStringLiteral("鈴木花子"),
                                QStringLiteral("鈴木")),
                          staff(QStringLiteral("0003"), QStringLiteral("佐藤一郎"),
                                QStringLiteral("佐藤"))});
}

void TestStaffMasterScreen::cleanup()
{
    m_screen.reset();
    m_env.reset();
}

void TestStaffMasterScreen::open()
{
    m_screen = std::make_unique<TfrmGTN1200>(m_env->context());
    QVERIFY(openScreen(m_screen.get()));
}

void TestStaffMasterScreen::keyRow(const QString& name, const QString& abbr)
{
    retype(m_screen->dedSyubetsuNM(), name);
    press(Qt::Key_Return);
    retype(m_screen->dedTantoRyaksyo(), abbr);
    press(Qt::Key_Return);
    QCOMPARE(focused(), button("btnMesaiSet"));
    press(Qt::Key_Return);
}

void TestStaffMasterScreen::takeRow(int row)
{
    // The numbered code of the empty edit area counts as an edit for this test.
    m_env->messages.expect(Kind::YesNo, QStringLiteral("編集を破棄します。よろしいですか？"),
                           Answer::Yes);
    krb::test::takeRow(m_screen->grid(), row);
}

void TestStaffMasterScreen::opensWithListAndNumberedCode()
{
    open();
    QCOMPARE(m_screen->windowTitle(), QStringLiteral("担当者マスタメンテナンス"));
    QCOMPARE(m_screen->findChild<QLabel*>(QStringLiteral("lblPID"))->text(),
             QStringLiteral("PID：GTN1200担当者マスタメンテナンス"));
    QCOMPARE(krb::test::columnValues(m_screen->cdsDTL, kName),
             (QStringList{QStringLiteral("山田太郎"), QStringLiteral("鈴木花子"),
                          QStringLiteral("佐藤一郎")}));
    QCOMPARE(m_screen->gridModel()->headerData(1, Qt::Horizontal).toString(),
             QStringLiteral("担　　　当　　　者        名"));
    QCOMPARE(m_screen->dedSyubetsuCD()->text(), QStringLiteral("0004"));
    QCOMPARE(krb::fieldColour(m_screen->dedSyubetsuCD()), FieldColour::Key);
    QCOMPARE(focused(), m_screen->dedSyubetsuNM());
    QCOMPARE(m_screen->dedSyubetsuNM()->maxBytes(), 30);
    QCOMPARE(m_screen->dedTantoRyaksyo()->maxBytes(), 10);
    QVERIFY(!m_screen->dedSyubetsuCD()->testAttribute(Qt::WA_InputMethodEnabled));
    QVERIFY(m_screen->dedSyubetsuNM()->testAttribute(Qt::WA_InputMethodEnabled));
    verifyMessages(m_env->messages);
}

void TestStaffMasterScreen::numbering_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("next");
    QTest::addColumn<bool>("refused");

    QTest::newRow("no staff") << QStringList() << "0001" << false;
    QTest::newRow("after 0041") << QStringList{"0007", "0041"} << "0042" << false;
    QTest::newRow("prefix kept") << QStringList{"A012"} << "A013" << false;
    QTest::newRow("past 9999") << QStringList{"9999"} << "10000" << true;
}

void TestStaffMasterScreen::numbering()
{
    QFETCH(QStringList, codes);
    QFETCH(QString, next);
    QFETCH(bool, refused);

    QList<QStringList> rows;
    for (const QString& code : codes)
        rows << staff(code, QStringLiteral("名前") + code, QStringLiteral("略") + code);
    m_env->tables.cdsMainTanto.EmptyDataSet();
    krb::test::fillTable(m_env->tables.cdsMainTanto, rows);
    open();
    QCOMPARE(m_screen->dedSyubetsuCD()->text(), next);

    QStringList shown;
    if (refused) m_env->expectErrorDialog(&shown);
    keyRow(QStringLiteral("高橋次郎"), QStringLiteral("高橋"));
    verifyMessages(m_env->messages);
    if (refused) {
        QCOMPARE(shown, QStringList{QStringLiteral("E00001|担当者コードを４文字で入力してください。")});
        QCOMPARE(krb::fieldColour(m_screen->dedSyubetsuCD()), FieldColour::Error);
        QCOMPARE(m_screen->cdsDTL.RecordCount(), codes.size());
    } else {
        QCOMPARE(krb::test::columnValues(m_screen->cdsDTL, kCode).last(), next);
    }
}

void TestStaffMasterScreen::enterInName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("abbrBefore");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<QString>("abbrAfter");

    // Staff names are kept as typed, full-width space and all.
    QTest::newRow("empty abbreviation") << "高橋　次郎" << "" << "高橋　次郎" << "高橋　次郎";
    QTest::newRow("cut to 10 bytes") << "長谷川まりこ" << "" << "長谷川まりこ" << "長谷川まり";
    QTest::newRow("blank abbreviation") << " 高橋" << "  " << " 高橋" << " 高橋";
    QTest::newRow("abbreviation kept") << "高橋次郎" << "タカ" << "高橋次郎" << "タカ";
}

void TestStaffMasterScreen::enterInName()
{
    QFETCH(QString, name);
    QFETCH(QString, abbrBefore);
    QFETCH(QString, storedName);
    QFETCH(QString, abbrAfter);

    open();
    focused()->setFocus();
    QTest::keyClick(focused(), Qt::Key_Tab);
    QCOMPARE(focused(), m_screen->dedTantoRyaksyo());
    krb::test::typeText(m_screen->dedTantoRyaksyo(), abbrBefore);
    QTest::keyClick(focused(), Qt::Key_Backtab);
    retype(m_screen->dedSyubetsuNM(), name);
    press(Qt::Key_Return);

    QCOMPARE(focused(), m_screen->dedTantoRyaksyo());
    QCOMPARE(m_screen->cdsDTLE.FieldByName(kName).AsString(), storedName);
    QCOMPARE(m_screen->dedTantoRyaksyo()->text(), abbrAfter);
    press(Qt::Key_Return);
    QCOMPARE(m_screen->cdsDTLE.FieldByName(kAbbr).AsString(), abbrAfter);
    QCOMPARE(focused(), button("btnMesaiSet"));
    verifyMessages(m_env->messages);
}

void TestStaffMasterScreen::addChangeDeleteCommitReload()
{
    open();
    keyRow(QStringLiteral("高橋次郎"), QStringLiteral("高橋"));
    QCOMPARE(m_screen->dedSyubetsuCD()->text(), QStringLiteral("0005"));

    takeRow(1);
    QCOMPARE(krb::fieldColour(m_screen->dedSyubetsuCD()), FieldColour::Fixed);
    retype(m_screen->dedSyubetsuNM(), QStringLiteral("山田太一"));
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    press(Qt::Key_Return);

    takeRow(3);
    pressButton(m_screen.get(), "btnMesaiSakujyo");

    QCOMPARE(krb::test::columnValues(m_screen->cdsDTL, schema::work::UpdateKB),
             (QStringList{"1", "", "", ""}));
    QCOMPARE(krb::test::columnValues(m_screen->cdsDTL, schema::work::DeleteKB),
             (QStringList{"", "", "1", ""}));
    QCOMPARE(krb::test::columnValues(m_screen->cdsDTL, schema::work::InsertKB),
             (QStringList{"", "", "", "1"}));
    QCOMPARE(m_env->tables.cdsMainTanto.RecordCount(), 3);

    m_env->messages.expect(Kind::YesNo, kCommitQuestion, Answer::Yes);
    m_env->messages.expect(Kind::Notice, kUpdated);
    press(Qt::Key_F11);
    verifyMessages(m_env->messages);

    krb::ClientTable& table = m_env->tables.cdsMainTanto;
    QCOMPARE(krb::test::columnValues(table, kCode),
             (QStringList{"0001", "0002", "0004"}));
    QCOMPARE(krb::test::columnValues(table, kName),
             (QStringList{QStringLiteral("山田太一"), QStringLiteral("鈴木花子"),
                          QStringLiteral("高橋次郎")}));
    QCOMPARE(krb::test::columnValues(table, schema::audit::TorokuTantoCD).last(),
             QStringLiteral("USER01"));
    // Reloaded: the list is the table as applied, unmarked, and numbering goes on.
    QCOMPARE(krb::test::columnValues(m_screen->cdsDTL, kName),
             krb::test::columnValues(table, kName));
    QCOMPARE(krb::test::columnValues(m_screen->cdsDTL, schema::work::UpdateKB),
             QStringList(3, QString()));
    QCOMPARE(m_screen->dedSyubetsuCD()->text(), QStringLiteral("0005"));
    QCOMPARE(focused(), m_screen->dedSyubetsuNM());
}

void TestStaffMasterScreen::checks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("abbr");
    QTest::addColumn<int>("markDeleted");  // list row marked for deletion first; 0 none
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QStringList>("red");
    QTest::addColumn<QString>("focusAfter");

    const QString nameField = QStringLiteral("dedSyubetsuNM");
    const QString abbrField = QStringLiteral("dedTantoRyaksyo");
    QTest::newRow("name blank")
        << " " << "高橋" << 0
        << QStringList{QStringLiteral("E00002|担当者名は必ず入力してください。")}
        << QStringList{nameField} << nameField;
    QTest::newRow("only the abbreviation missing")
        << "高橋次郎" << " " << 0
        << QStringList{QStringLiteral("E00003|担当者名略称は必ず入力してください。")}
        << QStringList{abbrField} << abbrField;
    QTest::newRow("name and abbreviation of one row")
        << "鈴木花子 " << " 鈴木" << 0
        << QStringList{QStringLiteral("E00001|担当者名が重複しています。"),
                       QStringLiteral("E00002|担当者名略称が重複しています。")}
        << QStringList{nameField, abbrField} << nameField;
    // The walk stops at the first conflicting row.
    QTest::newRow("two rows conflict, first reported")
        << "鈴木花子" << "佐藤" << 0
        << QStringList{QStringLiteral("E00001|担当者名が重複しています。")}
        << QStringList{nameField} << nameField;
    QTest::newRow("row marked for deletion still counts")
        << "高橋次郎" << "佐藤" << 3
        << QStringList{QStringLiteral("E00002|担当者名略称が重複しています。")}
        << QStringList{abbrField} << nameField;
}

void TestStaffMasterScreen::checks()
{
    QFETCH(QString, name);
    QFETCH(QString, abbr);
    QFETCH(int, markDeleted);
    QFETCH(QStringList, errors);
    QFETCH(QStringList, red);
    QFETCH(QString, focusAfter);

    open();
    if (markDeleted > 0) {
        takeRow(markDeleted);
        pressButton(m_screen.get(), "btnMesaiSakujyo");
        QCOMPARE(krb::test::columnValues(m_screen->cdsDTL, schema::work::DeleteKB)
                     .value(markDeleted - 1),
                 QStringLiteral("1"));
    }
    QStringList shown;
    m_env->expectErrorDialog(&shown);
    keyRow(name, abbr);
    verifyMessages(m_env->messages);
    QCOMPARE(shown, errors);
    for (DbEdit* edit : {m_screen->dedSyubetsuCD(), m_screen->dedSyubetsuNM(),
                         m_screen->dedTantoRyaksyo()})
        QCOMPARE(krb::fieldColour(edit) == FieldColour::Error, red.contains(edit->objectName()));
    QCOMPARE(focused()->objectName(), focusAfter);
    QCOMPARE(m_screen->cdsDTL.RecordCount(), 3);
}

void TestStaffMasterScreen::commitResult_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("withErrorRows");
    QTest::addColumn<QStringList>("errors");  // rows of the error dialog
    QTest::addColumn<bool>("reloaded");

    QTest::newRow("lost connection") << -999 << false << QStringList() << true;
    QTest::newRow("refused without errors")
        << -9 << false << QStringList{QStringLiteral("E00003|更新処理に失敗しました。")}
        << true;
    QTest::newRow("refused with its own errors")
        << -9 << true << QStringList{QStringLiteral("E99999|サーバーの拒否")} << true;
    // Any other failure keeps the list and its edits for another try.
    QTest::newRow("other failure")
        << -5 << false << QStringList{QStringLiteral("E00003|更新処理に失敗しました。")}
        << false;
}

void TestStaffMasterScreen::commitResult()
{
    QFETCH(int, result);
    QFETCH(bool, withErrorRows);
    QFETCH(QStringList, errors);
    QFETCH(bool, reloaded);

    m_env->service.force(krb::requests::UpdateTanto, result);
    if (withErrorRows)
        m_env->service.setError(
            QStringLiteral("E99999"), QStringLiteral("サーバーの拒否"));
    open();
    keyRow(QStringLiteral("高橋次郎"), QStringLiteral("高橋"));

    m_env->messages.expect(Kind::YesNo, kCommitQuestion, Answer::Yes);
    QStringList shown;
    if (result == -999)
        m_env->messages.expect(
            Kind::Error, QStringLiteral("サーバーとのセッションが切断されました。再実行して下さい。"));
    else
        m_env->expectErrorDialog(&shown);
    press(Qt::Key_F11);
    verifyMessages(m_env->messages);
    QCOMPARE(shown, errors);
    QCOMPARE(m_env->service.calls(krb::requests::GetTantoMaster), reloaded ? 2 : 1);
    QCOMPARE(m_screen->cdsDTL.RecordCount(), reloaded ? 3 : 4);
    QCOMPARE(krb::test::columnValues(m_screen->cdsDTL, schema::work::InsertKB).last(),
             reloaded ? QString() : QStringLiteral("1"));
    QCOMPARE(m_screen->state(), krb::MasterScreen::State::Editing);
    QVERIFY(m_screen->isEnabled());
}

QTEST_MAIN(TestStaffMasterScreen)
#include "tst_staff_master_screen.moc"
