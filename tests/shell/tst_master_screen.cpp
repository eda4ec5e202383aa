/*
 * Tests the shared MasterScreen base through StaffScreen, a staff master built on it here, driven
 * by MasterScreenDriver. StaffScreen adds three edits, numbers the key from the highest listed
 * code, checks its input, names its duplicate rules and commit question, and gives the base its
 * Definition. init stores three rows 0001 to 0003 in the driver's table before every test. Each
 * test then opens the screen and works it by keys or the driver. The checks cover list values and
 * row marks, the edit area, field colours, focus, messages and what reaches the stored table on
 * commit. cleanup drops the driver and the screen it holds.
 */
#include "data/code_numbering.h"
#include "data/schema.h"
#include "data/table_layouts.h"
#include "master_screen_driver.h"
#include "platform/text_trim.h"
#include "shell/db_edit.h"

#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <memory>

namespace schema = krb::schema;
using krb::DbEdit;
using krb::FieldColour;
using krb::MasterScreen;
using krb::test::focused;
using krb::test::press;
using Driver = krb::test::MasterScreenDriver;
using CommitEnd = Driver::CommitEnd;
using Answer = Driver::Answer;

namespace {

// Schema column names the screen binds to, and the object names of the edits that the driver finds
// them by.
const QString kCode = schema::tanto::TantoCD;
const QString kName = schema::tanto::TantoNM;
const QString kAbbr = schema::tanto::TantoRyakusyo;
const QString kCodeEdit = QStringLiteral("dedSyubetsuCD");
const QString kNameEdit = QStringLiteral("dedSyubetsuNM");
const QString kAbbrEdit = QStringLiteral("dedTantoRyaksyo");

// A staff master on the shared base, as a concrete master screen is written.
class StaffScreen : public MasterScreen
{
public:
    // definition() is static, so the base gets its Definition before the edits are added in the
    // body.
    explicit StaffScreen(const krb::ScreenContext& context) : MasterScreen(context, definition())
    {
        m_code = addEntryEdit(kCodeEdit, kCode, QStringLiteral("担当者コード"),
                              QStringLiteral("(自動採番)"));
        // Latin mode makes the code edit reject the input method, as loadFillsListAndBaseline
        // checks.
        m_code->setInputMode(DbEdit::InputMode::Latin);
        m_name = addEntryEdit(kNameEdit, kName, QStringLiteral("担当者名"));
        m_abbr = addEntryEdit(kAbbrEdit, kAbbr, QStringLiteral("担当者略称"));
    }

    DbEdit* code() const { return m_code; }
    DbEdit* name() const { return m_name; }
    DbEdit* abbr() const { return m_abbr; }
    using MasterScreen::setState;

protected:
    // A code already four characters long, from a taken row or typing, is kept; otherwise the next
    // code after the last list key is filled in, e.g. 0003 gives 0004.
    void numberKey() override
    {
        if (krb::trimBlanks(editText(kCode)).size() == 4) return;
        setEditText(kCode, krb::NextCode(lastListKey(), 4));
    }

    // The checks do not stop at the first failure: "both missing" expects two errors, with the
    // focus on the name edit.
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

    // The same codes E00001 and E00002 as checkInput, but with the duplicate texts.
    void checkDuplicates() override
    {
        checkDuplicatesBy({{kName, QStringLiteral("E00001"),
                            QStringLiteral("担当者名が重複しています。"), m_name},
                           {kAbbr, QStringLiteral("E00002"),
                            QStringLiteral("担当者名略称が重複しています。"), m_abbr}});
    }

