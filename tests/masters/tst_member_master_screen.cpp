#include "data/data_service.h"
#include "data/schema.h"
#include "masters/master_screens_registration.h"
#include "masters/member_master_screen.h"
#include "screen_test_env.h"
#include "shell/db_edit.h"
#include "shell/field_colour.h"
#include "shell/screen_registry.h"
#include "test_support.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <memory>

namespace schema = krb::schema;
using krb::DbEdit;
using krb::FieldColour;
using krb::MasterScreen;
using krb::TfrmGTN1100;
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

const QString kCode = schema::kaiin::KaiinCD;
const QString kName = schema::kaiin::KaiinNM;
const QString kAbbr = schema::kaiin::KaiinRyakusyo;
const QString kDiscard = QStringLiteral("編集を破棄します。よろしいですか？");
const QString kCommitQuestion = QStringLiteral("変更します。よろしいですか？");
const QString kUpdated = QStringLiteral("正常に更新されました。");
const QString kNoChanges = QStringLiteral("データに変更がありません。");

// Replaces the member table's rows: one per code, named 会員<code> / 略<n>.
void setMemberCodes(krb::ClientTable& members, const QStringList& codes)
{
    members.EmptyDataSet();
    QList<krb::test::Member> list;
    for (qsizetype i = 0; i < codes.size(); ++i)
        list.append({codes[i], QStringLiteral("会員") + codes[i], QStringLiteral("略%1").arg(i + 1)});
    krb::test::fillMembers(members, list);
}

}  // namespace

class TestMemberMasterScreen : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensWithListAndNumberedCode();
    void numbering_data();
    void numbering();
    void normalisation_data();
    void normalisation();
    void pendingEditTests_data();
    void pendingEditTests();
    void changeAndChangeBack();
    void deleteLoadedAndAddedRows();
    void inputAndDuplicateChecks_data();
    void inputAndDuplicateChecks();
    void commit_data();
    void commit();
    void commitWithFailingEditRowSendsNothing();
    void commitRefused_data();
    void commitRefused();
    void cancelAndLeave_data();
    void cancelAndLeave();
    void registeredWithTheMainWindow();

private:
    void open();
    void addRow(const QString& name, const QString& abbr);
    // Takes list row (from 1) into the edit area, answering the discard question Yes.
    void takeRow(int row);
    QString listValue(int row, const QString& field);
    QPushButton* button(const char* name) const
    {
        return krb::test::button(m_screen.get(), name);
    }

    std::unique_ptr<krb::test::ScreenTestEnv> m_env;
    std::unique_ptr<TfrmGTN1100> m_screen;
};

void TestMemberMasterScreen::init()
{
    m_env = std::make_unique<krb::test::ScreenTestEnv>();
    krb::test::fillMembers(m_env->tables.cdsMainKaiin);
}

void TestMemberMasterScreen::cleanup()
{
    m_screen.reset();
    m_env.reset();
}

void TestMemberMasterScreen::open()
{
    m_screen = std::make_unique<TfrmGTN1100>(m_env->context());
    QVERIFY(openScreen(m_screen.get()));
}

void TestMemberMasterScreen::addRow(const QString& name, const QString& abbr)
{
    retype(m_screen->dedSyubetsuNM(), name);
    press(Qt::Key_Return);
    retype(m_screen->dedKaiinRyakusyo(), abbr);
    press(Qt::Key_Return);
    QCOMPARE(focused()->objectName(), QStringLiteral("btnMesaiSet"));
    press(Qt::Key_Return);
}

void TestMemberMasterScreen::takeRow(int row)
{
    krb::test::moveToRow(m_screen->grid(), row);
    QCOMPARE(m_screen->cdsDTL.RecNo(), row);
    m_env->messages.expect(Kind::YesNo, kDiscard, Answer::Yes);
    QTest::keyClick(m_screen->grid(), Qt::Key_Return);
}

QString TestMemberMasterScreen::listValue(int row, const QString& field)
{
    return krb::test::columnValues(m_screen->cdsDTL, field).value(row - 1);
}

