/*
 * Tests the member master maintenance screen TfrmGTN1100 through MasterScreenDriver. The driver
 * owns the environment, the stored member table, the scripted messages and helpers that open the
 * screen, type into the edit area, take and delete rows and run a commit to an expected end. init
 * creates a driver for cdsMainKaiin with the commit confirmation text and stores three members;
 * each test then opens the screen, acts mostly by key presses and checks the list, the stored
 * table, field colours, focus and service call counts. The cases cover code numbering, text
 * normalisation, questions about pending edits, reverting a change, deletion, input and duplicate
 * checks, commit outcomes, cancelling and leaving, and registration with the main window.
 */
#include "data/data_service.h"
#include "data/schema.h"
#include "master_screen_driver.h"
#include "masters/master_screens_registration.h"
#include "masters/member_master_screen.h"
#include "shell/db_edit.h"
#include "shell/screen_registry.h"

#include <QTableView>
#include <QTest>

#include <memory>

namespace schema = krb::schema;
using krb::FieldColour;
using krb::MasterScreen;
using krb::TfrmGTN1100;
using krb::test::focused;
using krb::test::press;
using Driver = krb::test::MasterScreenDriver;
using CommitEnd = Driver::CommitEnd;
using Kind = Driver::Kind;
using Answer = Driver::Answer;

namespace {

// Schema column names used as keys for list and stored values; the code and abbreviation names
// also serve as column titles.
const QString kCode = schema::kaiin::KaiinCD;
const QString kName = schema::kaiin::KaiinNM;
const QString kAbbr = schema::kaiin::KaiinRyakusyo;
// Object names of the three edit fields, by which the driver types, colours and focuses them.
const QString kCodeEdit = QStringLiteral("dedSyubetsuCD");
const QString kNameEdit = QStringLiteral("dedSyubetsuNM");
const QString kAbbrEdit = QStringLiteral("dedKaiinRyakusyo");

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
    // Opens a new screen through the driver; cleanup clears m_screen after resetting the driver.
    void open() { m_screen = m_master->open<TfrmGTN1100>(); }
    void addRow(const QString& name, const QString& abbr)
    {
        // Keys a name and an abbreviation into the edit area so that they become one new list row
        // with the next numbered code.
        m_master->keyRow({{kNameEdit, name}, {kAbbrEdit, abbr}});
    }
    krb::test::ScreenTestEnv& env() { return m_master->env; }

    std::unique_ptr<Driver> m_master;
    TfrmGTN1100* m_screen = nullptr;
};

void TestMemberMasterScreen::init()
{
    // The text passed is the confirmation the driver expects when a commit has changes to send.
    m_master = std::make_unique<Driver>(&krb::MainTables::cdsMainKaiin,
                                        QStringLiteral("変更します。よろしいですか？"));
    // Stores members 00000001 to 00000003 (山田, 鈴木, 佐藤), which the assertions below rely on.
    krb::test::fillMembers(m_master->stored());
}

void TestMemberMasterScreen::cleanup()
{
    m_master.reset();
    m_screen = nullptr;
}

