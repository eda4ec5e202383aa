/*
 * Drives the data-bound shell widgets against a small in-memory ClientTable with QtTest. It covers
 * DbEdit editing, byte limits, refused values, number formats and input modes, DbLookupCombo list
 * and key binding, and WorkRowDelegate row styling. init builds a fresh two-row table and a window
 * holding one spare line edit before every test. cleanup destroys the window before the table.
 * Each test adds the edits it needs through addEdit and, where focus or keys matter, makes the
 * window active through showActive, while m_messages records any message a DbEdit shows so it can
 * be expected and checked.
 */
#include "data/client_table.h"
#include "data/schema.h"
#include "screen_test.h"
#include "scripted_messages.h"
#include "shell/client_table_model.h"
#include "shell/db_edit.h"
#include "shell/db_lookup_combo.h"
#include "shell/work_row_delegate.h"
#include "test_support.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace schema = krb::schema;
using krb::ClientTable;
using krb::DbEdit;
using krb::FieldDef;
using krb::test::ScriptedMessages;
using krb::test::typeText;
using Kind = ScriptedMessages::Kind;

namespace {

// Field names shared by fields() and the tests; kCount has no schema constant and is named here.
const QString kName = schema::kaiin::KaiinRyakusyo;
const QString kAmount = schema::keisan::Kingaku;
const QString kRate = schema::zeiritsu::Zeiritsu;
const QString kCount = QStringLiteral("件数");

// A member-like table: a 10-byte name, an amount, a rate between 0 and 100, a count.
krb::FieldDefs fields()
{
    // The 10-byte limit on kName is what byteLimit reads back through maxBytes, and the 0 to 100
    // range on the rate is what refusedValue trips with 150 and -0.5.
    return {FieldDef::text(kName, 10), FieldDef::currency(kAmount),
            FieldDef::floating(kRate).withRange(0, 100), FieldDef::integer(kCount)};
}

// Derived so the test can ask the delegate how it would paint a cell.
class ProbeDelegate : public krb::WorkRowDelegate
{
public:
    using WorkRowDelegate::WorkRowDelegate;
    using WorkRowDelegate::initStyleOption;
};

}  // namespace

// Each private slot is a QtTest case; a slot ending in _data supplies the rows for the slot of the
// same name, which reads them with QFETCH.
class TestDbControls : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void showsAndWritesBack();
    void followsCurrentRow();
    void byteLimit_data();
    void byteLimit();
    void inputMethodCommitIsCut();
    void refusedValue_data();
    void refusedValue();
    void numberFormats_data();
    void numberFormats();
    void lateFocusKeepsSelection_data();
    void lateFocusKeepsSelection();
    void inputModes();
    void lookupComboMovesTheList();
    void lookupComboWritesKey();
    void workRowDelegate_data();
    void workRowDelegate();

private:
    DbEdit* addEdit(const QString& field);
    void showActive();

    // Passed to every DbEdit; tests call expect before the action that should show a message and
    // verifyDone or verifyMessages after it.
    ScriptedMessages m_messages;
    // Recreated in init, so each test starts on row 1 in Browse state with the same two rows.
    std::unique_ptr<ClientTable> m_table;
    // Parent of every edit added by addEdit, so resetting it deletes them.
    std::unique_ptr<QWidget> m_window;
    // Placed first in the layout, so Tab from it reaches the first added edit and Backtab from
    // that edit comes back to it.
    QLineEdit* m_other = nullptr;  // somewhere for the focus to go
};

void TestDbControls::init()
{
    // Cleared first so expectations or shown messages from the previous test do not carry over.
    m_messages.reset();
    m_table = std::make_unique<ClientTable>(QStringLiteral("t"), fields());
    // Row 1 is 山田 with amount 1234567, rate 8 and count 3; row 2 is 鈴木 with zero amount and count
    // and rate 10. Later checks rely on these values, such as 1,234,567 in numberFormats and 8.0
    // in refusedValue.
    krb::test::fillTable(*m_table, {{QStringLiteral("山田"), QStringLiteral("1234567"),
                                     QStringLiteral("8"), QStringLiteral("3")},
                                    {QStringLiteral("鈴木"), QStringLiteral("0"),
                                     QStringLiteral("10"), QStringLiteral("0")}});
    // Leaves the cursor on row 1, which edits bound afterwards display.
    m_table->First();
    m_window = std::make_unique<QWidget>();
    // The layout attaches itself to the window; init and addEdit reach it through
    // window->layout().
    new QVBoxLayout(m_window.get());
    m_other = new QLineEdit(m_window.get());
    m_other->setObjectName(QStringLiteral("other"));
    m_window->layout()->addWidget(m_other);
}

