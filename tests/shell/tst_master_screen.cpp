#include "app_core/app_state.h"
#include "app_core/error_table.h"
#include "data/code_numbering.h"
#include "data/local_data_service.h"
#include "data/main_tables.h"
#include "data/schema.h"
#include "data/table_layouts.h"
#include "platform/text_trim.h"
#include "screen_test_env.h"
#include "shell/db_edit.h"
#include "shell/error_dialog.h"
#include "shell/error_reporter.h"
#include "shell/field_colour.h"
#include "shell/master_screen.h"
#include "test_support.h"

#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <memory>

namespace schema = krb::schema;
using krb::ClientTable;
using krb::DbEdit;
using krb::FieldColour;
using krb::MasterScreen;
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

// A staff master on the shared base, as a concrete master screen is written.
class StaffScreen : public MasterScreen
{
public:
    explicit StaffScreen(const krb::ScreenContext& context)
        : MasterScreen(context, definition())
    {
        m_code = addEntryEdit(QStringLiteral("dedSyubetsuCD"), kCode,
                              QStringLiteral("担当者コード"), QStringLiteral("(自動採番)"));
        m_code->setInputMode(DbEdit::InputMode::Latin);
        m_name = addEntryEdit(QStringLiteral("dedSyubetsuNM"), kName, QStringLiteral("担当者名"));
        m_abbr = addEntryEdit(QStringLiteral("dedTantoRyaksyo"), kAbbr,
                              QStringLiteral("担当者略称"));
    }

    DbEdit* code() const { return m_code; }
    DbEdit* name() const { return m_name; }
    DbEdit* abbr() const { return m_abbr; }
    using MasterScreen::setState;

protected:
    void numberKey() override
    {
        if (krb::trimBlanks(editText(kCode)).size() == 4) return;
        setEditText(kCode, krb::NextCode(lastListKey(), 4));
    }

    void checkInput() override
    {
        if (krb::trimBlanks(editText(kCode)).size() != 4)
            failCheck(QStringLiteral("E00001"),
                      QStringLiteral("担当者コードを４文字で入力してください。"), m_code);
        if (krb::trimBlanks(editText(kName)).isEmpty())
            failCheck(QStringLiteral("E00002"), QStringLiteral("担当者名は必ず入力してください。"),
                      m_name);
        if (krb::trimBlanks(editText(kAbbr)).isEmpty())
            failCheck(QStringLiteral("E00003"),
                      QStringLiteral("担当者名略称は必ず入力してください。"), m_abbr);
    }

    void checkDuplicates() override
    {
        checkDuplicatesBy(
            {{kName, QStringLiteral("E00001"), QStringLiteral("担当者名が重複しています。"), m_name},
             {kAbbr, QStringLiteral("E00002"), QStringLiteral("担当者名略称が重複しています。"),
              m_abbr}});
    }

    QString commitQuestion() const override
    {
        return QStringLiteral("更新します、宜しいですか？");
    }

private:
    static Definition definition()
    {
        krb::FieldDefs list = krb::layouts::tanto().fields;
        krb::FieldDefs edit = list;
        edit[1] = krb::FieldDef::text(kName, 30);
        return {QStringLiteral("GTN1200"),
                QStringLiteral("担当者マスタメンテナンス"),
                QStringLiteral("PID：GTN1200担当者マスタメンテナンス"),
                {krb::FieldDef::text(kCode, 4), krb::FieldDef::text(kName, 50)},
                list,
                edit,
                kCode,
                {{kCode, QStringLiteral("コード"), Qt::AlignCenter, Qt::AlignCenter},
                 {kName, QStringLiteral("担　　　当　　　者        名")},
                 {kAbbr, QStringLiteral("担当者名略称")}}};
    }

    DbEdit* m_code = nullptr;
    DbEdit* m_name = nullptr;
    DbEdit* m_abbr = nullptr;
};

}  // namespace