void TestMemberMasterScreen::opensWithListAndNumberedCode()
{
    open();
    QCOMPARE(m_screen->windowTitle(), QStringLiteral("会員名マスタメンテナンス"));
    QCOMPARE(m_master->identification(), QStringLiteral("PID：GTN1100会員名マスタメンテナンス"));
    QCOMPARE(m_screen->state(), MasterScreen::State::Editing);
    QCOMPARE(m_master->listValues(kCode), (QStringList{"00000001", "00000002", "00000003"}));
    // Row numbers follow list order starting at 1.
    QCOMPARE(m_master->listValues(schema::work::GyoNo), (QStringList{"1", "2", "3"}));
    QCOMPARE(m_master->loadedValues(kAbbr), (QStringList{"山田", "鈴木", "佐藤"}));
    // One service call so far, the load, made with program id GTN1100.
    QCOMPARE(env().service.programIds(), QStringList{"GTN1100"});

    QCOMPARE(m_master->columnTitles(),
             (QStringList{kCode, QStringLiteral("会          員          名"), kAbbr}));
    QAbstractItemModel* model = m_screen->grid()->model();
    QCOMPARE(model->index(1, 1).data().toString(), QStringLiteral("鈴木花子"));
    // Codes are centred in the list.
    QVERIFY(Qt::Alignment(model->index(0, 0).data(Qt::TextAlignmentRole).toInt())
            & Qt::AlignHCenter);

    // The code was numbered on entering its field, and the focus passed to the name.
    QCOMPARE(m_screen->dedSyubetsuCD()->text(), QStringLiteral("00000004"));
    QCOMPARE(focused(), m_screen->dedSyubetsuNM());
    // Only the code field is coloured as a key and has the input method disabled; the name and
    // abbreviation are limited to 30 and 10 bytes.
    QCOMPARE(m_master->colour(kCodeEdit), FieldColour::Key);
    QCOMPARE(m_master->colour(kNameEdit), FieldColour::Input);
    QCOMPARE(m_master->colour(kAbbrEdit), FieldColour::Input);
    QVERIFY(!m_screen->dedSyubetsuCD()->testAttribute(Qt::WA_InputMethodEnabled));
    QVERIFY(m_screen->dedSyubetsuNM()->testAttribute(Qt::WA_InputMethodEnabled));
    QVERIFY(m_screen->dedKaiinRyakusyo()->testAttribute(Qt::WA_InputMethodEnabled));
    QCOMPARE(m_screen->dedSyubetsuNM()->maxBytes(), 30);
    QCOMPARE(m_screen->dedKaiinRyakusyo()->maxBytes(), 10);
    m_master->verifyMessages();
}

void TestMemberMasterScreen::numbering_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("then");  // numbered after next went into the list

    // The next code is one above the highest code, keeping its width of 8 and any prefix. Gaps are
    // ignored, so 00000012 gives 00000013, and 00000099 carries to 00000100. K0000009 gives
    // K0000010, and ABC without digits gets digits padded to 8 characters, giving ABC00001.
    // 99999999 gives the nine-character 100000000, which is refused, so no later code is expected.
    QTest::newRow("empty table") << QStringList{} << "00000001"
                                 << "00000002";
    QTest::newRow("carry") << QStringList{"00000041", "00000099"} << "00000100"
                           << "00000101";
    QTest::newRow("codes with gaps") << QStringList{"00000007", "00000012"} << "00000013"
                                     << "00000014";
    QTest::newRow("prefix kept") << QStringList{"K0000009"} << "K0000010"
                                 << "K0000011";
    QTest::newRow("prefix without digits") << QStringList{"ABC"} << "ABC00001"
                                           << "ABC00002";
    QTest::newRow("last code") << QStringList{"99999999"} << "100000000"
                               << "";
}

void TestMemberMasterScreen::numbering()
{
    QFETCH(QStringList, codes);
    QFETCH(QString, next);
    QFETCH(QString, then);

    // One member per code, named 会員<code> / 略<n>.
    QList<krb::test::Member> members;
    for (qsizetype i = 0; i < codes.size(); ++i)
        members.append(
            {codes[i], QStringLiteral("会員") + codes[i], QStringLiteral("略%1").arg(i + 1)});
    // Emptied first so that only this row's codes exist when numbering runs.
    m_master->stored().EmptyDataSet();
    krb::test::fillMembers(m_master->stored(), members);
    open();
    QCOMPARE(m_screen->dedSyubetsuCD()->text(), next);
    // enter leaves focus on the abbreviation. The first Return leaves the abbreviation, and the
    // second sets the row, where the code length check runs.
    m_master->enter(kNameEdit, QStringLiteral("新規会員"));
    press(Qt::Key_Return);
    QStringList shown;
    // The error dialog is expected only for a code that is not 8 characters long.
    if (next.size() != 8) env().expectErrorDialog(&shown);
    press(Qt::Key_Return);
    m_master->verifyMessages();

    if (next.size() != 8) {
        // Nine digits do not make a member code: refused, nothing added.
        QCOMPARE(shown, QStringList{"E00001|会員コードを８文字で入力してください。"});
        QCOMPARE(m_master->colour(kCodeEdit), FieldColour::Error);
        QCOMPARE(m_master->listCount(), int(codes.size()));
        return;
    }
    QCOMPARE(m_master->listCount(), int(codes.size()) + 1);
    QVERIFY(m_master->listValues(kCode).contains(next));
    // The edit area is numbered again from the code just added.
    QCOMPARE(m_screen->dedSyubetsuCD()->text(), then);
}

