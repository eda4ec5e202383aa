/*
 * Tests DateField, which attaches to a DbEdit bound to a date column and handles the focus
 * entering and leaving it. Entering by tab or mouse shows a stored date as eight digits for
 * editing. Leaving reads the typed text: a readable date is stored as yyyy/MM/dd and accepted is
 * emitted; otherwise a message is shown through the given messages object and the focus is pulled
 * back. Options change this: Strict clears text that is no date, KeepLastDate leaves the stored
 * value alone, and EnterOnActivation counts the window's return as entering. Focus moved by
 * another window, a popup, the message box itself or a closing screen must not count as leaving.
 */
#include "data/client_table.h"
#include "data/schema.h"
#include "screen_test.h"
#include "scripted_messages.h"
#include "shell/date_field.h"
#include "shell/db_edit.h"
#include "test_support.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace schema = krb::schema;
using krb::ClientTable;
using krb::DateField;
using krb::DbEdit;
using krb::FieldDef;
using krb::test::focused;
using krb::test::openScreen;
using krb::test::typeText;
using krb::test::verifyMessages;
using Kind = krb::test::ScriptedMessages::Kind;

namespace {

// Field names from the query-conditions schema; both columns are plain text of 10, so the stored
// form is whatever the edit writes.
const QString kStart = schema::queryConditions::KaishiHizuke;
const QString kEnd = schema::queryConditions::SyuryoHizuke;
// The text of the one message a refused date brings up.
const QString kUnreadable =
    QStringLiteral("変換できない日付形式、または変換不可の日付が入力されました。");

// Moves the focus away while its box is up, as a real message box does, and notes what
// the date rule said about itself then.
class FocusTakingMessages : public krb::test::ScriptedMessages
{
public:
    void info(const QString& text, const QString& title = {}) override
    {
        ScriptedMessages::info(text, title);
        // Records whether DateField still counts a leave as under way while the box is up. It then
        // moves the focus as a real box would, so the test can check that this move is not taken
        // for leaving.
        leaveInProgress << DateField::leaveInProgress();
        if (takeTo) takeTo->setFocus(Qt::OtherFocusReason);
    }

    // A QPointer reads as null once its widget is destroyed.
    QPointer<QWidget> takeTo;
    QList<bool> leaveInProgress;
};

}  // namespace

class TestDateField : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void entering_data();
    void entering();
    void showForEditingWithoutFocus();
    void leaving_data();
    void leaving();
    void focusMovesDuringRefusal();
    void leavingForAnotherWindow_data();
    void leavingForAnotherWindow();
    void closingIsNoLeaving();
    void readable_data();
    void readable();

private:
    void open(const QString& start, const QString& end = QStringLiteral("2024/03/31"));
    QString fieldValue(const QString& field) { return m_table->FieldByName(field).AsString(); }

    FocusTakingMessages m_messages;
    std::unique_ptr<ClientTable> m_table;
    std::unique_ptr<QWidget> m_window;
    QWidget* m_panel = nullptr;
    DbEdit* m_start = nullptr;
    DbEdit* m_end = nullptr;
    QLineEdit* m_other = nullptr;
};

void TestDateField::init()
{
    // The messages object lives across test functions, so its script, focus target and record are
    // cleared each time.
    m_messages.reset();
    m_messages.takeTo = nullptr;
    m_messages.leaveInProgress.clear();
    m_table = std::make_unique<ClientTable>(
        QStringLiteral("t"), krb::FieldDefs{FieldDef::text(kStart, 10), FieldDef::text(kEnd, 10)});
}

void TestDateField::cleanup()
{
    // The window goes first, so the edits bound to the table are gone before the table is.
    m_window.reset();
    m_table.reset();
}

// Start date, end date and a plain field in tab order on a panel, the window active and
// the plain field focused.
void TestDateField::open(const QString& start, const QString& end)
{
    // One row holding the two dates.
    krb::test::fillTable(*m_table, {{start, end}});
    m_window = std::make_unique<QWidget>();
    m_panel = new QWidget(m_window.get());
    (new QVBoxLayout(m_window.get()))->addWidget(m_panel);
    auto* layout = new QVBoxLayout(m_panel);
    // Widgets are created in the order start, end, plain field, which Qt's default tab chain
    // follows, so Tab from the start field reaches the end field.
    m_start = new DbEdit(m_messages, m_panel);
    m_start->setDataField(m_table.get(), kStart);
    m_end = new DbEdit(m_messages, m_panel);
    m_end->setDataField(m_table.get(), kEnd);
    m_other = new QLineEdit(m_panel);
    for (QWidget* w : {static_cast<QWidget*>(m_start), static_cast<QWidget*>(m_end),
                       static_cast<QWidget*>(m_other)})
        layout->addWidget(w);
    // The focus changes below need the window shown, so openScreen's result is checked.
    QVERIFY(openScreen(m_window.get()));
    // Starting on the plain field makes each test's first move into a date field a real entering.
    m_other->setFocus(Qt::OtherFocusReason);
    QCOMPARE(focused(), m_other);
}

