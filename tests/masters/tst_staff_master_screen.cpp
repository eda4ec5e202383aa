/*
 * Tests the staff master maintenance screen TfrmGTN1200 through a MasterScreenDriver bound to
 * cdsMainTanto, with init storing three staff rows, 0001 to 0003. The cases cover the opening
 * layout, code numbering including a code that outgrows four characters, and filling the
 * abbreviation from the name. They also cover row marks through commit and reload, the blank and
 * duplicate checks, and how each commit result is handled. Every case sets up stored rows or
 * forced service results first and then calls open, which assigns m_screen. Assertions go through
 * the driver by column name or by editor object name.
 */
#include "data/schema.h"
#include "master_screen_driver.h"
#include "masters/staff_master_screen.h"
#include "shell/db_edit.h"

#include <QPushButton>
#include <QTest>

#include <memory>

namespace schema = krb::schema;
using krb::FieldColour;
using krb::TfrmGTN1200;
using krb::test::focused;
using krb::test::press;
using Driver = krb::test::MasterScreenDriver;
using CommitEnd = Driver::CommitEnd;

namespace {

// Column names for code, name and abbreviation, used to read list, stored and edit-area values.
const QString kCode = schema::tanto::TantoCD;
const QString kName = schema::tanto::TantoNM;
const QString kAbbr = schema::tanto::TantoRyakusyo;
// Object names of the three edits, as the driver's colour, enter, keyRow, redFields and
// focusedName take them; the code and name edits use these names as they stand.
const QString kCodeEdit = QStringLiteral("dedSyubetsuCD");
const QString kNameEdit = QStringLiteral("dedSyubetsuNM");
const QString kAbbrEdit = QStringLiteral("dedTantoRyaksyo");

// Builds one stored row in code, name, abbreviation order through masterRow.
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
    // The driver creates and shows the screen; m_screen is reassigned on every call.
    void open() { m_screen = m_master->open<TfrmGTN1200>(); }
    // Keys name and abbreviation into the edit area and presses "明細ｾｯﾄ" by Enter.
    void keyRow(const QString& name, const QString& abbr)
    {
        m_master->keyRow({{kNameEdit, name}, {kAbbrEdit, abbr}});
    }
    krb::test::ScreenTestEnv& env() { return m_master->env; }

    std::unique_ptr<Driver> m_master;
    TfrmGTN1200* m_screen = nullptr;
};

void TestStaffMasterScreen::init()
{
    // Every case starts from these three rows, so the next code is 0004 and the list holds 3 rows
    // unless a case replaces them.
    m_master = std::make_unique<Driver>(&krb::MainTables::cdsMainTanto,
                                        QStringLiteral("更新します、宜しいですか？"));
    m_master->store(
        {staff(QStringLiteral("0001"), QStringLiteral("山田太郎"), QStringLiteral("山田")),
         staff(QStringLiteral("0002"), QStringLiteral("鈴木花子"), QStringLiteral("鈴木")),
         staff(QStringLiteral("0003"), QStringLiteral("佐藤一郎"), QStringLiteral("佐藤"))});
}

void TestStaffMasterScreen::cleanup()
{
    m_master.reset();
    m_screen = nullptr;
}