    // Must match the question the driver is given in init.
    QString commitQuestion() const override { return QStringLiteral("更新します、宜しいですか？"); }

private:
    static Definition definition()
    {
        // The edit layout is a copy of the list layout with field 1 narrowed to a 30-character
        // name, which maxBytes() reports.
        krb::FieldDefs list = krb::layouts::tanto().fields;
        krb::FieldDefs edit = list;
        edit[1] = krb::FieldDef::text(kName, 30);
        // Positional: program ID, caption, title, two field definitions, list layout, edit layout,
        // key field, then grid columns with their headings (the code column centred).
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
    // The driver builds and shows the screen; m_screen stays valid until cleanup.
    void open() { m_screen = m_master->open<StaffScreen>(); }
    // Adds a row through the edit area with the keyboard.
    void addRow(const QString& name, const QString& abbr)
    {
        // Types the values into the named edits and sets the row with the keyboard.
        m_master->keyRow({{kNameEdit, name}, {kAbbrEdit, abbr}});
    }
    krb::test::ScreenTestEnv& env() { return m_master->env; }
    QPushButton* button(const char* name) const
    {
        return m_master->button(QString::fromLatin1(name));
    }

    std::unique_ptr<Driver> m_master;
    StaffScreen* m_screen = nullptr;
};

void TestMasterScreen::init()
{
    // The driver is bound to the staff table member and expects the same commit question as
    // StaffScreen.
    m_master = std::make_unique<Driver>(&krb::MainTables::cdsMainTanto,
                                        QStringLiteral("更新します、宜しいですか？"));
    // Three stored rows are the baseline, so numbering starts at 0004.
    m_master->store({krb::test::masterRow({QStringLiteral("0001"), QStringLiteral("山田太郎"),
                                           QStringLiteral("山田")}),
                     krb::test::masterRow({QStringLiteral("0002"), QStringLiteral("鈴木花子"),
                                           QStringLiteral("鈴木")}),
                     krb::test::masterRow({QStringLiteral("0003"), QStringLiteral("佐藤一郎"),
                                           QStringLiteral("佐藤")})});
}

void TestMasterScreen::cleanup()
{
    // Resetting the driver destroys the screen; m_screen is nulled so no test sees a dangling
    // pointer.
    m_master.reset();
    m_screen = nullptr;
}

void TestMasterScreen::loadFillsListAndBaseline()
{
    open();
    QCOMPARE(m_screen->state(), MasterScreen::State::Editing);
    QCOMPARE(m_master->listValues(kCode), (QStringList{"0001", "0002", "0003"}));
    // The work column GyoNo numbers the list rows from 1.
    QCOMPARE(m_master->listValues(schema::work::GyoNo), (QStringList{"1", "2", "3"}));
    // The baseline taken at load equals the list until something changes.
    QCOMPARE(m_master->loadedValues(kName), m_master->listValues(kName));
    QCOMPARE(m_screen->gridModel()->rowCount(), 3);
    // Row 1, column 1 is the second row's name.
    QCOMPARE(m_screen->gridModel()->index(1, 1).data().toString(), QStringLiteral("鈴木花子"));

    // The key field was numbered and passed the focus on.
    QCOMPARE(m_screen->code()->text(), QStringLiteral("0004"));
    QCOMPARE(focused(), m_screen->name());
    QCOMPARE(m_master->colour(kCodeEdit), FieldColour::Key);
    QCOMPARE(m_master->colour(kNameEdit), FieldColour::Input);
    QVERIFY(!m_screen->code()->testAttribute(Qt::WA_InputMethodEnabled));
    QVERIFY(m_screen->name()->testAttribute(Qt::WA_InputMethodEnabled));
    // 30 comes from the narrowed name field in the edit layout.
    QCOMPARE(m_screen->name()->maxBytes(), 30);
    for (const char* name : {"btnMesaiSet", "btnMesaiClear", "btnMesaiSakujyo", "btnCancel",
                             "btnKousin", "btnModoru", "btnEscape"})
        QVERIFY2(button(name)->isEnabled(), name);
    m_master->verifyMessages();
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
    // Only the whole-row tests ask, and the question is answered No.
    if (asks) env().messages.expect(Driver::Kind::YesNo, Driver::kDiscardQuestion, Answer::No);
    switch (step) {
    case 0: m_master->clearEditRow(); break;
    case 1:
        m_screen->grid()->setFocus();
        // Down then Return takes the second row into the edit area.
        QTest::keyClick(m_screen->grid(), Qt::Key_Down);
        press(Qt::Key_Return);
        break;
    case 2: press(Qt::Key_F10); break;
    case 3: press(Qt::Key_F12); break;
    }
    m_master->verifyMessages();
    // F12 closes the screen without asking, since the numbered code alone is not a pending edit.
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
    m_master->verifyMessages();

    QCOMPARE(m_master->listCount(), 4);
    QCOMPARE(m_master->listValue(4, kCode), QStringLiteral("0004"));
    QCOMPARE(m_master->listValue(4, kName), QStringLiteral("高橋 次郎"));
    QCOMPARE(m_master->listValue(4, schema::work::GyoNo), QStringLiteral("4"));
    // A new row is marked by InsertKB "1" and has no UpdateKB mark.
    QCOMPARE(m_master->listValue(4, schema::work::InsertKB), QStringLiteral("1"));
    QCOMPARE(m_master->listValue(4, schema::work::UpdateKB), QString());
    // The audit stamps come from the environment's user USER01 and PC PC01.
    QCOMPARE(m_master->listValue(4, schema::audit::TorokuTantoCD), QStringLiteral("USER01"));
    QCOMPARE(m_master->listValue(4, schema::audit::KoshinPcNM), QStringLiteral("PC01"));
    // The added row, index 3, is drawn bold; the unchanged row before it is not.
    QVERIFY(m_screen->gridModel()->workRowStyle(3).bold);
    QVERIFY(!m_screen->gridModel()->workRowStyle(2).bold);
    // Neither the baseline nor the stored table changes until a commit.
    QCOMPARE(m_screen->cdsDTL_ORG.RecordCount(), 3);

    // The edit area is empty again, numbered from the new highest code.
    QCOMPARE(m_screen->code()->text(), QStringLiteral("0005"));
    QCOMPARE(m_screen->name()->text(), QString());
    QCOMPARE(focused(), m_screen->name());
    QCOMPARE(m_master->stored().RecordCount(), 3);
}

void TestMasterScreen::changeAndChangeBack_data()
{
    QTest::addColumn<QString>("userCd");
    QTest::addColumn<QString>("markAfterUndo");

    // Set back with exactly its loaded values, audit columns included, a row is no change.
    QTest::newRow("same operator") << "USER01"
                                   << "";
    // Another operator's stamp stays in the row, so it still differs from its baseline.
    QTest::newRow("other operator") << "USER02"
                                    << "1";
}

void TestMasterScreen::changeAndChangeBack()
{
    QFETCH(QString, userCd);
    QFETCH(QString, markAfterUndo);

    // The user is set before opening, so edits are stamped with it.
    env().app.UserCD = userCd;
    open();
    m_master->takeRow(2);
    QCOMPARE(m_screen->code()->text(), QStringLiteral("0002"));
    // A taken row's code is read-only and coloured Fixed.
    QVERIFY(m_screen->code()->isReadOnly());
    QCOMPARE(m_master->colour(kCodeEdit), FieldColour::Fixed);
    QCOMPARE(focused(), m_screen->name());

    m_master->enter(kNameEdit, QStringLiteral("鈴木花代"));
    Driver::pressEnter(2);
    QCOMPARE(m_master->listValue(2, kName), QStringLiteral("鈴木花代"));
    // A changed loaded row gets UpdateKB "1" and this operator in KoshinTantoCD.
    QCOMPARE(m_master->listValue(2, schema::work::UpdateKB), QStringLiteral("1"));
    QCOMPARE(m_master->listValue(2, schema::audit::KoshinTantoCD), userCd);
    QVERIFY(m_screen->gridModel()->workRowStyle(1).bold);

    m_master->takeRow(2);
    m_master->retype(kNameEdit, QStringLiteral("鈴木花子"));
    m_master->setEditRow();
    m_master->verifyMessages();
    QCOMPARE(m_master->listValue(2, kName), QStringLiteral("鈴木花子"));
    // Restoring the name clears the mark only when the audit stamp also equals the baseline, which
    // holds for USER01 alone.
    QCOMPARE(m_master->listValue(2, schema::work::UpdateKB), markAfterUndo);
    QCOMPARE(m_screen->gridModel()->workRowStyle(1).bold, !markAfterUndo.isEmpty());
    QCOMPARE(m_master->listValue(2, schema::work::GyoNo), QStringLiteral("2"));
    // After setting the row, the edit area is a new row again with an editable key.
    QVERIFY(!m_screen->code()->isReadOnly());
    QCOMPARE(m_master->colour(kCodeEdit), FieldColour::Key);
}

void TestMasterScreen::deleteToggles()
{
    open();
    QPushButton* deleteButton = button("btnMesaiSakujyo");
    m_master->takeRow(3);
    deleteButton->setFocus();
    // Return on the delete button marks the taken row for deletion; the row stays in the list.
    press(Qt::Key_Return);
    QCOMPARE(m_master->listValue(3, schema::work::DeleteKB), QStringLiteral("1"));
    QVERIFY(m_screen->gridModel()->workRowStyle(2).deleted);
    QCOMPARE(m_master->listCount(), 3);
    // The edit area was emptied and numbered anew.
    QCOMPARE(m_screen->code()->text(), QStringLiteral("0004"));
    QCOMPARE(focused(), m_screen->name());

    m_screen->grid()->setFocus();
    // Focusing the list puts the cursor back on row 3, so the second press clears the mark.
    QCOMPARE(m_screen->cdsDTL.RecNo(), 3);
    deleteButton->setFocus();
    press(Qt::Key_Return);
    QCOMPARE(m_master->listValue(3, schema::work::DeleteKB), QString());
    QVERIFY(!m_screen->gridModel()->workRowStyle(2).deleted);
    m_master->verifyMessages();
}

void TestMasterScreen::deleteAddedRowRenumbers()
{
    open();
    addRow(QStringLiteral("高橋次郎"), QStringLiteral("高橋"));
    addRow(QStringLiteral("田中三郎"), QStringLiteral("田中"));
    QCOMPARE(m_master->listValues(schema::work::GyoNo), (QStringList{"1", "2", "3", "4", "5"}));

    // The cursor lands on the first added row, code 0004.
    krb::test::moveToRow(m_screen->grid(), 4);
    QCOMPARE(m_screen->cdsDTL.FieldByName(kCode).AsString(), QStringLiteral("0004"));
    m_master->deleteRow();

    // An added row is removed outright, not marked; the rows after it renumber and 0005 keeps its
    // code.
    QCOMPARE(m_master->listValues(kCode), (QStringList{"0001", "0002", "0003", "0005"}));
    QCOMPARE(m_master->listValues(schema::work::GyoNo), (QStringList{"1", "2", "3", "4"}));
    QCOMPARE(m_master->listValue(4, schema::work::InsertKB), QStringLiteral("1"));

    // Added and removed again before the commit: only the remaining row reaches the table.
    m_master->commit(CommitEnd::Updated);
    // Only 0005 is stored, since 0004 never existed in the table.
    QCOMPARE(m_master->storedValues(kCode), (QStringList{"0001", "0002", "0003", "0005"}));
}

void TestMasterScreen::inputAndDuplicateChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("abbr");
    QTest::addColumn<bool>("markOtherDeleted");
    QTest::addColumn<QStringList>("errors");
    // Field object names in sorted order, not the order the errors appear in.
    QTest::addColumn<QStringList>("redFields");  // sorted
    QTest::addColumn<QString>("focusAfter");

