/*
 * Drives a master screen under test from the keyboard and reads its datasets back. The window
 * lives in m_window; make creates it from env's context, and close or the destructor destroys it.
 * Every widget lookup searches that window, so a window must be made first. Keys go to whatever
 * holds the application focus, so enter and keyRow depend on the screen moving the focus the way
 * the clerk expects. Message boxes are scripted on env.messages before the key that raises them,
 * and verifyMessages checks them right after.
 */
#include "master_screen_driver.h"

#include "data/schema.h"
#include "shell/db_edit.h"
#include "test_support.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <algorithm>

namespace krb::test {

MasterScreenDriver::MasterScreenDriver(ClientTable MainTables::*stored, QString commitQuestion)
    : m_stored(stored), m_commitQuestion(std::move(commitQuestion))
{
}

// The window goes before the environment its screen works with.
MasterScreenDriver::~MasterScreenDriver()
{
    close();
}

void MasterScreenDriver::store(const QList<QStringList>& rows)
{
    fillTable(stored(), rows);
}

void MasterScreenDriver::replaceStored(const QList<QStringList>& rows)
{
    // EmptyDataSet runs only on an active table; an inactive one goes straight to fillTable.
    if (stored().Active()) stored().EmptyDataSet();
    fillTable(stored(), rows);
}

QStringList MasterScreenDriver::storedValues(const QString& field)
{
    return columnValues(stored(), field);
}

void MasterScreenDriver::show()
{
    // QVERIFY returns from show on failure, so a missing window stops before openScreen is called
    // with null.
    QVERIFY(m_window);
    QVERIFY(openScreen(m_window.get()));
}

void MasterScreenDriver::close()
{
    m_window.reset();
}

MasterScreen* MasterScreenDriver::screen() const
{
    // The window may itself be the MasterScreen; otherwise the first MasterScreen among its
    // children is used, and debug builds assert that one exists.
    if (auto* screen = qobject_cast<MasterScreen*>(m_window.get())) return screen;
    auto* screen = m_window->findChild<MasterScreen*>();
    Q_ASSERT(screen);
    return screen;
}

QWidget* MasterScreenDriver::widget(const QString& objectName) const
{
    auto* w = m_window->findChild<QWidget*>(objectName);
    // The object name goes into the assertion message, so a failed lookup says which name was
    // missing.
    Q_ASSERT_X(w, "MasterScreenDriver::widget", qPrintable(objectName));
    return w;
}

DbEdit* MasterScreenDriver::edit(const QString& objectName) const
{
    // widget already asserts that the name exists; this second assertion catches a widget of
    // another class under that name.
    auto* e = qobject_cast<DbEdit*>(widget(objectName));
    Q_ASSERT_X(e, "MasterScreenDriver::edit", qPrintable(objectName));
    return e;
}

QPushButton* MasterScreenDriver::button(const QString& objectName) const
{
    auto* b = qobject_cast<QPushButton*>(widget(objectName));
    Q_ASSERT_X(b, "MasterScreenDriver::button", qPrintable(objectName));
    return b;
}

QString MasterScreenDriver::focusedName()
{
    QWidget* w = focused();
    return w ? w->objectName() : QString();
}

void MasterScreenDriver::focus(const QString& objectName) const
{
    widget(objectName)->setFocus();
}

void MasterScreenDriver::retype(const QString& objectName, const QString& text) const
{
    krb::test::retype(widget(objectName), text);
}

void MasterScreenDriver::enter(const QString& objectName, const QString& text) const
{
    retype(objectName, text);
    // press sends Enter to the focused widget rather than to the named field; retype has already
    // required that field to hold the focus.
    press(Qt::Key_Return);
}

void MasterScreenDriver::pressEnter(int times)
{
    for (int i = 0; i < times; ++i) press(Qt::Key_Return);
}

void MasterScreenDriver::pressButton(const QString& objectName) const
{
    QPushButton* b = button(objectName);
    // Enter is sent to the button after it takes the focus, as when the clerk reaches it from the
    // keyboard.
    b->setFocus();
    QTest::keyClick(b, Qt::Key_Return);
}

void MasterScreenDriver::pressAnswering(Qt::Key key, const QString& question, Answer answer)
{
    // The answer is scripted before the key so the question finds it when the screen asks;
    // verifyMessages then fails the test if the question never came or others came instead.
    env.messages.expect(Kind::YesNo, question, answer);
    press(key);
    verifyMessages();
}

void MasterScreenDriver::enterAtSetButton()
{
    // Enter in the last field must have moved the focus to the set button; otherwise QCOMPARE
    // fails and returns before Enter lands on the wrong widget.
    QCOMPARE(focusedName(), QStringLiteral("btnMesaiSet"));
    press(Qt::Key_Return);
}

void MasterScreenDriver::keyRow(const QList<std::pair<QString, QString>>& fieldTexts) const
{
    // Fields are entered in list order from wherever the focus sits, so the list must follow the
    // screen's focus order; retype fails on the first field that lacks the focus.
    for (const auto& [field, text] : fieldTexts) enter(field, text);
    enterAtSetButton();
}

void MasterScreenDriver::takeRow(int row)
{
    // The Yes is scripted before the row is taken, so the discard question raised by Enter finds
    // its answer.
    env.messages.expect(Kind::YesNo, kDiscardQuestion, Answer::Yes);
    takeRowUnasked(row);
}

void MasterScreenDriver::takeRowUnasked(int row)
{
    QTableView* grid = screen()->grid();
    moveToRow(grid, row);
    // Checks that the dataset followed the grid cursor to the requested row before Enter takes it;
    // RecNo counts from 1, like row.
    QCOMPARE(screen()->cdsDTL.RecNo(), row);
    QTest::keyClick(grid, Qt::Key_Return);
}

QStringList MasterScreenDriver::commit(CommitEnd end)
{
    ScriptedMessages& messages = env.messages;
    QStringList shown;
    // Each end scripts, in order, the boxes F11 should raise: the commit question with its answer,
    // then the notice, the error box or the error dialog. NoChanges and RowRefused script no
    // question because the screen stops before asking.
    switch (end) {
    case CommitEnd::Updated:
        messages.expect(Kind::YesNo, m_commitQuestion, Answer::Yes);
        messages.expect(Kind::Notice, QStringLiteral("正常に更新されました。"));
        break;
    case CommitEnd::Kept: messages.expect(Kind::YesNo, m_commitQuestion, Answer::No); break;
    case CommitEnd::NoChanges:
        messages.expect(Kind::Notice, QStringLiteral("データに変更がありません。"));
        break;
    case CommitEnd::Refused:
        messages.expect(Kind::YesNo, m_commitQuestion, Answer::Yes);
        // The dialog handler fills shown while F11 runs, so the returned list holds dialog rows
        // only for Refused and RowRefused and is empty for every other end.
        env.expectErrorDialog(&shown);
        break;
    case CommitEnd::ConnectionLost:
        messages.expect(Kind::YesNo, m_commitQuestion, Answer::Yes);
        messages.expect(
            Kind::Error,
            QStringLiteral("サーバーとのセッションが切断されました。再実行して下さい。"));
        break;
    case CommitEnd::RowRefused: env.expectErrorDialog(&shown); break;
    }
    press(Qt::Key_F11);
    verifyMessages();
    return shown;
}

int MasterScreenDriver::listCount() const
{
    return screen()->cdsDTL.RecordCount();
}

QStringList MasterScreenDriver::listValues(const QString& field) const
{
    return columnValues(screen()->cdsDTL, field);
}

QString MasterScreenDriver::listValue(int row, const QString& field) const
{
    // Rows count from 1, so row 1 reads index 0; value gives an empty string for any row outside
    // the list, 0 included.
    return listValues(field).value(row - 1);
}

QStringList MasterScreenDriver::loadedValues(const QString& field) const
{
    return columnValues(screen()->cdsDTL_ORG, field);
}

QStringList MasterScreenDriver::rowMarks() const
{
    // Flags are read in I, U, D order, so a row both added and marked deleted shows "ID".
    const std::pair<QString, QString> flags[] = {{schema::work::InsertKB, QStringLiteral("I")},
                                                 {schema::work::UpdateKB, QStringLiteral("U")},
                                                 {schema::work::DeleteKB, QStringLiteral("D")}};
    // marks starts as one empty string per list row, and rows with no flag set stay empty.
    QStringList marks(listCount());
    for (const auto& [field, letter] : flags) {
        const QStringList values = listValues(field);
        for (qsizetype r = 0; r < marks.size(); ++r) {
            const QString value = values.value(r);
            if (value.isEmpty()) continue;
            // UpdateKB "1" appends "U", while UpdateKB "0" appends "U=0"; an empty flag adds
            // nothing.
            marks[r] += value == QLatin1String("1") ? letter : letter + u'=' + value;
        }
    }
    return marks;
}

QString MasterScreenDriver::editValue(const QString& field) const
{
    return screen()->cdsDTLE.FieldByName(field).AsString();
}

QString MasterScreenDriver::identification() const
{
    // Gives an empty string, rather than asserting, when the window has no lblPID label.
    auto* label = m_window->findChild<QLabel*>(QStringLiteral("lblPID"));
    return label ? label->text() : QString();
}

QStringList MasterScreenDriver::columnTitles() const
{
    // Titles come from the grid model's horizontal headers, in column order.
    QAbstractItemModel* model = screen()->gridModel();
    QStringList titles;
    for (int c = 0; c < model->columnCount(); ++c)
        titles << model->headerData(c, Qt::Horizontal).toString();
    return titles;
}

QStringList MasterScreenDriver::redFields() const
{
    QStringList red;
    for (const DbEdit* e : m_window->findChildren<DbEdit*>())
        if (fieldColour(e) == FieldColour::Error) red << e->objectName();
    // Sorting keeps the result independent of the order in which findChildren walks the widgets.
    std::sort(red.begin(), red.end());
    return red;
}

void MasterScreenDriver::verifyMessages() const
{
    krb::test::verifyMessages(env.messages);
}

}  // namespace krb::test