void TestStaffMasterScreen::opensWithListAndNumberedCode()
{
    open();
    QCOMPARE(m_screen->windowTitle(), QStringLiteral("担当者マスタメンテナンス"));
    QCOMPARE(m_master->identification(), QStringLiteral("PID：GTN1200担当者マスタメンテナンス"));
    QCOMPARE(m_master->listValues(kName),
             (QStringList{QStringLiteral("山田太郎"), QStringLiteral("鈴木花子"),
                          QStringLiteral("佐藤一郎")}));
    // Column titles keep their full-width padding and are compared exactly.
    QCOMPARE(m_master->columnTitles().value(1), QStringLiteral("担　　　当　　　者        名"));
    // The last stored code is 0003, so numbering offers 0004.
    QCOMPARE(m_screen->dedSyubetsuCD()->text(), QStringLiteral("0004"));
    QCOMPARE(m_master->colour(kCodeEdit), FieldColour::Key);
    QCOMPARE(focused(), m_screen->dedSyubetsuNM());
    // Limits are in bytes: 30 for the name and 10 for the abbreviation.
    QCOMPARE(m_screen->dedSyubetsuNM()->maxBytes(), 30);
    QCOMPARE(m_screen->dedTantoRyaksyo()->maxBytes(), 10);
    // The code edit takes no input method, while the name edit does.
    QVERIFY(!m_screen->dedSyubetsuCD()->testAttribute(Qt::WA_InputMethodEnabled));
    QVERIFY(m_screen->dedSyubetsuNM()->testAttribute(Qt::WA_InputMethodEnabled));
    m_master->verifyMessages();
}

void TestStaffMasterScreen::numbering_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("next");
    QTest::addColumn<bool>("refused");

    // With no rows numbering starts at 0001.
    QTest::newRow("no staff") << QStringList() << "0001" << false;
    // Numbering follows the last code, 0041, giving 0042.
    QTest::newRow("after 0041") << QStringList{"0007", "0041"} << "0042" << false;
    // A letter prefix is kept and only the digits step: A012 gives A013.
    QTest::newRow("prefix kept") << QStringList{"A012"} << "A013" << false;
    // 9999 steps to the five-character 10000, which the four-character check rejects on set.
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
    // replaceStored drops init's three rows, which is why "no staff" starts at 0001.
    m_master->replaceStored(rows);
    open();
    QCOMPARE(m_screen->dedSyubetsuCD()->text(), next);

    QStringList shown;
    // The error dialog is queued only when the row should be refused.
    if (refused) env().expectErrorDialog(&shown);
    keyRow(QStringLiteral("高橋次郎"), QStringLiteral("高橋"));
    m_master->verifyMessages();
    if (refused) {
        QCOMPARE(shown,
                 QStringList{QStringLiteral("E00001|担当者コードを４文字で入力してください。")});
        // On refusal the code edit turns Error and no row is added to the list.
        QCOMPARE(m_master->colour(kCodeEdit), FieldColour::Error);
        QCOMPARE(m_master->listCount(), codes.size());
    } else {
        // An accepted row is appended at the end of the list with the offered code.
        QCOMPARE(m_master->listValues(kCode).last(), next);
    }
}

void TestStaffMasterScreen::enterInName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("abbrBefore");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<QString>("abbrAfter");

    // Staff names are kept as typed, full-width space and all.
    QTest::newRow("empty abbreviation") << "高橋　次郎"
                                        << ""
                                        << "高橋　次郎"
                                        << "高橋　次郎";
    // Six characters exceed 10 bytes, so the copy is cut to five.
    QTest::newRow("cut to 10 bytes") << "長谷川まりこ"
                                     << ""
                                     << "長谷川まりこ"
                                     << "長谷川まり";
    // Two spaces count as blank, so the name replaces them.
    QTest::newRow("blank abbreviation") << " 高橋"
                                        << "  "
                                        << " 高橋"
                                        << " 高橋";
    QTest::newRow("abbreviation kept") << "高橋次郎"
                                       << "タカ"
                                       << "高橋次郎"
                                       << "タカ";
}

void TestStaffMasterScreen::enterInName()
{
    QFETCH(QString, name);
    QFETCH(QString, abbrBefore);
    QFETCH(QString, storedName);
    QFETCH(QString, abbrAfter);

    open();
    // Refocuses the current field before keying so the Tab below starts from the name edit.
    focused()->setFocus();
    QTest::keyClick(focused(), Qt::Key_Tab);
    QCOMPARE(focused(), m_screen->dedTantoRyaksyo());
    krb::test::typeText(m_screen->dedTantoRyaksyo(), abbrBefore);
    QTest::keyClick(focused(), Qt::Key_Backtab);
    // Entering the name leaves it, and focus moves to the abbreviation, where the copy rule
    // applies.
    m_master->enter(kNameEdit, name);

    QCOMPARE(focused(), m_screen->dedTantoRyaksyo());
    QCOMPARE(m_master->editValue(kName), storedName);
    QCOMPARE(m_screen->dedTantoRyaksyo()->text(), abbrAfter);
    // Return in the abbreviation stores it into the edit row and moves focus to btnMesaiSet.
    press(Qt::Key_Return);
    QCOMPARE(m_master->editValue(kAbbr), abbrAfter);
    QCOMPARE(focused(), m_master->button(QStringLiteral("btnMesaiSet")));
    m_master->verifyMessages();
}