void TestMemberMasterScreen::opensWithListAndNumberedCode()
{
    open();
    QCOMPARE(m_screen->windowTitle(), QStringLiteral("会員名マスタメンテナンス"));
    QCOMPARE(m_screen->findChild<QLabel*>(QStringLiteral("lblPID"))->text(),
             QStringLiteral("PID：GTN1100会員名マスタメンテナンス"));
    QCOMPARE(m_screen->state(), MasterScreen::State::Editing);
    QCOMPARE(krb::test::columnValues(m_screen->cdsDTL, kCode),
             (QStringList{"00000001", "00000002", "00000003"}));
    QCOMPARE(krb::test::columnValues(m_screen->cdsDTL, schema::work::GyoNo),
             (QStringList{"1", "2", "3"}));
    QCOMPARE(krb::test::columnValues(m_screen->cdsDTL_ORG, kAbbr),
             (QStringList{"山田", "鈴木", "佐藤"}));
    QCOMPARE(m_env->service.programIds(), QStringList{"GTN1100"});

    QAbstractItemModel* model = m_screen->grid()->model();
    QCOMPARE(model->columnCount(), 3);
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), kCode);
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(),
             QStringLiteral("会          員          名"));
    QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), kAbbr);
    QCOMPARE(model->index(1, 1).data().toString(), QStringLiteral("鈴木花子"));
    QVERIFY(Qt::Alignment(model->index(0, 0).data(Qt::TextAlignmentRole).toInt())
            & Qt::AlignHCenter);

    // The code was numbered on entering its field, and the focus passed to the name.
    QCOMPARE(m_screen->dedSyubetsuCD()->text(), QStringLiteral("00000004"));
    QCOMPARE(focused(), m_screen->dedSyubetsuNM());
    QCOMPARE(krb::fieldColour(m_screen->dedSyubetsuCD()), FieldColour::Key);
    QCOMPARE(krb::fieldColour(m_screen->dedSyubetsuNM()), FieldColour::Input);
    QCOMPARE(krb::fieldColour(m_screen->dedKaiinRyakusyo()), FieldColour::Input);
    QVERIFY(!m_screen->dedSyubetsuCD()->testAttribute(Qt::WA_InputMethodEnabled));
    QVERIFY(m_screen->dedSyubetsuNM()->testAttribute(Qt::WA_InputMethodEnabled));
    QVERIFY(m_screen->dedKaiinRyakusyo()->testAttribute(Qt::WA_InputMethodEnabled));
    QCOMPARE(m_screen->dedSyubetsuNM()->maxBytes(), 30);
    QCOMPARE(m_screen->dedKaiinRyakusyo()->maxBytes(), 10);
    verifyMessages(m_env->messages);
}

void TestMemberMasterScreen::numbering_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("then");  // numbered after next went into the list

    QTest::newRow("empty table") << QStringList{} << "00000001" << "00000002";
    QTest::newRow("carry") << QStringList{"00000041", "00000099"} << "00000100" << "00000101";
    QTest::newRow("codes with gaps") << QStringList{"00000007", "00000012"} << "00000013"
                                     << "00000014";
    QTest::newRow("prefix kept") << QStringList{"K0000009"} << "K0000010" << "K0000011";
    QTest::newRow("prefix without digits") << QStringList{"ABC"} << "ABC00001" << "ABC00002";
    QTest::newRow("last code") << QStringList{"99999999"} << "100000000" << "";
}