void TestDbControls::cleanup()
{
    // Window first, so the DbEdits bound to the table through setDataField are destroyed while the
    // table still exists.
    m_window.reset();
    m_table.reset();
}

DbEdit* TestDbControls::addEdit(const QString& field)
{
    // Parented to the window, so cleanup deletes it along with the window.
    auto* edit = new DbEdit(m_messages, m_window.get());
    edit->setObjectName(field);
    // Binding shows the current row's value at once; followsCurrentRow checks the text without
    // ever showing the window.
    edit->setDataField(m_table.get(), field);
    m_window->layout()->addWidget(edit);
    return edit;
}

void TestDbControls::showActive()
{
    // On failure QVERIFY returns only from this helper, not from the calling test.
    QVERIFY(krb::test::openScreen(m_window.get()));
}

void TestDbControls::showsAndWritesBack()
{
    DbEdit* name = addEdit(kName);
    showActive();
    QCOMPARE(name->text(), QStringLiteral("山田"));

    name->setFocus();
    name->selectAll();
    typeText(name, QStringLiteral("田中"));
    // Nothing is written while the field is being typed in.
    QCOMPARE(m_table->TableState(), ClientTable::State::Browse);
    // Tab moves the focus away, and leaving the field is what puts the table into Edit and writes
    // the typed text.
    QTest::keyClick(name, Qt::Key_Tab);

    QVERIFY(QApplication::focusWidget() != name);
    QCOMPARE(m_table->TableState(), ClientTable::State::Edit);
    QCOMPARE(m_table->FieldByName(kName).AsString(), QStringLiteral("田中"));
    // Post stores the edit, so the column read back shows the change on row 1 only.
    m_table->Post();
    QCOMPARE(krb::test::columnValues(*m_table, kName),
             (QStringList{QStringLiteral("田中"), QStringLiteral("鈴木")}));
    // No message was expected here and none may have been shown.
    QVERIFY(m_messages.verifyDone());
}

void TestDbControls::followsCurrentRow()
{
    DbEdit* name = addEdit(kName);
    DbEdit* count = addEdit(kCount);
    QCOMPARE(name->text(), QStringLiteral("山田"));
    QCOMPARE(count->text(), QStringLiteral("3"));

    // Moving the cursor refreshes both bound edits.
    m_table->Next();
    QCOMPARE(name->text(), QStringLiteral("鈴木"));
    QCOMPARE(count->text(), QStringLiteral("0"));

    // Writes by code show at once, in the edit buffer as after a post or a cancel.
    m_table->Edit();
    m_table->FieldByName(kName).SetAsString(QStringLiteral("佐藤"));
    QCOMPARE(name->text(), QStringLiteral("佐藤"));
    // Cancel brings back the stored 鈴木.
    m_table->Cancel();
    QCOMPARE(name->text(), QStringLiteral("鈴木"));

    // An appended row starts with an empty name.
    m_table->Append();
    QCOMPARE(name->text(), QString());
    m_table->Cancel();
    // With the appended row dropped by Cancel, emptying the table leaves no current row and both
    // edits go blank.
    m_table->EmptyDataSet();
    QCOMPARE(name->text(), QString());
    QCOMPARE(count->text(), QString());
}