void TestMemberMasterScreen::normalisation_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("abbr");  // typed after Enter in the name; "-": not typed
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<QString>("storedAbbr");

    // Full-width spaces are removed everywhere, while half-width blanks are only trimmed at the
    // ends. An empty abbreviation takes the name cut to 10 bytes: たかはしじろうさん keeps five characters,
    // たかはしじ.
    QTest::newRow("full-width spaces removed")
        << QStringLiteral("　高橋　次郎　") << QStringLiteral("高橋　") << "高橋次郎"
        << "高橋";
    QTest::newRow("blanks trimmed, inner half-width space kept")
        << QStringLiteral("  高橋 次郎 ") << QStringLiteral(" 高橋") << "高橋 次郎"
        << "高橋";
    QTest::newRow("empty abbreviation takes the name") << QStringLiteral("高橋　次郎") << "-"
                                                       << "高橋次郎"
                                                       << "高橋次郎";
    QTest::newRow("taken name cut to 10 bytes") << QStringLiteral("たかはしじろうさん") << "-"
                                                << "たかはしじろうさん"
                                                << "たかはしじ";
    QTest::newRow("typed abbreviation wins")
        << QStringLiteral("高橋次郎") << QStringLiteral("タカハシ") << "高橋次郎"
        << "タカハシ";
}

void TestMemberMasterScreen::normalisation()
{
    QFETCH(QString, name);
    QFETCH(QString, abbr);
    QFETCH(QString, storedName);
    QFETCH(QString, storedAbbr);

    open();
    m_master->enter(kNameEdit, name);
    QCOMPARE(focused(), m_screen->dedKaiinRyakusyo());
    // The name is already normalised when focus leaves its field, before the row is set.
    QCOMPARE(m_screen->dedSyubetsuNM()->text(), storedName);
    if (abbr != QLatin1String("-")) m_master->retype(kAbbrEdit, abbr);
    press(Qt::Key_Return);
    // Sets the edit row from the set button, which adds it as list row 4.
    m_master->enterAtSetButton();
    m_master->verifyMessages();
    QCOMPARE(m_master->listValue(4, kName), storedName);
    QCOMPARE(m_master->listValue(4, kAbbr), storedAbbr);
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
    // The discard question is answered No, so the screen stays and the numbered code 00000004
    // stays in the edit area.
    if (asks) env().messages.expect(Kind::YesNo, Driver::kDiscardQuestion, Answer::No);
    switch (step) {
    case 0: m_master->clearEditRow(); break;
    case 1:
        m_screen->grid()->setFocus();
        press(Qt::Key_Return);
        break;
    case 2: press(Qt::Key_F10); break;
    case 3: press(Qt::Key_F12); break;
    }
    m_master->verifyMessages();
    // Only F12 closes: nothing beyond the numbered code was entered, so it leaves without asking.
    QCOMPARE(m_screen->isVisible(), step != 3);
    if (asks) QCOMPARE(m_screen->dedSyubetsuCD()->text(), QStringLiteral("00000004"));
}