    QTest::newRow("name missing") << ""
                                  << "高橋" << false
                                  << QStringList{QStringLiteral(
                                         "E00002|担当者名は必ず入力してください。")}
                                  << QStringList{QStringLiteral("dedSyubetsuNM")}
                                  << "dedSyubetsuNM";
    QTest::newRow("abbreviation missing")
        << "高橋次郎"
        << "  " << false
        << QStringList{QStringLiteral("E00003|担当者名略称は必ず入力してください。")}
        << QStringList{QStringLiteral("dedTantoRyaksyo")} << "dedTantoRyaksyo";
    QTest::newRow("both missing")
        << " "
        << "" << false
        << QStringList{QStringLiteral("E00002|担当者名は必ず入力してください。"),
                       QStringLiteral("E00003|担当者名略称は必ず入力してください。")}
        << QStringList{QStringLiteral("dedSyubetsuNM"), QStringLiteral("dedTantoRyaksyo")}
        << "dedSyubetsuNM";
    // Both conflicts of the first conflicting row; the walk stops there.
    QTest::newRow("name and abbreviation taken")
        << " 鈴木花子"
        << "鈴木" << false
        << QStringList{QStringLiteral("E00001|担当者名が重複しています。"),
                       QStringLiteral("E00002|担当者名略称が重複しています。")}
        << QStringList{QStringLiteral("dedSyubetsuNM"), QStringLiteral("dedTantoRyaksyo")}
        << "dedSyubetsuNM";
    // The name matches 0002 and the abbreviation matches 0003, but only the first conflicting row
    // is reported.
    QTest::newRow("one per row") << "鈴木花子"
                                 << "佐藤" << false
                                 << QStringList{QStringLiteral("E00001|担当者名が重複しています。")}
                                 << QStringList{QStringLiteral("dedSyubetsuNM")} << "dedSyubetsuNM";
    // The marked row 0003 still conflicts by abbreviation; the focus goes to the name edit
    // although only the abbreviation is red.
    QTest::newRow("row marked for deletion still counts")
        << "高橋次郎"
        << "佐藤" << true << QStringList{QStringLiteral("E00002|担当者名略称が重複しています。")}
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
        // Row 3 is marked for deletion before the new row is checked.
        m_master->takeRow(3);
        m_master->deleteRow();
        QCOMPARE(m_master->listValue(3, schema::work::DeleteKB), QStringLiteral("1"));
    }
    QStringList shown;
    // Error dialogs are captured as "code|text" strings in shown.
    env().expectErrorDialog(&shown);
    addRow(name, abbr);