void TestMemberMasterScreen::numbering()
{
    QFETCH(QStringList, codes);
    QFETCH(QString, next);
    QFETCH(QString, then);

    setMemberCodes(m_env->tables.cdsMainKaiin, codes);
    open();
    QCOMPARE(m_screen->dedSyubetsuCD()->text(), next);
    retype(m_screen->dedSyubetsuNM(), QStringLiteral("新規会員"));
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    QStringList shown;
    if (next.size() != 8) m_env->expectErrorDialog(&shown);
    press(Qt::Key_Return);
    verifyMessages(m_env->messages);

    if (next.size() != 8) {
        // Nine digits do not make a member code: refused, nothing added.
        QCOMPARE(shown, QStringList{"E00001|会員コードを８文字で入力してください。"});
        QCOMPARE(krb::fieldColour(m_screen->dedSyubetsuCD()), FieldColour::Error);
        QCOMPARE(m_screen->cdsDTL.RecordCount(), int(codes.size()));
        return;
    }
    QCOMPARE(m_screen->cdsDTL.RecordCount(), int(codes.size()) + 1);
    QVERIFY(krb::test::columnValues(m_screen->cdsDTL, kCode).contains(next));
    // The edit area is numbered again from the code just added.
    QCOMPARE(m_screen->dedSyubetsuCD()->text(), then);
}

void TestMemberMasterScreen::normalisation_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("abbr");  // typed after Enter in the name; "-": not typed
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<QString>("storedAbbr");

    QTest::newRow("full-width spaces removed")
        << QStringLiteral("　高橋　次郎　") << QStringLiteral("高橋　") << "高橋次郎" << "高橋";
    QTest::newRow("blanks trimmed, inner half-width space kept")
        << QStringLiteral("  高橋 次郎 ") << QStringLiteral(" 高橋") << "高橋 次郎" << "高橋";
    QTest::newRow("empty abbreviation takes the name")
        << QStringLiteral("高橋　次郎") << "-" << "高橋次郎" << "高橋次郎";
    QTest::newRow("taken name cut to 10 bytes")
        << QStringLiteral("たかはしじろうさん") << "-" << "たかはしじろうさん" << "たかはしじ";
    QTest::newRow("typed abbreviation wins")
        << QStringLiteral("高橋次郎") << QStringLiteral("タカハシ") << "高橋次郎" << "タカハシ";
}

void TestMemberMasterScreen::normalisation()
{
    QFETCH(QString, name);
    QFETCH(QString, abbr);
    QFETCH(QString, storedName);
    QFETCH(QString, storedAbbr);

    open();
    retype(m_screen->dedSyubetsuNM(), name);
    press(Qt::Key_Return);
    QCOMPARE(focused(), m_screen->dedKaiinRyakusyo());
    QCOMPARE(m_screen->dedSyubetsuNM()->text(), storedName);
    if (abbr != QLatin1String("-")) retype(m_screen->dedKaiinRyakusyo(), abbr);
    press(Qt::Key_Return);
    QCOMPARE(focused()->objectName(), QStringLiteral("btnMesaiSet"));
    press(Qt::Key_Return);
    verifyMessages(m_env->messages);
    QCOMPARE(listValue(4, kName), storedName);
    QCOMPARE(listValue(4, kAbbr), storedAbbr);
}

void TestMemberMasterScreen::pendingEditTests_data()
{
    QTest::addColumn<int>("step");  // 0 明細ｸﾘｱ, 1 taking a row, 2 F10, 3 F12
    QTest::addColumn<bool>("asks");

    // Numbering alone filled the code: the whole-row tests see it, F10 and F12 do not.
    QTest::newRow("明細ｸﾘｱ") << 0 << true;
    QTest::newRow("taking a row") << 1 << true;
    QTest::newRow("F10") << 2 << false;
    QTest::newRow("F12") << 3 << false;
}

void TestMemberMasterScreen::pendingEditTests()
{
    QFETCH(int, step);
    QFETCH(bool, asks);

    open();
    if (asks) m_env->messages.expect(Kind::YesNo, kDiscard, Answer::No);
    switch (step) {
    case 0: pressButton(m_screen.get(), "btnMesaiClear"); break;
    case 1:
        m_screen->grid()->setFocus();
        press(Qt::Key_Return);
        break;
    case 2: press(Qt::Key_F10); break;
    case 3: press(Qt::Key_F12); break;
    }
    verifyMessages(m_env->messages);
    QCOMPARE(m_screen->isVisible(), step != 3);
    if (asks) QCOMPARE(m_screen->dedSyubetsuCD()->text(), QStringLiteral("00000004"));
}