void TestMemberMasterScreen::changeAndChangeBack()
{
    open();
    // Taking loaded row 2 fixes its code: read-only and coloured Fixed, with focus on the name.
    m_master->takeRow(2);
    QCOMPARE(m_screen->dedSyubetsuCD()->text(), QStringLiteral("00000002"));
    QVERIFY(m_screen->dedSyubetsuCD()->isReadOnly());
    QCOMPARE(m_master->colour(kCodeEdit), FieldColour::Fixed);
    QCOMPARE(focused(), m_screen->dedSyubetsuNM());

    m_master->enter(kNameEdit, QStringLiteral("鈴木花代"));
    // Two Enters step through the abbreviation and set the row.
    Driver::pressEnter(2);
    QCOMPARE(m_master->listValue(2, kName), QStringLiteral("鈴木花代"));
    // UpdateKB 1 marks the row as changed and stamps the user as updater. The bold style is read
    // at model row 1, which is list row 2.
    QCOMPARE(m_master->listValue(2, schema::work::UpdateKB), QStringLiteral("1"));
    QCOMPARE(m_master->listValue(2, schema::audit::KoshinTantoCD), QStringLiteral("USER01"));
    QVERIFY(m_screen->gridModel()->workRowStyle(1).bold);

    // Put back exactly as loaded, audit columns included: no change any more.
    m_master->takeRow(2);
    m_master->retype(kNameEdit, QStringLiteral("鈴木花子"));
    // Setting the row back to its loaded values clears UpdateKB and the bold style, and the edit
    // area returns to a new numbered code that can be typed.
    m_master->setEditRow();
    m_master->verifyMessages();
    QCOMPARE(m_master->listValue(2, kName), QStringLiteral("鈴木花子"));
    QCOMPARE(m_master->listValue(2, schema::work::UpdateKB), QString());
    QVERIFY(!m_screen->gridModel()->workRowStyle(1).bold);
    QVERIFY(!m_screen->dedSyubetsuCD()->isReadOnly());
    QCOMPARE(m_master->colour(kCodeEdit), FieldColour::Key);

    // Nothing is left to send, so the commit ends without calling UpdateKaiin.
    m_master->commit(CommitEnd::NoChanges);
    QCOMPARE(env().service.calls(krb::requests::UpdateKaiin), 0);
}

void TestMemberMasterScreen::deleteLoadedAndAddedRows()
{
    open();
    m_master->takeRow(3);
    // For a loaded row, deleteRow toggles DeleteKB: the first call marks the row and the second
    // clears the mark.
    m_master->deleteRow();
    QCOMPARE(m_master->listValue(3, schema::work::DeleteKB), QStringLiteral("1"));
    QVERIFY(m_screen->gridModel()->workRowStyle(2).deleted);
    QCOMPARE(focused(), m_screen->dedSyubetsuNM());
    m_master->deleteRow();
    QCOMPARE(m_master->listValue(3, schema::work::DeleteKB), QString());

    addRow(QStringLiteral("高橋次郎"), QStringLiteral("高橋"));
    addRow(QStringLiteral("田中三郎"), QStringLiteral("田中"));
    QCOMPARE(m_master->listValues(schema::work::GyoNo), (QStringList{"1", "2", "3", "4", "5"}));
    // Row 4 is the added 00000004. Deleting an added row removes it outright, and row numbers
    // close up while 00000005 keeps its code.
    krb::test::moveToRow(m_screen->grid(), 4);
    QCOMPARE(m_screen->cdsDTL.FieldByName(kCode).AsString(), QStringLiteral("00000004"));
    m_master->deleteRow();
    QCOMPARE(m_master->listValues(kCode),
             (QStringList{"00000001", "00000002", "00000003", "00000005"}));
    QCOMPARE(m_master->listValues(schema::work::GyoNo), (QStringList{"1", "2", "3", "4"}));

    m_master->commit(CommitEnd::Updated);
    // Only the added 田中三郎 reaches the table; the removed 00000004 is never sent.
    QCOMPARE(m_master->storedValues(kName),
             (QStringList{"山田太郎", "鈴木花子", "佐藤一郎", "田中三郎"}));
}