void TestDbControls::byteLimit_data()
{
    // typed is sent key by key; kept is what the edit holds and commits under the 10-byte limit of
    // kName.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");

    // Five full-width kana fill the 10 bytes at two bytes each, so the sixth is refused.
    QTest::newRow("full-width") << QStringLiteral("あいうえおか") << QStringLiteral("あいうえお");
    // Half-width katakana count one byte each: ten fit and the eleventh is refused.
    QTest::newRow("half-width katakana")
        << QStringLiteral("ｱｲｳｴｵｶｷｸｹｺｻ") << QStringLiteral("ｱｲｳｴｵｶｷｸｹｺ");
    // A two-byte character that would straddle the limit is refused whole.
    QTest::newRow("mixed") << QStringLiteral("abcあいうえ") << QStringLiteral("abcあいう");
    // After え is refused, d still fits for exactly 10 bytes, so typing goes on after a refusal.
    QTest::newRow("room left after") << QStringLiteral("abcあいうえd")
                                     << QStringLiteral("abcあいうd");
    QTest::newRow("within") << QStringLiteral("山田") << QStringLiteral("山田");
}

void TestDbControls::byteLimit()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);

    DbEdit* name = addEdit(kName);
    // The limit comes from FieldDef::text(kName, 10), not from a setter on the edit.
    QCOMPARE(name->maxBytes(), 10);
    showActive();
    name->setFocus();
    name->clear();
    typeText(name, typed);
    QCOMPARE(name->text(), kept);
    // commit writes the kept text to the field without the focus leaving, and must succeed here.
    QVERIFY(name->commit());
    QCOMPARE(m_table->FieldByName(kName).AsString(), kept);
}

void TestDbControls::inputMethodCommitIsCut()
{
    DbEdit* name = addEdit(kName);
    showActive();
    name->setFocus();
    name->clear();
    // An input method commit arrives as one event rather than key presses, so the limit has to cut
    // the string: 山田太郎花 is five two-byte characters, 10 bytes, and 子 is dropped.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("山田太郎花子"));
    QApplication::sendEvent(name, &commit);
    QCOMPARE(name->text(), QStringLiteral("山田太郎花"));
}

void TestDbControls::refusedValue_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");

    // Both range rows break the 0 to 100 range set in fields(); the third does not parse as a
    // floating number and gets a different message.
    QTest::newRow("above range")
        << QStringLiteral("150")
        << QStringLiteral("150 は項目 '消費税率' に適した値ではありません。0 から 100 の範囲が許されます");
    QTest::newRow("below range")
        << QStringLiteral("-0.5")
        << QStringLiteral("-0.5 は項目 '消費税率' に適した値ではありません。0 から 100 の範囲が許されます");
    QTest::newRow("not a number")
        << QStringLiteral("8%") << QStringLiteral("'8%' は正しい浮動小数点数値ではありません");
}

void TestDbControls::refusedValue()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);

    DbEdit* rate = addEdit(kRate);
    showActive();
    rate->setFocus();
    // Selecting all makes the typed text replace the shown 8.
    rate->selectAll();
    QTest::keyClicks(rate, typed);
    // Registered before the Tab, which is the key that makes the edit show it.
    m_messages.expect(Kind::Error, message);

    QTest::keyClick(rate, Qt::Key_Tab);

    krb::test::verifyMessages(m_messages);
    QCOMPARE(m_messages.shown().value(0).text, message);
    // After the refusal the focus stays in the edit, the refused text stays and is selected, and
    // the field keeps its stored 8.
    QCOMPARE(QApplication::focusWidget(), rate);
    QCOMPARE(rate->text(), typed);
    QCOMPARE(rate->selectedText(), typed);
    QCOMPARE(m_table->FieldByName(kRate).AsFloat(), 8.0);

    // A good value then goes through and the focus can leave.
    rate->selectAll();
    QTest::keyClicks(rate, QStringLiteral("10"));
    QTest::keyClick(rate, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != rate);
    QCOMPARE(m_table->FieldByName(kRate).AsFloat(), 10.0);
    // Only the one refusal was shown; the accepted value raised no message.
    QCOMPARE(m_messages.shown().size(), 1);
}