void TestDateField::entering_data()
{
    using Option = DateField::Option;
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("entered");

    const int tab = Qt::TabFocusReason;
    const int window = Qt::ActiveWindowFocusReason;
    // Entering by tab or mouse turns the stored date into eight digits for typing.
    QTest::newRow("by tab") << "2024/03/01" << 0 << tab << "20240301" << true;
    QTest::newRow("by the mouse") << "2024/03/01" << 0 << int(Qt::MouseFocusReason) << "20240301"
                                  << true;
    QTest::newRow("empty") << "" << 0 << tab << "" << true;
    // A stored value that is no date is shown as it is, unless Strict clears it.
    QTest::newRow("no date stays") << "2024/02/30" << 0 << tab << "2024/02/30" << true;
    QTest::newRow("no date dropped") << "2024/02/30" << int(Option::Strict) << tab << "" << true;
    // Returning to the window is no entering unless EnterOnActivation is set; a closed popup never
    // is.
    QTest::newRow("window back") << "2024/03/01" << 0 << window << "2024/03/01" << false;
    QTest::newRow("window back counted")
        << "2024/03/01" << int(Option::EnterOnActivation) << window << "20240301" << true;
    QTest::newRow("popup closed") << "2024/03/01" << 0 << int(Qt::PopupFocusReason)
                                  << "2024/03/01" << false;
}

void TestDateField::entering()
{
    QFETCH(QString, stored);
    QFETCH(int, options);
    QFETCH(int, reason);
    QFETCH(QString, shown);
    QFETCH(bool, entered);

    open(stored);
    auto* rule = new DateField(m_start, m_messages, DateField::Options(options));
    QSignalSpy enteredSpy(rule, &DateField::entered);
    QCOMPARE(m_start->text(), stored);

    m_start->setFocus(Qt::FocusReason(reason));

    QCOMPARE(focused(), m_start);
    QCOMPARE(m_start->text(), shown);
    QCOMPARE(enteredSpy.count(), entered ? 1 : 0);
    // Entering changes only the display; the stored value and the row's edit state stay as they
    // were.
    QCOMPARE(fieldValue(kStart), stored);
    QVERIFY(!m_table->IsEditing());
    verifyMessages(m_messages);
}

void TestDateField::showForEditingWithoutFocus()
{
    open(QStringLiteral("2024/03/01"));
    auto* rule = new DateField(m_start, m_messages);
    QSignalSpy enteredSpy(rule, &DateField::entered);
    // showForEditing gives the digit form without moving the focus or emitting entered.
    rule->showForEditing();
    QCOMPARE(m_start->text(), QStringLiteral("20240301"));
    QCOMPARE(enteredSpy.count(), 0);
    QCOMPARE(focused(), m_other);
}