class TestMasterScreen : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadFillsListAndBaseline();
    void pendingEditTests_data();
    void pendingEditTests();
    void setNewRow();
    void changeAndChangeBack_data();
    void changeAndChangeBack();
    void deleteToggles();
    void deleteAddedRowRenumbers();
    void inputAndDuplicateChecks_data();
    void inputAndDuplicateChecks();
    void commitWithoutChanges();
    void commit_data();
    void commit();
    void commitRefused();
    void leaveAndEscape_data();
    void leaveAndEscape();
    void lockedStateEatsKeys();
    void tabLeavesTheList_data();
    void tabLeavesTheList();

private:
    void open();
    // Adds a row through the edit area with the keyboard.
    void addRow(const QString& name, const QString& abbr);
    // Moves the list to row (from 1) with the keyboard and takes it into the edit area.
    // The edit area always holds at least its numbered code, so the question whether to
    // discard it comes first; it is answered Yes.
    void takeRow(int row);
    QString listValue(int row, const QString& field);
    QPushButton* button(const char* name) const
    {
        return krb::test::button(m_screen.get(), name);
    }

    std::unique_ptr<krb::test::ScreenTestEnv> m_env;
    std::unique_ptr<StaffScreen> m_screen;
};

void TestMasterScreen::init()
{
    m_env = std::make_unique<krb::test::ScreenTestEnv>();
    krb::test::fillTable(m_env->tables.cdsMainTanto,
                         {krb::test::masterRow({QStringLiteral("0001"),
                                                QStringLiteral("山田太郎"), QStringLiteral("山田")}),
                          krb::test::masterRow({QStringLiteral("0002"),
                                                QStringLiteral("鈴木花子"), QStringLiteral("鈴木")}),
                          krb::test::masterRow({QStringLiteral("0003"),
                                                QStringLiteral("佐藤一郎"), QStringLiteral("佐藤")})});
}

void TestMasterScreen::cleanup()
{
    m_screen.reset();
    m_env.reset();
}

void TestMasterScreen::open()
{
    m_screen = std::make_unique<StaffScreen>(m_env->context());
    QVERIFY(openScreen(m_screen.get()));
}

void TestMasterScreen::addRow(const QString& name, const QString& abbr)
{
    retype(m_screen->name(), name);
    press(Qt::Key_Return);
    retype(m_screen->abbr(), abbr);
    press(Qt::Key_Return);
    QCOMPARE(focused()->objectName(), QStringLiteral("btnMesaiSet"));
    press(Qt::Key_Return);
}

void TestMasterScreen::takeRow(int row)
{
    krb::test::moveToRow(m_screen->grid(), row);
    QCOMPARE(m_screen->cdsDTL.RecNo(), row);
    m_env->messages.expect(Kind::YesNo, QStringLiteral("編集を破棄します。よろしいですか？"),
                      Answer::Yes);
    QTest::keyClick(m_screen->grid(), Qt::Key_Return);
}

QString TestMasterScreen::listValue(int row, const QString& field)
{
    return krb::test::columnValues(m_screen->cdsDTL, field).value(row - 1);
}