void TestMemberMasterScreen::changeAndChangeBack()
{
    open();
    takeRow(2);
    QCOMPARE(m_screen->dedSyubetsuCD()->text(), QStringLiteral("00000002"));
    QVERIFY(m_screen->dedSyubetsuCD()->isReadOnly());
    QCOMPARE(krb::fieldColour(m_screen->dedSyubetsuCD()), FieldColour::Fixed);
    QCOMPARE(focused(), m_screen->dedSyubetsuNM());

    retype(m_screen->dedSyubetsuNM(), QStringLiteral("鈴木花代"));
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    QCOMPARE(listValue(2, kName), QStringLiteral("鈴木花代"));
    QCOMPARE(listValue(2, schema::work::UpdateKB), QStringLiteral("1"));
    QCOMPARE(listValue(2, schema::audit::KoshinTantoCD), QStringLiteral("USER01"));
    QVERIFY(m_screen->gridModel()->workRowStyle(1).bold);

    // Put back exactly as loaded, audit columns included: no change any more.
    takeRow(2);
    retype(m_screen->dedSyubetsuNM(), QStringLiteral("鈴木花子"));
    pressButton(m_screen.get(), "btnMesaiSet");
    verifyMessages(m_env->messages);
    QCOMPARE(listValue(2, kName), QStringLiteral("鈴木花子"));
    QCOMPARE(listValue(2, schema::work::UpdateKB), QString());
    QVERIFY(!m_screen->gridModel()->workRowStyle(1).bold);
    QVERIFY(!m_screen->dedSyubetsuCD()->isReadOnly());
    QCOMPARE(krb::fieldColour(m_screen->dedSyubetsuCD()), FieldColour::Key);

    m_env->messages.expect(Kind::Notice, kNoChanges);
    press(Qt::Key_F11);
    verifyMessages(m_env->messages);
    QCOMPARE(m_env->service.calls(krb::requests::UpdateKaiin), 0);
}

void TestMemberMasterScreen::deleteLoadedAndAddedRows()
{
    open();
    takeRow(3);
    pressButton(m_screen.get(), "btnMesaiSakujyo");
    QCOMPARE(listValue(3, schema::work::DeleteKB), QStringLiteral("1"));
    QVERIFY(m_screen->gridModel()->workRowStyle(2).deleted);
    QCOMPARE(focused(), m_screen->dedSyubetsuNM());
    pressButton(m_screen.get(), "btnMesaiSakujyo");
    QCOMPARE(listValue(3, schema::work::DeleteKB), QString());

    addRow(QStringLiteral("高橋次郎"), QStringLiteral("高橋"));
    addRow(QStringLiteral("田中三郎"), QStringLiteral("田中"));
    QCOMPARE(krb::test::columnValues(m_screen->cdsDTL, schema::work::GyoNo),
             (QStringList{"1", "2", "3", "4", "5"}));
    m_screen->grid()->setFocus();
    QTest::keyClick(m_screen->grid(), Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 3; ++i) QTest::keyClick(m_screen->grid(), Qt::Key_Down);
    QCOMPARE(m_screen->cdsDTL.FieldByName(kCode).AsString(), QStringLiteral("00000004"));
    pressButton(m_screen.get(), "btnMesaiSakujyo");
    QCOMPARE(krb::test::columnValues(m_screen->cdsDTL, kCode),
             (QStringList{"00000001", "00000002", "00000003", "00000005"}));
    QCOMPARE(krb::test::columnValues(m_screen->cdsDTL, schema::work::GyoNo),
             (QStringList{"1", "2", "3", "4"}));

    m_env->messages.expect(Kind::YesNo, kCommitQuestion, Answer::Yes);
    m_env->messages.expect(Kind::Notice, kUpdated);
    press(Qt::Key_F11);
    verifyMessages(m_env->messages);
    QCOMPARE(krb::test::columnValues(m_env->tables.cdsMainKaiin, kName),
             (QStringList{"山田太郎", "鈴木花子", "佐藤一郎", "田中三郎"}));
}