void TestDateField::leaving_data()
{
    using Option = DateField::Option;
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("options");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("accepted");  // accepted() with the stored date
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("editing");  // the row left in Edit

    // Each row types over the stored 2024/03/01 and presses Tab.
    const QString may10 = QStringLiteral("2024/05/10");
    QTest::newRow("eight digits") << "20240510" << 0 << false << true << may10 << may10 << true;
    // Six digits such as 240510 read as 2024/05/10. Slashed dates with short parts are padded, so
    // 2024/5/9 becomes 2024/05/09, and surrounding blanks are dropped.
    QTest::newRow("six digits") << "240510" << 0 << false << true << may10 << may10 << true;
    QTest::newRow("short slashes") << "2024/5/9" << 0 << false << true << "2024/05/09"
                                   << "2024/05/09" << true;
    QTest::newRow("blanks around") << " 20240510 " << 0 << false << true << may10 << may10
                                   << true;
    // Leaving a date untouched is no edit of the row.
    QTest::newRow("unchanged") << "20240301" << 0 << false << true << "2024/03/01"
                               << "2024/03/01" << false;
    // Empty or blank text passes without accepted, yet the row still goes into Edit and stores
    // what was typed; Strict refuses blanks.
    QTest::newRow("emptied") << "" << 0 << false << false << "" << "" << true;
    QTest::newRow("only blanks") << "   " << 0 << false << false << "   " << "   " << true;
    QTest::newRow("only blanks, strict")
        << "   " << int(Option::Strict) << true << false << "   " << "" << true;
    // A refused entry keeps the focus in the field; without options the typed text is still
    // written to the field.
    QTest::newRow("no such day") << "20240230" << 0 << true << false << "20240230" << "20240230"
                                 << true;
    QTest::newRow("not a date") << "2024-03-05" << 0 << true << false << "2024-03-05"
                                << "2024-03-05" << true;
    // Strict clears the box after a refusal, but the typed text stays in the field.
    QTest::newRow("no such day, strict")
        << "20240230" << int(Option::Strict) << true << false << "20240230" << "" << true;
    // KeepLastDate writes nothing: the field keeps 2024/03/01 and the row is not edited, though
    // the box keeps the typed text.
    QTest::newRow("no such day, last date kept")
        << "20240230" << int(Option::KeepLastDate) << true << false << "2024/03/01"
        << "20240230" << false;
    QTest::newRow("not a date, last date kept")
        << "2024-03-05" << int(Option::KeepLastDate) << true << false << "2024/03/01"
        << "2024-03-05" << false;
    QTest::newRow("no such month") << "20241340" << 0 << true << false << "20241340"
                                   << "20241340" << true;
    // Six digits are of the 2000s up to year 79, of the 1900s from 80.
    const QString nov5 = QStringLiteral("2019/11/05");
    const int strict = int(Option::Strict);
    QTest::newRow("six digits, strict") << "191105" << strict << false << true << nov5 << nov5
                                        << true;
    QTest::newRow("six digits of the 1900s, strict")
        << "991105" << strict << false << true << "1999/11/05" << "1999/11/05" << true;
    QTest::newRow("eight digits, strict") << "20191105" << strict << false << true << nov5
                                          << nov5 << true;
    QTest::newRow("short slashes, strict") << "2019/11/5" << strict << false << true << nov5
                                           << nov5 << true;
    QTest::newRow("no such day in short form, strict")
        << "2019/2/30" << strict << true << false << "2019/2/30" << "" << true;
    QTest::newRow("no date at all, strict")
        << "1234" << strict << true << false << "1234" << "" << true;
}

void TestDateField::leaving()
{
    QFETCH(QString, typed);
    QFETCH(int, options);
    QFETCH(bool, refused);
    QFETCH(bool, accepted);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(bool, editing);

    open(QStringLiteral("2024/03/01"));
    auto* rule = new DateField(m_start, m_messages, DateField::Options(options));
    QSignalSpy enteredSpy(rule, &DateField::entered);
    QSignalSpy acceptedSpy(rule, &DateField::accepted);
    m_start->setFocus(Qt::TabFocusReason);
    m_start->selectAll();
    // Delete removes the selected digit form, so typed becomes the whole text.
    QTest::keyClick(m_start, Qt::Key_Delete);
    typeText(m_start, typed);
    // A refused row expects exactly the unreadable-date message.
    if (refused) m_messages.expect(Kind::Info, kUnreadable);

    QTest::keyClick(m_start, Qt::Key_Tab);

    verifyMessages(m_messages);
    if (refused) QCOMPARE(m_messages.shown().value(0).text, kUnreadable);
    // A refusal pulls the focus back; a readable date lets Tab move on to the end field.
    QCOMPARE(focused(), refused ? static_cast<QWidget*>(m_start) : m_end);
    QCOMPARE(m_start->text(), shown);
    QCOMPARE(fieldValue(kStart), stored);
    QCOMPARE(m_table->IsEditing(), editing);
    QCOMPARE(acceptedSpy.count(), accepted ? 1 : 0);
    // accepted carries the date as stored, in slash form.
    if (accepted) QCOMPARE(acceptedSpy.at(0).at(0).toString(), stored);
    // Taking the focus back is no entering.
    QCOMPARE(enteredSpy.count(), 1);
    // The leave has fully finished once Tab is handled, whether refused or not.
    QVERIFY(!DateField::leaveInProgress());
}