void TestMemberMasterScreen::inputAndDuplicateChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("abbr");
    QTest::addColumn<bool>("markOtherDeleted");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QStringList>("redFields");  // sorted
    QTest::addColumn<QString>("focusAfter");

    const QString nameMissing =
        QStringLiteral("E00002|会員名が不正です、会員名は必ず入力してください。");
    const QString abbrMissing =
        QStringLiteral("E00002|会員名略称が不正です、会員名略称は必ず入力してください。");
    const QString nameTaken = QStringLiteral("E00001|会員名が重複しています。");
    const QString abbrTaken = QStringLiteral("E00002|会員名略称が重複しています。");
    // Missing name or abbreviation, including blanks only, is reported per field. Duplicates are
    // checked against list rows, and only the first member matching by name is reported; its
    // abbreviation is checked too. So 鈴木花子 with 佐藤 reports just the name. A row marked for
    // deletion still counts. Focus goes to the first red field, the name before the abbreviation.
    QTest::newRow("name missing") << ""
                                  << "高橋" << false << QStringList{nameMissing}
                                  << QStringList{"dedSyubetsuNM"} << "dedSyubetsuNM";
    QTest::newRow("abbreviation blank") << "高橋次郎"
                                        << "  " << false << QStringList{abbrMissing}
                                        << QStringList{"dedKaiinRyakusyo"} << "dedKaiinRyakusyo";
    QTest::newRow("both missing") << " "
                                  << "" << false << QStringList{nameMissing, abbrMissing}
                                  << QStringList{"dedKaiinRyakusyo", "dedSyubetsuNM"}
                                  << "dedSyubetsuNM";
    QTest::newRow("name and abbreviation of one member")
        << "鈴木花子"
        << "鈴木" << false << QStringList{nameTaken, abbrTaken}
        << QStringList{"dedKaiinRyakusyo", "dedSyubetsuNM"} << "dedSyubetsuNM";
    QTest::newRow("only the first conflicting member")
        << "鈴木花子"
        << "佐藤" << false << QStringList{nameTaken} << QStringList{"dedSyubetsuNM"}
        << "dedSyubetsuNM";
    QTest::newRow("member marked for deletion still counts")
        << "佐藤一郎"
        << "佐藤二" << true << QStringList{nameTaken} << QStringList{"dedSyubetsuNM"}
        << "dedSyubetsuNM";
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
        // Marks 佐藤一郎's row deleted so that the last data row can show it still blocks the same
        // name.
        m_master->takeRow(3);
        m_master->deleteRow();
        QCOMPARE(m_master->listValue(3, schema::work::DeleteKB), QStringLiteral("1"));
    }
    m_master->retype(kNameEdit, name);
    // Typed straight into the abbreviation, so the name is not copied into it.
    m_master->focus(kAbbrEdit);
    m_master->retype(kAbbrEdit, abbr);
    QStringList shown;
    env().expectErrorDialog(&shown);
    // Every row is refused, so the list keeps its three members.
    m_master->setEditRow();
    m_master->verifyMessages();
    QCOMPARE(shown, errors);
    QCOMPARE(m_master->redFields(), redFields);
    QCOMPARE(Driver::focusedName(), focusAfter);
    QCOMPARE(m_master->listCount(), 3);
}

void TestMemberMasterScreen::commit_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << true;
    // Answering No keeps every mark and value in the list and sends nothing.
    QTest::newRow("no keeps every edit") << false;
}