void TestMemberMasterScreen::inputAndDuplicateChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("abbr");
    QTest::addColumn<bool>("markOtherDeleted");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QStringList>("redFields");
    QTest::addColumn<QString>("focusAfter");

    const QString nameMissing =
        QStringLiteral("E00002|会員名が不正です、会員名は必ず入力してください。");
    const QString abbrMissing =
        QStringLiteral("E00002|会員名略称が不正です、会員名略称は必ず入力してください。");
    const QString nameTaken = QStringLiteral("E00001|会員名が重複しています。");
    const QString abbrTaken = QStringLiteral("E00002|会員名略称が重複しています。");
    QTest::newRow("name missing")
        << "" << "高橋" << false << QStringList{nameMissing} << QStringList{"dedSyubetsuNM"}
        << "dedSyubetsuNM";
    QTest::newRow("abbreviation blank")
        << "高橋次郎" << "  " << false << QStringList{abbrMissing}
        << QStringList{"dedKaiinRyakusyo"} << "dedKaiinRyakusyo";
    QTest::newRow("both missing")
        << " " << "" << false << QStringList{nameMissing, abbrMissing}
        << QStringList{"dedSyubetsuNM", "dedKaiinRyakusyo"} << "dedSyubetsuNM";
    QTest::newRow("name and abbreviation of one member")
        << "鈴木花子" << "鈴木" << false << QStringList{nameTaken, abbrTaken}
        << QStringList{"dedSyubetsuNM", "dedKaiinRyakusyo"} << "dedSyubetsuNM";
    QTest::newRow("only the first conflicting member")
        << "鈴木花子" << "佐藤" << false << QStringList{nameTaken}
        << QStringList{"dedSyubetsuNM"} << "dedSyubetsuNM";
    QTest::newRow("member marked for deletion still counts")
        << "佐藤一郎" << "佐藤二" << true << QStringList{nameTaken}
        << QStringList{"dedSyubetsuNM"} << "dedSyubetsuNM";
}

void TestMemberMasterScreen::inputAndDuplicateChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, abbr);
    QFETCH(bool, markOtherDeleted);
    QFETCH(QStringList, errors);
    QFETCH(QStringList, redFields);
    QFETCH(QString, focusAfter);

    open();
    if (markOtherDeleted) {
        takeRow(3);
        pressButton(m_screen.get(), "btnMesaiSakujyo");
        QCOMPARE(listValue(3, schema::work::DeleteKB), QStringLiteral("1"));
    }
    retype(m_screen->dedSyubetsuNM(), name);
    // Typed straight into the abbreviation, so the name is not copied into it.
    m_screen->dedKaiinRyakusyo()->setFocus();
    retype(m_screen->dedKaiinRyakusyo(), abbr);
    QStringList shown;
    m_env->expectErrorDialog(&shown);
    pressButton(m_screen.get(), "btnMesaiSet");
    verifyMessages(m_env->messages);
    QCOMPARE(shown, errors);
    for (DbEdit* edit : {m_screen->dedSyubetsuCD(), m_screen->dedSyubetsuNM(),
                         m_screen->dedKaiinRyakusyo()})
        QCOMPARE(krb::fieldColour(edit) == FieldColour::Error,
                 redFields.contains(edit->objectName()));
    QCOMPARE(focused()->objectName(), focusAfter);
    QCOMPARE(m_screen->cdsDTL.RecordCount(), 3);
}

void TestMemberMasterScreen::commit_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << true;
    QTest::newRow("no keeps every edit") << false;
}