// The refused field takes the focus back through the field it was leaving for, here a
// date field holding no date itself, and the message box moves the focus too: none of
// that is leaving a field, so there is one message.
void TestDateField::focusMovesDuringRefusal()
{
    open(QStringLiteral("2024/03/01"), QStringLiteral("2024/13/01"));
    auto* start = new DateField(m_start, m_messages);
    auto* end = new DateField(m_end, m_messages);
    QSignalSpy startAccepted(start, &DateField::accepted);
    QSignalSpy endEntered(end, &DateField::entered);
    // The message box will move the focus to the plain field while it is up.
    m_messages.takeTo = m_other;
    m_start->setFocus(Qt::TabFocusReason);
    m_start->selectAll();
    typeText(m_start, QStringLiteral("abc"));
    m_messages.expect(Kind::Info, kUnreadable);

    QTest::keyClick(m_start, Qt::Key_Tab);

    verifyMessages(m_messages);
    // One box only, shown while the start field's leave was still under way.
    QCOMPARE(m_messages.leaveInProgress, QList<bool>{true});
    QCOMPARE(focused(), m_start);
    QCOMPARE(m_start->text(), QStringLiteral("abc"));
    // The end field was never entered, so its text stays as stored.
    QCOMPARE(m_end->text(), QStringLiteral("2024/13/01"));
    QCOMPARE(endEntered.count(), 0);

    // A date then goes through, and the end field is entered as usual.
    m_start->selectAll();
    // After the refusal the same field, now holding a date, leaves normally.
    typeText(m_start, QStringLiteral("20240305"));
    QTest::keyClick(m_start, Qt::Key_Tab);
    QCOMPARE(focused(), m_end);
    QCOMPARE(fieldValue(kStart), QStringLiteral("2024/03/05"));
    QCOMPARE(startAccepted.count(), 1);
    QCOMPARE(endEntered.count(), 1);
    // Still only the first message, since the second leave raised none.
    QCOMPARE(m_messages.shown().size(), 1);
}

void TestDateField::leavingForAnotherWindow_data()
{
    QTest::addColumn<int>("reason");

    QTest::newRow("another window") << int(Qt::ActiveWindowFocusReason);
    QTest::newRow("a popup") << int(Qt::PopupFocusReason);
}

void TestDateField::leavingForAnotherWindow()
{
    QFETCH(int, reason);

    open(QStringLiteral("2024/03/01"));
    auto* rule = new DateField(m_start, m_messages);
    QSignalSpy acceptedSpy(rule, &DateField::accepted);
    m_start->setFocus(Qt::TabFocusReason);
    m_start->selectAll();
    typeText(m_start, QStringLiteral("20240230"));

    // Losing the focus to another window or a popup is no leaving: the unreadable text stays
    // unchecked and unstored, and no message appears.
    m_other->setFocus(Qt::FocusReason(reason));

    QCOMPARE(focused(), m_other);
    QCOMPARE(m_start->text(), QStringLiteral("20240230"));
    QCOMPARE(fieldValue(kStart), QStringLiteral("2024/03/01"));
    QCOMPARE(acceptedSpy.count(), 0);
    verifyMessages(m_messages);
}

// Fields destroyed with an entry that is no date, as when a screen closes inside the main
// window, just go.
void TestDateField::closingIsNoLeaving()
{
    open(QStringLiteral("2024/03/01"));
    new DateField(m_start, m_messages);
    m_start->setFocus(Qt::TabFocusReason);
    m_start->selectAll();
    typeText(m_start, QStringLiteral("abc"));

    // Deleting the panel destroys both edits and their rules while the start field holds the focus
    // and text that is no date.
    delete m_panel;

    // The window stays active, no message was shown and the field keeps its old date.
    QVERIFY(m_window->isActiveWindow());
    QVERIFY(m_messages.shown().isEmpty());
    QCOMPARE(fieldValue(kStart), QStringLiteral("2024/03/01"));
}

void TestDateField::readable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("readable");

    // Empty and blank text count as readable here, though Strict refuses blanks when leaving.
    QTest::newRow("empty") << "" << true;
    QTest::newRow("blanks") << "  " << true;
    QTest::newRow("eight digits") << "20240305" << true;
    QTest::newRow("six digits") << "240305" << true;
    QTest::newRow("slashes") << "2024/3/5" << true;
    // Readable means a real calendar date, so 20240230 fails, as does the dash form.
    QTest::newRow("no such day") << "20240230" << false;
    QTest::newRow("dashes") << "2024-03-05" << false;
    QTest::newRow("letters") << "abc" << false;
}

void TestDateField::readable()
{
    QFETCH(QString, text);
    QFETCH(bool, readable);

    QCOMPARE(DateField::readable(text), readable);
}

QTEST_MAIN(TestDateField)
#include "tst_date_field.moc"