void TestDbControls::numberFormats_data()
{
    // Each row gives the formats, the 1-based row to show, the text while unfocused and while
    // focused, what is typed, and the text after the focus leaves.
    QTest::addColumn<QString>("displayFormat");
    QTest::addColumn<QString>("editFormat");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shownAfter");

    // #,##0 groups thousands for display; with # the edit text carries no separators, as 1234567
    // in the rows below.
    const QString thousands = QStringLiteral("#,##0");
    const QString plain = QStringLiteral("#");
    QTest::newRow("amount") << thousands << plain << 1 << "1,234,567" << "1234567" << "2500"
                            << "2,500";
    // With the # edit format a zero amount edits as an empty string, while #,##0 still displays 0.
    QTest::newRow("zero") << thousands << plain << 2 << "0" << "" << "1000000" << "1,000,000";
    // Without formats the stored text shows unchanged both ways, and a fraction such as 12.5 is
    // kept.
    QTest::newRow("no formats") << QString() << QString() << 1 << "1234567" << "1234567"
                                << "12.5" << "12.5";
    // Separators typed by the user are accepted: 3,000 is stored as 3000 and displayed as 3,000.
    QTest::newRow("typed with separators")
        << thousands << plain << 1 << "1,234,567" << "1234567" << "3,000" << "3,000";
}

void TestDbControls::numberFormats()
{
    QFETCH(QString, displayFormat);
    QFETCH(QString, editFormat);
    QFETCH(int, row);
    QFETCH(QString, shown);
    QFETCH(QString, edited);
    QFETCH(QString, typed);
    QFETCH(QString, shownAfter);

    DbEdit* amount = addEdit(kAmount);
    amount->setDisplayFormat(displayFormat);
    amount->setEditFormat(editFormat);
    // SetRecNo counts from 1; row 2 is 鈴木 with amount 0.
    m_table->SetRecNo(row);
    showActive();
    // Focus starts on m_other, so the edit first shows its display format.
    m_other->setFocus();
    QCOMPARE(amount->text(), shown);
    // Every row, with or without formats, expects the amount right aligned.
    QVERIFY(amount->alignment() & Qt::AlignRight);

    // Tab from m_other gives the edit its focus, so the switch to the edit format on focus-in is
    // what is checked next.
    QTest::keyClick(m_other, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), amount);
    QCOMPARE(amount->text(), edited);

    amount->selectAll();
    QTest::keyClicks(amount, typed);
    // Backtab leaves the edit, which writes the value and switches back to the display format.
    QTest::keyClick(amount, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), m_other);
    QCOMPARE(amount->text(), shownAfter);
    // The stored value is the shown text without separators, so 2,500 becomes 2500.
    const QString expectedValue = QString(shownAfter).remove(QLatin1Char(','));
    QCOMPARE(m_table->FieldByName(kAmount).AsString(), expectedValue);
}

void TestDbControls::lateFocusKeepsSelection_data()
{
    QTest::addColumn<QString>("editFormat");
    QTest::addColumn<QString>("edited");

    // With # the focus-in reformats 1,234,567 to 1234567; with #,##0 the text stays the same, so
    // both paths are covered.
    QTest::newRow("shown anew for editing") << "#" << "1234567";
    QTest::newRow("shown alike") << "#,##0" << "1,234,567";
}

// The focus set while the window is inactive arrives when it is active again, after the
// text was selected: the text stays selected, so typing replaces it.
void TestDbControls::lateFocusKeepsSelection()
{
    QFETCH(QString, editFormat);
    QFETCH(QString, edited);

    DbEdit* amount = addEdit(kAmount);
    amount->setDisplayFormat(QStringLiteral("#,##0"));
    amount->setEditFormat(editFormat);
    showActive();
    m_other->setFocus();
    // Another window takes the activation, so the edit's setFocus cannot take effect yet.
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));

    // The reason is given as a Tab would give it, and selectAll runs before the focus-in arrives.
    amount->setFocus(Qt::TabFocusReason);
    amount->selectAll();
    // The focus is only pending while the window is inactive.
    QVERIFY(!amount->hasFocus());
    // Reactivating delivers the pending focus-in, and its reformat must not drop the selection
    // made earlier.
    showActive();
    QVERIFY(amount->hasFocus());
    QCOMPARE(amount->text(), edited);
    QCOMPARE(amount->selectedText(), edited);

    // Because the whole text was selected, typing 3 replaces it, and leaving stores just 3.
    QTest::keyClicks(amount, QStringLiteral("3"));
    QTest::keyClick(amount, Qt::Key_Backtab);
    QCOMPARE(m_table->FieldByName(kAmount).AsString(), QStringLiteral("3"));
}