void TestMasterScreen::loadFillsListAndBaseline()
{
    open();
    QCOMPARE(m_screen->state(), MasterScreen::State::Editing);
    QCOMPARE(krb::test::columnValues(m_screen->cdsDTL, kCode),
             (QStringList{QStringLiteral("0001"), QStringLiteral("0002"),
                          QStringLiteral("0003")}));
    QCOMPARE(krb::test::columnValues(m_screen->cdsDTL, schema::work::GyoNo),
             (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    QCOMPARE(krb::test::columnValues(m_screen->cdsDTL_ORG, kName),
             krb::test::columnValues(m_screen->cdsDTL, kName));
    QCOMPARE(m_screen->gridModel()->rowCount(), 3);
    QCOMPARE(m_screen->gridModel()->index(1, 1).data().toString(), QStringLiteral("鈴木花子"));

    // The key field was numbered and passed the focus on.
    QCOMPARE(m_screen->code()->text(), QStringLiteral("0004"));
    QCOMPARE(focused(), m_screen->name());
    QCOMPARE(krb::fieldColour(m_screen->code()), FieldColour::Key);
    QCOMPARE(krb::fieldColour(m_screen->name()), FieldColour::Input);
    QVERIFY(!m_screen->code()->testAttribute(Qt::WA_InputMethodEnabled));
    QVERIFY(m_screen->name()->testAttribute(Qt::WA_InputMethodEnabled));
    QCOMPARE(m_screen->name()->maxBytes(), 30);
    for (const char* name : {"btnMesaiSet", "btnMesaiClear", "btnMesaiSakujyo", "btnCancel",
                             "btnKousin", "btnModoru", "btnEscape"})
        QVERIFY2(button(name)->isEnabled(), name);
    verifyMessages(m_env->messages);
}

void TestMasterScreen::pendingEditTests_data()
{
    QTest::addColumn<int>("step");  // 0 明細ｸﾘｱ, 1 taking a row, 2 F10, 3 F12
    QTest::addColumn<bool>("asks");

    // Numbering alone filled the code: the whole-row tests see it, F10 and F12 do not.
    QTest::newRow("明細ｸﾘｱ") << 0 << true;
    QTest::newRow("taking a row") << 1 << true;
    QTest::newRow("F10") << 2 << false;
    QTest::newRow("F12") << 3 << false;
}

void TestMasterScreen::pendingEditTests()
{
    QFETCH(int, step);
    QFETCH(bool, asks);

    open();
    if (asks)
        m_env->messages.expect(Kind::YesNo, QStringLiteral("編集を破棄します。よろしいですか？"),
                          Answer::No);
    switch (step) {
    case 0:
        pressButton(m_screen.get(), "btnMesaiClear");
        break;
    case 1:
        m_screen->grid()->setFocus();
        QTest::keyClick(m_screen->grid(), Qt::Key_Down);
        press(Qt::Key_Return);
        break;
    case 2: press(Qt::Key_F10); break;
    case 3: press(Qt::Key_F12); break;
    }
    verifyMessages(m_env->messages);
    QCOMPARE(m_screen->isVisible(), step != 3);
    if (step == 1) {
        // Answered No: the edit area keeps its row and the focus stays in the list.
        QCOMPARE(m_screen->cdsDTLE.FieldByName(schema::work::GyoNo).AsInteger(), 0);
        QCOMPARE(focused(), m_screen->grid());
    }
}

void TestMasterScreen::setNewRow()
{
    open();
    addRow(QStringLiteral("高橋 次郎"), QStringLiteral("高橋"));
    verifyMessages(m_env->messages);

    ClientTable& list = m_screen->cdsDTL;
    QCOMPARE(list.RecordCount(), 4);
    QCOMPARE(listValue(4, kCode), QStringLiteral("0004"));
    QCOMPARE(listValue(4, kName), QStringLiteral("高橋 次郎"));
    QCOMPARE(listValue(4, schema::work::GyoNo), QStringLiteral("4"));
    QCOMPARE(listValue(4, schema::work::InsertKB), QStringLiteral("1"));
    QCOMPARE(listValue(4, schema::work::UpdateKB), QString());
    QCOMPARE(listValue(4, schema::audit::TorokuTantoCD), QStringLiteral("USER01"));
    QCOMPARE(listValue(4, schema::audit::KoshinPcNM), QStringLiteral("PC01"));
    QVERIFY(m_screen->gridModel()->workRowStyle(3).bold);
    QVERIFY(!m_screen->gridModel()->workRowStyle(2).bold);
    QCOMPARE(m_screen->cdsDTL_ORG.RecordCount(), 3);

    // The edit area is empty again, numbered from the new highest code.
    QCOMPARE(m_screen->code()->text(), QStringLiteral("0005"));
    QCOMPARE(m_screen->name()->text(), QString());
    QCOMPARE(focused(), m_screen->name());
    QCOMPARE(m_env->tables.cdsMainTanto.RecordCount(), 3);
}

void TestMasterScreen::changeAndChangeBack_data()
{
    QTest::addColumn<QString>("userCd");
    QTest::addColumn<QString>("markAfterUndo");

    // Set back with exactly its loaded values, audit columns included, a row is no change.
    QTest::newRow("same operator") << "USER01" << "";
    // Another operator's stamp stays in the row, so it still differs from its baseline.
    QTest::newRow("other operator") << "USER02" << "1";
}

void TestMasterScreen::changeAndChangeBack()
{
    QFETCH(QString, userCd);
    QFETCH(QString, markAfterUndo);

    m_env->app.UserCD = userCd;
    open();
    takeRow(2);
    QCOMPARE(m_screen->code()->text(), QStringLiteral("0002"));
    QVERIFY(m_screen->code()->isReadOnly());
    QCOMPARE(krb::fieldColour(m_screen->code()), FieldColour::Fixed);
    QCOMPARE(focused(), m_screen->name());

    retype(m_screen->name(), QStringLiteral("鈴木花代"));
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    QCOMPARE(listValue(2, kName), QStringLiteral("鈴木花代"));
    QCOMPARE(listValue(2, schema::work::UpdateKB), QStringLiteral("1"));
    QCOMPARE(listValue(2, schema::audit::KoshinTantoCD), userCd);
    QVERIFY(m_screen->gridModel()->workRowStyle(1).bold);

    takeRow(2);
    retype(m_screen->name(), QStringLiteral("鈴木花子"));
    pressButton(m_screen.get(), "btnMesaiSet");
    verifyMessages(m_env->messages);
    QCOMPARE(listValue(2, kName), QStringLiteral("鈴木花子"));
    QCOMPARE(listValue(2, schema::work::UpdateKB), markAfterUndo);
    QCOMPARE(m_screen->gridModel()->workRowStyle(1).bold, !markAfterUndo.isEmpty());
    QCOMPARE(listValue(2, schema::work::GyoNo), QStringLiteral("2"));
    QVERIFY(!m_screen->code()->isReadOnly());
    QCOMPARE(krb::fieldColour(m_screen->code()), FieldColour::Key);
}

void TestMasterScreen::deleteToggles()
{
    open();
    QPushButton* deleteButton = button("btnMesaiSakujyo");
    takeRow(3);
    deleteButton->setFocus();
    press(Qt::Key_Return);
    QCOMPARE(listValue(3, schema::work::DeleteKB), QStringLiteral("1"));
    QVERIFY(m_screen->gridModel()->workRowStyle(2).deleted);
    QCOMPARE(m_screen->cdsDTL.RecordCount(), 3);
    // The edit area was emptied and numbered anew.
    QCOMPARE(m_screen->code()->text(), QStringLiteral("0004"));
    QCOMPARE(focused(), m_screen->name());

    m_screen->grid()->setFocus();
    QCOMPARE(m_screen->cdsDTL.RecNo(), 3);
    deleteButton->setFocus();
    press(Qt::Key_Return);
    QCOMPARE(listValue(3, schema::work::DeleteKB), QString());
    QVERIFY(!m_screen->gridModel()->workRowStyle(2).deleted);
    verifyMessages(m_env->messages);
}

void TestMasterScreen::deleteAddedRowRenumbers()
{
    open();
    addRow(QStringLiteral("高橋次郎"), QStringLiteral("高橋"));
    addRow(QStringLiteral("田中三郎"), QStringLiteral("田中"));
    QCOMPARE(krb::test::columnValues(m_screen->cdsDTL, schema::work::GyoNo),
             (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                          QStringLiteral("4"), QStringLiteral("5")}));

    m_screen->grid()->setFocus();
    QTest::keyClick(m_screen->grid(), Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 3; ++i) QTest::keyClick(m_screen->grid(), Qt::Key_Down);
    QCOMPARE(m_screen->cdsDTL.FieldByName(kCode).AsString(), QStringLiteral("0004"));
    pressButton(m_screen.get(), "btnMesaiSakujyo");

    QCOMPARE(krb::test::columnValues(m_screen->cdsDTL, kCode),
             (QStringList{QStringLiteral("0001"), QStringLiteral("0002"), QStringLiteral("0003"),
                          QStringLiteral("0005")}));
    QCOMPARE(krb::test::columnValues(m_screen->cdsDTL, schema::work::GyoNo),
             (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                          QStringLiteral("4")}));
    QCOMPARE(listValue(4, schema::work::InsertKB), QStringLiteral("1"));

    // Added and removed again before the commit: only the remaining row reaches the table.
    m_env->messages.expect(Kind::YesNo, QStringLiteral("更新します、宜しいですか？"), Answer::Yes);
    m_env->messages.expect(Kind::Notice, QStringLiteral("正常に更新されました。"));
    press(Qt::Key_F11);
    verifyMessages(m_env->messages);
    QCOMPARE(krb::test::columnValues(m_env->tables.cdsMainTanto, kCode),
             (QStringList{QStringLiteral("0001"), QStringLiteral("0002"), QStringLiteral("0003"),
                          QStringLiteral("0005")}));
}