void TestMemberMasterScreen::commit()
{
    QFETCH(bool, yes);

    open();
    // Changes row 1, marks row 3 deleted and types a new member, giving one update, one delete and
    // one insert.
    m_master->takeRow(1);
    m_master->enter(kNameEdit, QStringLiteral("山田太一"));
    Driver::pressEnter(2);
    m_master->takeRow(3);
    m_master->deleteRow();
    // The last member is still being typed when F11 comes: it is set into the list first.
    m_master->enter(kNameEdit, QStringLiteral("高橋次郎"));

    m_master->commit(yes ? CommitEnd::Updated : CommitEnd::Kept);
    QVERIFY(m_screen->isEnabled());

    if (!yes) {
        QCOMPARE(m_master->stored().RecordCount(), 3);
        QCOMPARE(m_master->rowMarks(), (QStringList{"U", "", "D", "I"}));
        QCOMPARE(m_master->listValue(4, kAbbr), QStringLiteral("高橋次郎"));
        return;
    }
    // 00000003 is gone and 00000004 was added, with the user stamped as registrar on the new row.
    QCOMPARE(m_master->storedValues(kCode), (QStringList{"00000001", "00000002", "00000004"}));
    QCOMPARE(m_master->storedValues(kName), (QStringList{"山田太一", "鈴木花子", "高橋次郎"}));
    QCOMPARE(m_master->storedValues(schema::audit::TorokuTantoCD).last(), QStringLiteral("USER01"));
    // Reloaded: the list is the table as applied, without marks, and a new code waits.
    QCOMPARE(m_master->listValues(kName), m_master->storedValues(kName));
    QCOMPARE(m_master->rowMarks(), QStringList(3, QString()));
    // After the reload, 00000004 is the highest code, so numbering offers 00000005.
    QCOMPARE(m_screen->dedSyubetsuCD()->text(), QStringLiteral("00000005"));
    QCOMPARE(focused(), m_screen->dedSyubetsuNM());
}

void TestMemberMasterScreen::commitWithFailingEditRowSendsNothing()
{
    open();
    addRow(QStringLiteral("高橋次郎"), QStringLiteral("高橋"));
    // Typed but never entered, so the abbreviation stays empty.
    m_master->retype(kNameEdit, QStringLiteral("田中三郎"));
    // The abbreviation of the edit row is empty, so the row is refused before anything is sent.
    // Focus goes to the abbreviation, the typed name is kept, and the list still holds the three
    // loaded rows plus the one added.
    QCOMPARE(m_master->commit(CommitEnd::RowRefused),
             QStringList{"E00002|会員名略称が不正です、会員名略称は必ず入力してください。"});
    QCOMPARE(env().service.calls(krb::requests::UpdateKaiin), 0);
    QCOMPARE(focused(), m_screen->dedKaiinRyakusyo());
    QCOMPARE(m_master->editValue(kName), QStringLiteral("田中三郎"));
    QCOMPARE(m_master->listCount(), 4);
}

void TestMemberMasterScreen::commitRefused_data()
{
    QTest::addColumn<int>("forced");  // 0: the real service refuses
    QTest::addColumn<QStringList>("errorRows");
    QTest::addColumn<QStringList>("shown");  // rows of the error dialog

    // Row 0 lets the real service refuse, because the stored table gains a 高橋 abbreviation. The
    // errors row shows the service's own code and text joined by a bar. A lost connection shows no
    // error dialog rows.
    QTest::newRow("abbreviation taken in the table")
        << 0 << QStringList{} << QStringList{"E00003|更新処理に失敗しました。"};
    QTest::newRow("service's own errors")
        << int(krb::service::kErrors) << QStringList{"E90001", "排他エラーです。"}
        << QStringList{"E90001|排他エラーです。"};
    // The box of the lost session instead of the error dialog.
    QTest::newRow("connection lost")
        << int(krb::service::kConnectionLost) << QStringList{} << QStringList{};
}