void TestDbControls::inputModes()
{
    DbEdit* name = addEdit(kName);
    DbEdit* amount = addEdit(kAmount);
    // The default mode follows the field type: text gets Japanese with the input method on,
    // currency gets Latin with it off and a Latin hint.
    QCOMPARE(name->inputMode(), DbEdit::InputMode::Japanese);
    QVERIFY(name->testAttribute(Qt::WA_InputMethodEnabled));
    QCOMPARE(amount->inputMode(), DbEdit::InputMode::Latin);
    QVERIFY(!amount->testAttribute(Qt::WA_InputMethodEnabled));
    QVERIFY(amount->inputMethodHints() & Qt::ImhPreferLatin);

    // A code field is text but wants Latin input; it stays so when it becomes writable.
    name->setInputMode(DbEdit::InputMode::Latin);
    QVERIFY(!name->testAttribute(Qt::WA_InputMethodEnabled));
    // Toggling read-only must not turn the input method back on for a Latin-mode edit.
    name->setReadOnly(true);
    name->setReadOnly(false);
    QVERIFY(!name->testAttribute(Qt::WA_InputMethodEnabled));
    name->setInputMode(DbEdit::InputMode::Japanese);
    QVERIFY(name->testAttribute(Qt::WA_InputMethodEnabled));
    // Back in Japanese mode the Latin hint is gone and no hints remain.
    QCOMPARE(name->inputMethodHints(), Qt::ImhNone);
}

void TestDbControls::lookupComboMovesTheList()
{
    krb::DbLookupCombo combo;
    // With only a list field, the items are the names of the table rows and the current index
    // follows the table cursor.
    combo.setListSource(m_table.get(), kName);
    QCOMPARE(combo.count(), 2);
    QCOMPARE(combo.itemText(1), QStringLiteral("鈴木"));
    // Index 0 matches the table's current row 1; the item index is RecNo minus 1.
    QCOMPARE(combo.currentIndex(), 0);

    QSignalSpy chosen(&combo, &krb::DbLookupCombo::chosen);
    // Down picks the next item, emits chosen once and moves the list table to row 2.
    QTest::keyClick(&combo, Qt::Key_Down);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(m_table->RecNo(), 2);

    // Moving the table back moves the combo's index with it.
    m_table->First();
    QCOMPARE(combo.currentIndex(), 0);
    // New list rows show as items; filling the list leaves its cursor alone.
    m_table->Last();
    m_table->Append();
    m_table->FieldByName(kName).SetAsString(QStringLiteral("佐藤"));
    m_table->Post();
    QCOMPARE(combo.count(), 3);
    // The index still maps to RecNo minus 1 after the row was added.
    QCOMPARE(combo.currentIndex(), m_table->RecNo() - 1);
}

void TestDbControls::lookupComboWritesKey()
{
    // staff supplies the list, names shown and codes as keys; search holds the bound key field.
    ClientTable staff(QStringLiteral("staff"), {FieldDef::text(schema::tanto::TantoCD, 4),
                                                FieldDef::text(schema::tanto::TantoNM, 50)});
    krb::test::fillTable(staff, {{QStringLiteral("0001"), QStringLiteral("山田太郎")},
                                 {QStringLiteral("0002"), QStringLiteral("鈴木花子")}});
    ClientTable search(QStringLiteral("search"), {FieldDef::text(schema::tanto::TantoCD, 4)});
    krb::test::fillTable(search, {{QStringLiteral("0002")}});

    krb::DbLookupCombo combo;
    combo.setListSource(&staff, schema::tanto::TantoNM, schema::tanto::TantoCD);
    // With a data field, the shown item is the one whose key equals the bound value: 0002 selects
    // 鈴木花子.
    combo.setDataField(&search, schema::tanto::TantoCD);
    QCOMPARE(combo.keys(), (QStringList{QStringLiteral("0001"), QStringLiteral("0002")}));
    QCOMPARE(combo.currentText(), QStringLiteral("鈴木花子"));

    // Choosing an item writes its key into the bound field, putting search into Edit, and moves
    // the list table onto that row.
    QTest::keyClick(&combo, Qt::Key_Up);
    QCOMPARE(search.TableState(), ClientTable::State::Edit);
    QCOMPARE(search.FieldByName(schema::tanto::TantoCD).AsString(), QStringLiteral("0001"));
    QCOMPARE(staff.RecNo(), 1);
    search.Post();

    // A key that is not in the list shows no item.
    search.Edit();
    // The combo follows a write to the bound field before any Post.
    search.FieldByName(schema::tanto::TantoCD).SetAsString(QStringLiteral("0009"));
    QCOMPARE(combo.currentIndex(), -1);
}