void TestMemberMasterScreen::commit()
{
    QFETCH(bool, yes);

    open();
    takeRow(1);
    retype(m_screen->dedSyubetsuNM(), QStringLiteral("山田太一"));
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    takeRow(3);
    pressButton(m_screen.get(), "btnMesaiSakujyo");
    // The last member is still being typed when F11 comes: it is set into the list first.
    retype(m_screen->dedSyubetsuNM(), QStringLiteral("高橋次郎"));
    press(Qt::Key_Return);

    m_env->messages.expect(Kind::YesNo, kCommitQuestion, yes ? Answer::Yes : Answer::No);
    if (yes) m_env->messages.expect(Kind::Notice, kUpdated);
    press(Qt::Key_F11);
    verifyMessages(m_env->messages);
    QVERIFY(m_screen->isEnabled());

    if (!yes) {
        QCOMPARE(m_env->tables.cdsMainKaiin.RecordCount(), 3);
        QCOMPARE(listValue(1, schema::work::UpdateKB), QStringLiteral("1"));
        QCOMPARE(listValue(3, schema::work::DeleteKB), QStringLiteral("1"));
        QCOMPARE(listValue(4, schema::work::InsertKB), QStringLiteral("1"));
        QCOMPARE(listValue(4, kAbbr), QStringLiteral("高橋次郎"));
        return;
    }
    krb::ClientTable& members = m_env->tables.cdsMainKaiin;
    QCOMPARE(krb::test::columnValues(members, kCode),
             (QStringList{"00000001", "00000002", "00000004"}));
    QCOMPARE(krb::test::columnValues(members, kName),
             (QStringList{"山田太一", "鈴木花子", "高橋次郎"}));
    QCOMPARE(krb::test::columnValues(members, schema::audit::TorokuTantoCD).last(),
             QStringLiteral("USER01"));
    // Reloaded: the list is the table as applied, without marks, and a new code waits.
    QCOMPARE(krb::test::columnValues(m_screen->cdsDTL, kName),
             krb::test::columnValues(members, kName));
    for (const krb::FieldName flag :
         {schema::work::InsertKB, schema::work::UpdateKB, schema::work::DeleteKB})
        QCOMPARE(krb::test::columnValues(m_screen->cdsDTL, flag), QStringList(3, QString()));
    QCOMPARE(m_screen->dedSyubetsuCD()->text(), QStringLiteral("00000005"));
    QCOMPARE(focused(), m_screen->dedSyubetsuNM());
}

void TestMemberMasterScreen::commitWithFailingEditRowSendsNothing()
{
    open();
    addRow(QStringLiteral("高橋次郎"), QStringLiteral("高橋"));
    // Typed but never entered, so the abbreviation stays empty.
    retype(m_screen->dedSyubetsuNM(), QStringLiteral("田中三郎"));
    QStringList shown;
    m_env->expectErrorDialog(&shown);
    press(Qt::Key_F11);
    verifyMessages(m_env->messages);
    QCOMPARE(shown, QStringList{"E00002|会員名略称が不正です、会員名略称は必ず入力してください。"});
    QCOMPARE(m_env->service.calls(krb::requests::UpdateKaiin), 0);
    QCOMPARE(focused(), m_screen->dedKaiinRyakusyo());
    QCOMPARE(m_screen->cdsDTLE.FieldByName(kName).AsString(), QStringLiteral("田中三郎"));
    QCOMPARE(m_screen->cdsDTL.RecordCount(), 4);
}

void TestMemberMasterScreen::commitRefused_data()
{
    QTest::addColumn<int>("forced");  // 0: the real service refuses
    QTest::addColumn<QStringList>("errorRows");
    QTest::addColumn<QString>("shown");  // error dialog rows, or the message box text

    QTest::newRow("abbreviation taken in the table")
        << 0 << QStringList{} << "E00003|更新処理に失敗しました。";
    QTest::newRow("service's own errors")
        << int(krb::service::kErrors) << QStringList{"E90001", "排他エラーです。"}
        << "E90001|排他エラーです。";
    QTest::newRow("connection lost")
        << int(krb::service::kConnectionLost) << QStringList{}
        << "サーバーとのセッションが切断されました。再実行して下さい。";
}