void TestMasterScreen::inputAndDuplicateChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("abbr");
    QTest::addColumn<bool>("markOtherDeleted");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QStringList>("redFields");
    QTest::addColumn<QString>("focusAfter");

    QTest::newRow("name missing")
        << "" << "高橋" << false
        << QStringList{QStringLiteral("E00002|担当者名は必ず入力してください。")}
        << QStringList{QStringLiteral("dedSyubetsuNM")} << "dedSyubetsuNM";
    QTest::newRow("abbreviation missing")
        << "高橋次郎" << "  " << false
        << QStringList{QStringLiteral("E00003|担当者名略称は必ず入力してください。")}
        << QStringList{QStringLiteral("dedTantoRyaksyo")} << "dedTantoRyaksyo";
    QTest::newRow("both missing")
        << " " << "" << false
        << QStringList{QStringLiteral("E00002|担当者名は必ず入力してください。"),
                       QStringLiteral("E00003|担当者名略称は必ず入力してください。")}
        << QStringList{QStringLiteral("dedSyubetsuNM"), QStringLiteral("dedTantoRyaksyo")}
        << "dedSyubetsuNM";
    // Both conflicts of the first conflicting row; the walk stops there.
    QTest::newRow("name and abbreviation taken")
        << " 鈴木花子" << "鈴木" << false
        << QStringList{QStringLiteral("E00001|担当者名が重複しています。"),
                       QStringLiteral("E00002|担当者名略称が重複しています。")}
        << QStringList{QStringLiteral("dedSyubetsuNM"), QStringLiteral("dedTantoRyaksyo")}
        << "dedSyubetsuNM";
    QTest::newRow("one per row")
        << "鈴木花子" << "佐藤" << false
        << QStringList{QStringLiteral("E00001|担当者名が重複しています。")}
        << QStringList{QStringLiteral("dedSyubetsuNM")} << "dedSyubetsuNM";
    QTest::newRow("row marked for deletion still counts")
        << "高橋次郎" << "佐藤" << true
        << QStringList{QStringLiteral("E00002|担当者名略称が重複しています。")}
        << QStringList{QStringLiteral("dedTantoRyaksyo")} << "dedSyubetsuNM";
}