void TestStaffMasterScreen::addChangeDeleteCommitReload()
{
    open();
    // The new row takes 0004 and marks I; numbering moves on to 0005.
    keyRow(QStringLiteral("高橋次郎"), QStringLiteral("高橋"));
    QCOMPARE(m_screen->dedSyubetsuCD()->text(), QStringLiteral("0005"));

    // takeRow is 1-based: row 1 is 0001, and loading it fixes the code edit so the key cannot
    // change.
    m_master->takeRow(1);
    QCOMPARE(m_master->colour(kCodeEdit), FieldColour::Fixed);
    m_master->enter(kNameEdit, QStringLiteral("山田太一"));
    // Two Enters carry the changed name through the abbreviation and set the row, which then marks
    // U.
    Driver::pressEnter(2);

    // Row 3 is 0003, marked D rather than removed; stored rows stay at 3 until commit.
    m_master->takeRow(3);
    m_master->deleteRow();

    QCOMPARE(m_master->rowMarks(), (QStringList{"U", "", "D", "I"}));
    QCOMPARE(m_master->stored().RecordCount(), 3);

    m_master->commit(CommitEnd::Updated);

    // After commit 0003 is gone and 0004 is inserted, with USER01 recorded as the registering
    // staff on the new row.
    QCOMPARE(m_master->storedValues(kCode), (QStringList{"0001", "0002", "0004"}));
    QCOMPARE(m_master->storedValues(kName),
             (QStringList{QStringLiteral("山田太一"), QStringLiteral("鈴木花子"),
                          QStringLiteral("高橋次郎")}));
    QCOMPARE(m_master->storedValues(schema::audit::TorokuTantoCD).last(), QStringLiteral("USER01"));
    // Reloaded: the list is the table as applied, unmarked, and numbering goes on.
    QCOMPARE(m_master->listValues(kName), m_master->storedValues(kName));
    QCOMPARE(m_master->rowMarks(), QStringList(3, QString()));
    // The last stored code is now 0004, so numbering stays at 0005.
    QCOMPARE(m_screen->dedSyubetsuCD()->text(), QStringLiteral("0005"));
    QCOMPARE(focused(), m_screen->dedSyubetsuNM());
}

