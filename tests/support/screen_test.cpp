/*
 * Keyboard-level helpers shared by screen tests. They show a window and wait for it, find buttons,
 * send keys to whatever holds the application focus, retype line edits, walk a grid to a row and
 * script the error dialog on ScriptedMessages. The checking helpers fail through QCOMPARE and
 * QVERIFY, which return from the helper only, so the caller carries on after a failure.
 */
#include "screen_test.h"

#include "scripted_messages.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTableView>
#include <QTest>

namespace krb::test {

bool openScreen(QWidget* screen)
{
    screen->show();
    screen->activateWindow();
    return QTest::qWaitForWindowActive(screen);
}

QPushButton* button(const QWidget* screen, const char* name)
{
    auto* b = screen->findChild<QPushButton*>(QLatin1String(name));
    Q_ASSERT(b);
    return b;
}

void pressButton(const QWidget* screen, const char* name)
{
    QPushButton* b = button(screen, name);
    b->setFocus();
    QTest::keyClick(b, Qt::Key_Return);
}

QWidget* focused()
{
    return QApplication::focusWidget();
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // Keys follow the focus, so where each key lands depends on what the previous key left
    // focused.
    QTest::keyClick(focused(), key, modifiers);
}

void typeText(QWidget* w, const QString& text)
{
    // Each character goes as its own click with Key_unknown and the character as text, so
    // characters with no key code still arrive as typed input.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

void retype(QWidget* field, const QString& text)
{
    // The field must already hold the focus; selectAll then Delete empties it with the keyboard
    // before the text is typed.
    QCOMPARE(focused(), field);
    auto* edit = qobject_cast<QLineEdit*>(field);
    QVERIFY(edit);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    typeText(edit, text);
}

void moveToRow(QTableView* grid, int row)
{
    grid->setFocus();
    // Ctrl+Home puts the cursor on the first row, then row − 1 Down presses reach the target: row
    // 3 takes two, and row 1 or less takes none.
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    for (int r = 1; r < row; ++r) QTest::keyClick(grid, Qt::Key_Down);
}

void takeRow(QTableView* grid, int row)
{
    moveToRow(grid, row);
    QTest::keyClick(grid, Qt::Key_Return);
}

void verifyMessages(const ScriptedMessages& messages)
{
    QVERIFY2(messages.verifyDone(), qPrintable(messages.failureText()));
}

void expectErrorDialog(ScriptedMessages& messages, QStringList* shown)
{
    messages.onDialog(
        [shown](QDialog& dialog) {
            auto* label = dialog.findChild<QLabel*>(QStringLiteral("lblMsg"));
            auto* list = dialog.findChild<QTableView*>(QStringLiteral("dgrError"));
            // A visible lblMsg label gives the single message as one line; otherwise each row of
            // dgrError gives "first column|second column".
            if (label && label->isVisibleTo(&dialog)) {
                *shown << label->text();
            } else if (list) {
                for (int r = 0; r < list->model()->rowCount(); ++r)
                    *shown << list->model()->index(r, 0).data().toString() + QLatin1Char('|')
                                  + list->model()->index(r, 1).data().toString();
            }
            // Accepting closes the dialog, so the code that raised it carries on.
            return int(QDialog::Accepted);
        },
        QStringLiteral("メッセージウインドウ"));
}

}  // namespace krb::test