void TestMasterScreen::inputAndDuplicateChecks()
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
    retype(m_screen->name(), name);
    press(Qt::Key_Return);
    retype(m_screen->abbr(), abbr);
    press(Qt::Key_Return);
    QStringList shown;
    m_env->expectErrorDialog(&shown);
    press(Qt::Key_Return);

    verifyMessages(m_env->messages);
    QCOMPARE(shown, errors);
    for (DbEdit* edit : {m_screen->code(), m_screen->name(), m_screen->abbr()})
        QCOMPARE(krb::fieldColour(edit) == FieldColour::Error,
                 redFields.contains(edit->objectName()));
    QCOMPARE(focused()->objectName(), focusAfter);
    QCOMPARE(m_screen->cdsDTL.RecordCount(), 3);
}

void TestMasterScreen::commitWithoutChanges()
{
    open();
    m_env->messages.expect(Kind::Notice, QStringLiteral("データに変更がありません。"));
    press(Qt::Key_F11);
    verifyMessages(m_env->messages);
    QCOMPARE(m_env->service.calls(krb::requests::UpdateTanto), 0);
    QCOMPARE(focused()->objectName(), QStringLiteral("btnKousin"));
}

void TestMasterScreen::commit_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void TestMasterScreen::commit()
{
    QFETCH(bool, yes);

    open();
    takeRow(1);
    retype(m_screen->name(), QStringLiteral("山田太一"));
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    takeRow(3);
    pressButton(m_screen.get(), "btnMesaiSakujyo");
    // The last row is still being typed when F11 comes: it is set into the list first.
    retype(m_screen->name(), QStringLiteral("高橋次郎"));
    press(Qt::Key_Return);
    retype(m_screen->abbr(), QStringLiteral("高橋"));

    m_env->messages.expect(Kind::YesNo, QStringLiteral("更新します、宜しいですか？"),
                      yes ? Answer::Yes : Answer::No);
    if (yes) m_env->messages.expect(Kind::Notice, QStringLiteral("正常に更新されました。"));
    press(Qt::Key_F11);
    verifyMessages(m_env->messages);
    QVERIFY(m_screen->isEnabled());

    if (yes) {
        QCOMPARE(krb::test::columnValues(m_env->tables.cdsMainTanto, kName),
                 (QStringList{QStringLiteral("山田太一"), QStringLiteral("鈴木花子"),
                              QStringLiteral("高橋次郎")}));
        QCOMPARE(krb::test::columnValues(m_env->tables.cdsMainTanto, kCode).last(),
                 QStringLiteral("0004"));
        // Reloaded: the list is the table as applied, without marks.
        QCOMPARE(krb::test::columnValues(m_screen->cdsDTL, kName),
                 krb::test::columnValues(m_env->tables.cdsMainTanto, kName));
        for (const krb::FieldName flag :
             {schema::work::InsertKB, schema::work::UpdateKB, schema::work::DeleteKB})
            QCOMPARE(krb::test::columnValues(m_screen->cdsDTL, flag), QStringList(3, QString()));
        QCOMPARE(m_screen->code()->text(), QStringLiteral("0005"));
        QCOMPARE(focused(), m_screen->name());
    } else {
        QCOMPARE(m_env->tables.cdsMainTanto.RecordCount(), 3);
        QCOMPARE(listValue(1, schema::work::UpdateKB), QStringLiteral("1"));
        QCOMPARE(listValue(3, schema::work::DeleteKB), QStringLiteral("1"));
        QCOMPARE(listValue(4, schema::work::InsertKB), QStringLiteral("1"));
    }
}