void TestDbControls::workRowDelegate_data()
{
    // Each row sets the three flag fields of the probed row and whether it is selected, then gives
    // the expected strike-out, bold and custom background; red text is expected exactly when
    // struck.
    QTest::addColumn<QString>("deleteKb");
    QTest::addColumn<QString>("insertKb");
    QTest::addColumn<QString>("updateKb");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("struck");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("background");

    QTest::newRow("plain") << "" << "" << "" << false << false << false << true;
    // A deleted row is struck out in red.
    QTest::newRow("deleted") << "1" << "" << "" << false << true << false << true;
    // Inserted and updated rows are bold.
    QTest::newRow("inserted") << "" << "1" << "" << false << false << true << true;
    QTest::newRow("updated") << "" << "" << "1" << false << false << true << true;
    QTest::newRow("updated and deleted") << "1" << "" << "1" << false << true << true << true;
    // Only the value 1 counts as set; 0 and 2 leave the row plain.
    QTest::newRow("flag other than 1") << "0" << "" << "2" << false << false << false << true;
    // A selected row gets no custom background, so the highlight shows, yet it keeps its deleted
    // styling.
    QTest::newRow("selected keeps highlight") << "1" << "" << "" << true << true << false
                                              << false;
}

void TestDbControls::workRowDelegate()
{
    QFETCH(QString, deleteKb);
    QFETCH(QString, insertKb);
    QFETCH(QString, updateKb);
    QFETCH(bool, selected);
    QFETCH(bool, struck);
    QFETCH(bool, bold);
    QFETCH(bool, background);

    // The flag fields come from schema::work; only TantoNM is shown as a column.
    ClientTable list(QStringLiteral("list"), {FieldDef::text(schema::tanto::TantoNM, 50),
                                              FieldDef::integer(schema::work::GyoNo),
                                              FieldDef::text(schema::work::DeleteKB, 1),
                                              FieldDef::text(schema::work::InsertKB, 1),
                                              FieldDef::text(schema::work::UpdateKB, 1)});
    // Row 1 is a plain first row; row 2, probed below, carries the flags from the data row.
    krb::test::fillTable(list, {{QStringLiteral("先頭"), QStringLiteral("1")},
                                {QStringLiteral("山田"), QStringLiteral("2"), deleteKb, insertKb,
                                 updateKb}});
    list.First();
    // The model exposes the single TantoNM column under the heading 名.
    krb::ClientTableModel model({{schema::tanto::TantoNM, QStringLiteral("名")}});
    model.setTable(&list);
    ProbeDelegate delegate;

    QStyleOptionViewItem option;
    // State_Enabled is set in every case, State_Selected only for the selected row.
    option.state = selected ? QStyle::State_Selected | QStyle::State_Enabled
                            : QStyle::State_Enabled;
    // Model row 1 is table row 2, as model rows count from 0.
    delegate.initStyleOption(&option, model.index(1, 0));

    QCOMPARE(option.text, QStringLiteral("山田"));
    QCOMPARE(option.font.strikeOut(), struck);
    QCOMPARE(option.font.bold(), bold);
    QCOMPARE(option.palette.color(QPalette::Text) == QColor(255, 0, 0), struck);
    QCOMPARE(option.backgroundBrush.color() == QColor(255, 251, 240), background);
    // Painting reads the row itself: the table's cursor stays where it was.
    QCOMPARE(list.RecNo(), 1);
}

// QTEST_MAIN creates the QApplication the widgets need and runs each private slot.
QTEST_MAIN(TestDbControls)
#include "tst_db_controls.moc"