void TestMemberMasterScreen::commitRefused()
{
    QFETCH(int, forced);
    QFETCH(QStringList, errorRows);
    QFETCH(QStringList, shown);

    if (forced != 0) env().service.force(krb::requests::UpdateKaiin, forced);
    if (!errorRows.isEmpty()) env().service.setErrors({errorRows});
    open();
    m_master->takeRow(1);
    m_master->retype(kNameEdit, QStringLiteral("山田太一"));
    m_master->setEditRow();
    addRow(QStringLiteral("高橋次郎"), QStringLiteral("高橋"));
    // Another screen registered 高橋 meanwhile; the list does not know it.
    m_master->store({krb::test::memberRow(QStringLiteral("00000009"), QStringLiteral("高橋"),
                                          QStringLiteral("高橋"))});

    QCOMPARE(m_master->commit(forced == krb::service::kConnectionLost ? CommitEnd::ConnectionLost
                                                                      : CommitEnd::Refused),
             shown);

    // Reloaded from the table as the service left it; the unsaved rows are gone.
    const QStringList names = m_master->storedValues(kName);
    // The list matches the stored table after the reload, so both the change to row 1 and the
    // added row are gone.
    QCOMPARE(m_master->listValues(kName), names);
    QVERIFY(!names.contains(QStringLiteral("高橋次郎")));
    QCOMPARE(m_screen->state(), MasterScreen::State::Editing);
    QVERIFY(m_screen->isEnabled());
}

void TestMemberMasterScreen::cancelAndLeave_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("yes");

    // F10 and F12 ask the discard question, and Esc asks the exit question.
    const QString discard = Driver::kDiscardQuestion;
    const QString exit = Driver::kExitQuestion;
    QTest::newRow("F10 yes") << int(Qt::Key_F10) << discard << true;
    QTest::newRow("F10 no") << int(Qt::Key_F10) << discard << false;
    QTest::newRow("F12 yes") << int(Qt::Key_F12) << discard << true;
    QTest::newRow("F12 no") << int(Qt::Key_F12) << discard << false;
    QTest::newRow("Esc yes") << int(Qt::Key_Escape) << exit << true;
    QTest::newRow("Esc no") << int(Qt::Key_Escape) << exit << false;
}

void TestMemberMasterScreen::cancelAndLeave()
{
    QFETCH(int, key);
    QFETCH(QString, question);
    QFETCH(bool, yes);

    open();
    addRow(QStringLiteral("高橋次郎"), QStringLiteral("高橋"));
    m_master->pressAnswering(Qt::Key(key), question, yes ? Answer::Yes : Answer::No);
    // Yes to F12 or Esc closes the screen; Yes to F10 reloads it instead.
    const bool closes = yes && key != Qt::Key_F10;
    QCOMPARE(m_screen->isVisible(), !closes);
    if (closes) return;
    // F10 answered Yes reloads without the added row; No keeps everything.
    QCOMPARE(m_master->listCount(), yes ? 3 : 4);
    // A reload is a second GetKaiinMaster call; No keeps the single load.
    QCOMPARE(env().service.calls(krb::requests::GetKaiinMaster), yes ? 2 : 1);
    // Neither answer writes to the table: it keeps its three members.
    QCOMPARE(m_master->stored().RecordCount(), 3);
}

void TestMemberMasterScreen::registeredWithTheMainWindow()
{
    // The registry lists GTN1100 as a screen and both dialogs, GTN1110 and GTN1111, as long-lived.
    krb::ScreenRegistry registry;
    krb::registerMasterScreens(registry);
    QVERIFY(registry.hasScreen(QStringLiteral("GTN1100")));
    QVERIFY(registry.longLivedDialogIds().contains(QStringLiteral("GTN1110")));
    QVERIFY(registry.longLivedDialogIds().contains(QStringLiteral("GTN1111")));
}

QTEST_MAIN(TestMemberMasterScreen)
#include "tst_member_master_screen.moc"