void TestMasterScreen::commitRefused()
{
    m_env->service.force(krb::requests::UpdateTanto, krb::service::kErrors);
    open();
    addRow(QStringLiteral("高橋次郎"), QStringLiteral("高橋"));
    m_env->messages.expect(Kind::YesNo, QStringLiteral("更新します、宜しいですか？"), Answer::Yes);
    QStringList shown;
    m_env->expectErrorDialog(&shown);
    press(Qt::Key_F11);
    verifyMessages(m_env->messages);
    QCOMPARE(shown, QStringList{QStringLiteral("E00003|更新処理に失敗しました。")});
    QCOMPARE(m_env->service.calls(krb::requests::UpdateTanto), 1);
    // Reloaded from the unchanged table: the unsaved row is gone.
    QCOMPARE(m_screen->cdsDTL.RecordCount(), 3);
    QCOMPARE(m_screen->state(), MasterScreen::State::Editing);
}

void TestMasterScreen::leaveAndEscape_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("edited");
    QTest::addColumn<QString>("question");  // empty: none
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("closed");

    const QString discard = QStringLiteral("編集を破棄します。よろしいですか？");
    const QString exit = QStringLiteral("強制終了します。よろしいですか？");
    QTest::newRow("F12 without edits") << int(Qt::Key_F12) << false << "" << false << true;
    QTest::newRow("F12 edits, no") << int(Qt::Key_F12) << true << discard << false << false;
    QTest::newRow("F12 edits, yes") << int(Qt::Key_F12) << true << discard << true << true;
    QTest::newRow("Esc no") << int(Qt::Key_Escape) << true << exit << false << false;
    QTest::newRow("Esc yes without edits") << int(Qt::Key_Escape) << false << exit << true
                                           << true;
}