void TestStaffMasterScreen::checks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("abbr");
    // 1-based list row marked for deletion before keying.
    QTest::addColumn<int>("markDeleted");  // list row marked for deletion first; 0 none
    QTest::addColumn<QStringList>("errors");
    // redFields is compared as sorted, so the expected names must be in sorted order.
    QTest::addColumn<QStringList>("red");  // sorted
    QTest::addColumn<QString>("focusAfter");

    const QString nameField = kNameEdit;
    const QString abbrField = kAbbrEdit;
    // A single space counts as a blank name: E00002, name edit red and focused.
    QTest::newRow("name blank") << " "
                                << "高橋" << 0
                                << QStringList{QStringLiteral(
                                       "E00002|担当者名は必ず入力してください。")}
                                << QStringList{nameField} << nameField;
    QTest::newRow("only the abbreviation missing")
        << "高橋次郎"
        << " " << 0 << QStringList{QStringLiteral("E00003|担当者名略称は必ず入力してください。")}
        << QStringList{abbrField} << abbrField;
    // Padding spaces do not hide a duplicate: the trailing-space name and leading-space
    // abbreviation both match row 0002.
    QTest::newRow("name and abbreviation of one row")
        << "鈴木花子 "
        << " 鈴木" << 0
        << QStringList{QStringLiteral("E00001|担当者名が重複しています。"),
                       QStringLiteral("E00002|担当者名略称が重複しています。")}
        << QStringList{nameField, abbrField} << nameField;
    // The walk stops at the first conflicting row.
    QTest::newRow("two rows conflict, first reported")
        << "鈴木花子"
        << "佐藤" << 0 << QStringList{QStringLiteral("E00001|担当者名が重複しています。")}
        << QStringList{nameField} << nameField;
    // The abbreviation still clashes with row 3 although it is marked deleted; the abbreviation
    // turns red while focus goes to the name.
    QTest::newRow("row marked for deletion still counts")
        << "高橋次郎"
        << "佐藤" << 3 << QStringList{QStringLiteral("E00002|担当者名略称が重複しています。")}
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
        m_master->takeRow(markDeleted);
        m_master->deleteRow();
        QCOMPARE(m_master->listValue(markDeleted, schema::work::DeleteKB), QStringLiteral("1"));
    }
    QStringList shown;
    env().expectErrorDialog(&shown);
    keyRow(name, abbr);
    m_master->verifyMessages();
    QCOMPARE(shown, errors);
    QCOMPARE(m_master->redFields(), red);
    QCOMPARE(Driver::focusedName(), focusAfter);
    // No error case adds a row.
    QCOMPARE(m_master->listCount(), 3);
}

void TestStaffMasterScreen::commitResult_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("withErrorRows");
    QTest::addColumn<QStringList>("errors");  // rows of the error dialog
    QTest::addColumn<bool>("reloaded");

    // -999 is a lost connection with no error dialog, and the list is reloaded.
    QTest::newRow("lost connection") << -999 << false << QStringList() << true;
    // -9 with no server errors shows the generic E00003; with server errors set it shows them
    // instead, and both reload.
    QTest::newRow("refused without errors")
        << -9 << false << QStringList{QStringLiteral("E00003|更新処理に失敗しました。")} << true;
    QTest::newRow("refused with its own errors")
        << -9 << true << QStringList{QStringLiteral("E99999|サーバーの拒否")} << true;
    // Any other failure keeps the list and its edits for another try.
    QTest::newRow("other failure")
        << -5 << false << QStringList{QStringLiteral("E00003|更新処理に失敗しました。")} << false;
}

void TestStaffMasterScreen::commitResult()
{
    QFETCH(int, result);
    QFETCH(bool, withErrorRows);
    QFETCH(QStringList, errors);
    QFETCH(bool, reloaded);

    // Forces the UpdateTanto call to return the case's result code.
    env().service.force(krb::requests::UpdateTanto, result);
    if (withErrorRows)
        env().service.setError(QStringLiteral("E99999"), QStringLiteral("サーバーの拒否"));
    open();
    keyRow(QStringLiteral("高橋次郎"), QStringLiteral("高橋"));

    // Only -999 ends as ConnectionLost, and commit returns the rows of the error dialog shown.
    QCOMPARE(m_master->commit(result == -999 ? CommitEnd::ConnectionLost : CommitEnd::Refused),
             errors);
    // One GetTantoMaster call comes from opening and a second only from the reload after commit.
    QCOMPARE(env().service.calls(krb::requests::GetTantoMaster), reloaded ? 2 : 1);
    // Without a reload the uncommitted insert stays as a fourth row still flagged InsertKB "1".
    QCOMPARE(m_master->listCount(), reloaded ? 3 : 4);
    QCOMPARE(m_master->listValues(schema::work::InsertKB).last(),
             reloaded ? QString() : QStringLiteral("1"));
    // Every result leaves the screen enabled and Editing.
    QCOMPARE(m_screen->state(), krb::MasterScreen::State::Editing);
    QVERIFY(m_screen->isEnabled());
}

QTEST_MAIN(TestStaffMasterScreen)
#include "tst_staff_master_screen.moc"