void TestMemberMasterScreen::commitRefused()
{
    QFETCH(int, forced);
    QFETCH(QStringList, errorRows);
    QFETCH(QString, shown);

    if (forced != 0) m_env->service.force(krb::requests::UpdateKaiin, forced);
    if (!errorRows.isEmpty()) m_env->service.setErrors({errorRows});
    open();
    takeRow(1);
    retype(m_screen->dedSyubetsuNM(), QStringLiteral("山田太一"));
    pressButton(m_screen.get(), "btnMesaiSet");
    addRow(QStringLiteral("高橋次郎"), QStringLiteral("高橋"));
    // Another screen registered 高橋 meanwhile; the list does not know it.
    krb::test::fillTable(m_env->tables.cdsMainKaiin,
                         {krb::test::memberRow(QStringLiteral("00000009"),
                                               QStringLiteral("高橋"), QStringLiteral("高橋"))});

    m_env->messages.expect(Kind::YesNo, kCommitQuestion, Answer::Yes);
    QStringList rows;
    if (forced == krb::service::kConnectionLost) m_env->messages.expect(Kind::Error, shown);
    else m_env->expectErrorDialog(&rows);
    press(Qt::Key_F11);
    verifyMessages(m_env->messages);
    if (forced != krb::service::kConnectionLost) QCOMPARE(rows, QStringList{shown});

    // Reloaded from the table as the service left it; the unsaved rows are gone.
    const QStringList names = krb::test::columnValues(m_env->tables.cdsMainKaiin, kName);
    QCOMPARE(krb::test::columnValues(m_screen->cdsDTL, kName), names);
    QVERIFY(!names.contains(QStringLiteral("高橋次郎")));
    QCOMPARE(m_screen->state(), MasterScreen::State::Editing);
    QVERIFY(m_screen->isEnabled());
}

void TestMemberMasterScreen::cancelAndLeave_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("yes");

    QTest::newRow("F10 yes") << int(Qt::Key_F10) << kDiscard << true;
    QTest::newRow("F10 no") << int(Qt::Key_F10) << kDiscard << false;
    QTest::newRow("F12 yes") << int(Qt::Key_F12) << kDiscard << true;
    QTest::newRow("F12 no") << int(Qt::Key_F12) << kDiscard << false;
    QTest::newRow("Esc yes") << int(Qt::Key_Escape)
                             << QStringLiteral("強制終了します。よろしいですか？") << true;
    QTest::newRow("Esc no") << int(Qt::Key_Escape)
                            << QStringLiteral("強制終了します。よろしいですか？") << false;
}

void TestMemberMasterScreen::cancelAndLeave()
{
    QFETCH(int, key);
    QFETCH(QString, question);
    QFETCH(bool, yes);

    open();
    addRow(QStringLiteral("高橋次郎"), QStringLiteral("高橋"));
    m_env->messages.expect(Kind::YesNo, question, yes ? Answer::Yes : Answer::No);
    press(Qt::Key(key));
    verifyMessages(m_env->messages);
    const bool closes = yes && key != Qt::Key_F10;
    QCOMPARE(m_screen->isVisible(), !closes);
    if (closes) return;
    // F10 answered Yes reloads without the added row; No keeps everything.
    QCOMPARE(m_screen->cdsDTL.RecordCount(), yes ? 3 : 4);
    QCOMPARE(m_env->service.calls(krb::requests::GetKaiinMaster), yes ? 2 : 1);
    QCOMPARE(m_env->tables.cdsMainKaiin.RecordCount(), 3);
}

void TestMemberMasterScreen::registeredWithTheMainWindow()
{
    krb::ScreenRegistry registry;
    krb::registerMasterScreens(registry);
    QVERIFY(registry.hasScreen(QStringLiteral("GTN1100")));
    QVERIFY(registry.longLivedDialogIds().contains(QStringLiteral("GTN1110")));
    QVERIFY(registry.longLivedDialogIds().contains(QStringLiteral("GTN1111")));
}

QTEST_MAIN(TestMemberMasterScreen)
#include "tst_member_master_screen.moc"
