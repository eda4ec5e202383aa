#pragma once

#include <QStringList>
#include <Qt>

class QPushButton;
class QString;
class QTableView;
class QWidget;

namespace krb::test {

class ScriptedMessages;

// Keyboard and message helpers for screen tests. Helpers that check something record a
// test failure the way QVERIFY does; the test goes on from there.

// Shows a screen and waits until it is the active window; false when it never is.
bool openScreen(QWidget* screen);
// The screen's button with this object name (it must exist).
QPushButton* button(const QWidget* screen, const char* name);

// Presses the screen's button by the keyboard: focuses it and presses Enter.
void pressButton(const QWidget* screen, const char* name);

QWidget* focused();
// A key click on the focused widget: a function key, Enter, Tab...
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Types text as key presses carrying each character, Japanese included.
void typeText(QWidget* w, const QString& text);
// Empties the focused line edit field with the keyboard and types text into it; fails
// when field has not the focus.
void retype(QWidget* field, const QString& text);

// Moves a list to row (from 1) with the keyboard.
void moveToRow(QTableView* grid, int row);
// Moves a list to row and takes it with Enter.
void takeRow(QTableView* grid, int row);

// Fails with the scripted message layer's failures: a message nobody expected, a
// mismatch, or an expected message never shown.
void verifyMessages(const ScriptedMessages& messages);

// Answers the next error dialog, recording what it shows: "code|message" per row of its
// list, or the text of its message label when it shows a single database or system error.
void expectErrorDialog(ScriptedMessages& messages, QStringList* shown);

}  // namespace krb::test