    m_master->verifyMessages();
    QCOMPARE(shown, errors);
    QCOMPARE(m_master->redFields(), redFields);
    QCOMPARE(Driver::focusedName(), focusAfter);
    // A failed check adds no row.
    QCOMPARE(m_master->listCount(), 3);
}

void TestMasterScreen::commitWithoutChanges()
{
    open();
    m_master->commit(CommitEnd::NoChanges);
    // With nothing changed, the update request is never sent and the focus stays on btnKousin.
    QCOMPARE(env().service.calls(krb::requests::UpdateTanto), 0);
    QCOMPARE(Driver::focusedName(), QStringLiteral("btnKousin"));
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
    m_master->takeRow(1);
    m_master->enter(kNameEdit, QStringLiteral("山田太一"));
    Driver::pressEnter(2);
    m_master->takeRow(3);
    m_master->deleteRow();
    // The last row is still being typed when F11 comes: it is set into the list first.
    m_master->enter(kNameEdit, QStringLiteral("高橋次郎"));
    m_master->retype(kAbbrEdit, QStringLiteral("高橋"));

    // Kept means the commit question was answered No.
    m_master->commit(yes ? CommitEnd::Updated : CommitEnd::Kept);
    QVERIFY(m_screen->isEnabled());

    if (yes) {
        // Row 1 was renamed, row 3 deleted, and the typed row stored with code 0004.
        QCOMPARE(m_master->storedValues(kName),
                 (QStringList{QStringLiteral("山田太一"), QStringLiteral("鈴木花子"),
                              QStringLiteral("高橋次郎")}));
        QCOMPARE(m_master->storedValues(kCode).last(), QStringLiteral("0004"));
        // Reloaded: the list is the table as applied, without marks.
        QCOMPARE(m_master->listValues(kName), m_master->storedValues(kName));
        // After the reload every row mark is empty.
        QCOMPARE(m_master->rowMarks(), QStringList(3, QString()));
        QCOMPARE(m_screen->code()->text(), QStringLiteral("0005"));
        QCOMPARE(focused(), m_screen->name());
    } else {
        QCOMPARE(m_master->stored().RecordCount(), 3);
        // Declined, the marks stay U, none, D and I; the typed row is in the list, so it was set
        // before the question.
        QCOMPARE(m_master->rowMarks(), (QStringList{"U", "", "D", "I"}));
    }
}