void TestMasterScreen::leaveAndEscape()
{
    QFETCH(int, key);
    QFETCH(bool, edited);
    QFETCH(QString, question);
    QFETCH(bool, yes);
    QFETCH(bool, closed);

    open();
    if (edited) {
        // Typed but not yet set: the pending edit of the edit row counts.
        retype(m_screen->name(), QStringLiteral("高橋次郎"));
    }
    if (!question.isEmpty())
        m_env->messages.expect(Kind::YesNo, question, yes ? Answer::Yes : Answer::No);
    press(Qt::Key(key));
    verifyMessages(m_env->messages);
    QCOMPARE(!m_screen->isVisible(), closed);
    if (!closed && edited)
        QCOMPARE(m_screen->cdsDTLE.FieldByName(kName).AsString(), QStringLiteral("高橋次郎"));
}

void TestMasterScreen::lockedStateEatsKeys()
{
    open();
    m_screen->setState(MasterScreen::State::Locked);
    QVERIFY(!button("btnKousin")->isEnabled());
    QVERIFY(!m_screen->grid()->isEnabled());
    button("btnModoru")->setFocus();
    for (Qt::Key key : {Qt::Key_F10, Qt::Key_F11, Qt::Key_F8}) press(key);
    verifyMessages(m_env->messages);
    QVERIFY(m_env->messages.shown().isEmpty());
    QCOMPARE(focused(), button("btnModoru"));

    m_screen->setState(MasterScreen::State::Search);
    QVERIFY(button("btnKousin")->isEnabled());
    QVERIFY(!button("btnMesaiSet")->isEnabled());
    m_env->messages.expect(Kind::Notice, QStringLiteral("データに変更がありません。"));
    press(Qt::Key_F11);
    verifyMessages(m_env->messages);
}

void TestMasterScreen::tabLeavesTheList_data()
{
    QTest::addColumn<bool>("back");
    QTest::newRow("Tab") << false;
    QTest::newRow("Shift+Tab") << true;
}

// The list is one stop of the focus chain: the buttons beside it are reached by keys.
void TestMasterScreen::tabLeavesTheList()
{
    QFETCH(bool, back);

    open();
    QTableView* grid = m_screen->grid();
    grid->setFocus();
    QCOMPARE(focused(), grid);
    const QModelIndex before = grid->currentIndex();
    QTest::keyClick(grid, back ? Qt::Key_Backtab : Qt::Key_Tab,
                    back ? Qt::ShiftModifier : Qt::NoModifier);
    QVERIFY(focused() != grid);
    QVERIFY(m_screen->isAncestorOf(focused()));
    QCOMPARE(grid->currentIndex(), before);
    verifyMessages(m_env->messages);
}

QTEST_MAIN(TestMasterScreen)
#include "tst_master_screen.moc"