void TestMasterScreen::commitRefused()
{
    // The service is made to return errors for the staff update.
    env().service.force(krb::requests::UpdateTanto, krb::service::kErrors);
    open();
    addRow(QStringLiteral("高橋次郎"), QStringLiteral("高橋"));
    // commit returns the error dialogs shown; the request was sent once.
    QCOMPARE(m_master->commit(CommitEnd::Refused),
             QStringList{QStringLiteral("E00003|更新処理に失敗しました。")});
    QCOMPARE(env().service.calls(krb::requests::UpdateTanto), 1);
    // Reloaded from the unchanged table: the unsaved row is gone.
    QCOMPARE(m_master->listCount(), 3);
    QCOMPARE(m_screen->state(), MasterScreen::State::Editing);
}

void TestMasterScreen::leaveAndEscape_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("edited");
    QTest::addColumn<QString>("question");  // empty: none
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("closed");

    const QString discard = Driver::kDiscardQuestion;
    const QString exit = Driver::kExitQuestion;
    // F12 asks only when there are edits; Esc always asks its exit question.
    QTest::newRow("F12 without edits") << int(Qt::Key_F12) << false << "" << false << true;
    QTest::newRow("F12 edits, no") << int(Qt::Key_F12) << true << discard << false << false;
    QTest::newRow("F12 edits, yes") << int(Qt::Key_F12) << true << discard << true << true;
    QTest::newRow("Esc no") << int(Qt::Key_Escape) << true << exit << false << false;
    QTest::newRow("Esc yes without edits") << int(Qt::Key_Escape) << false << exit << true << true;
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
        m_master->retype(kNameEdit, QStringLiteral("高橋次郎"));
    }
    if (!question.isEmpty())
        env().messages.expect(Driver::Kind::YesNo, question, yes ? Answer::Yes : Answer::No);
    press(Qt::Key(key));
    m_master->verifyMessages();
    QCOMPARE(!m_screen->isVisible(), closed);
    // A declined question leaves the typed value in the edit.
    if (!closed && edited) QCOMPARE(m_master->editValue(kName), QStringLiteral("高橋次郎"));
}

void TestMasterScreen::lockedStateEatsKeys()
{
    open();
    // Locked disables update and the list; the function keys then do nothing and the focus stays
    // put.
    m_screen->setState(MasterScreen::State::Locked);
    QVERIFY(!button("btnKousin")->isEnabled());
    QVERIFY(!m_screen->grid()->isEnabled());
    button("btnModoru")->setFocus();
    for (Qt::Key key : {Qt::Key_F10, Qt::Key_F11, Qt::Key_F8}) press(key);
    m_master->verifyMessages();
    QVERIFY(env().messages.shown().isEmpty());
    QCOMPARE(focused(), button("btnModoru"));

    // In Search the update button is back but the set button stays off, and a commit with no
    // changes still ends normally.
    m_screen->setState(MasterScreen::State::Search);
    QVERIFY(button("btnKousin")->isEnabled());
    QVERIFY(!button("btnMesaiSet")->isEnabled());
    m_master->commit(CommitEnd::NoChanges);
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
    // The current cell is recorded so the test can show Tab leaves it unchanged instead of moving
    // within the list.
    const QModelIndex before = grid->currentIndex();
    QTest::keyClick(grid, back ? Qt::Key_Backtab : Qt::Key_Tab,
                    back ? Qt::ShiftModifier : Qt::NoModifier);
    QVERIFY(focused() != grid);
    QVERIFY(m_screen->isAncestorOf(focused()));
    QCOMPARE(grid->currentIndex(), before);
    m_master->verifyMessages();
}

QTEST_MAIN(TestMasterScreen)
#include "tst_master_screen.moc"
