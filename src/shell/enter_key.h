#pragma once

#include <QKeyEvent>

namespace krb {

// The main keyboard's Return and the keypad's Enter act alike on every screen.
inline bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

inline bool isEnter(const QKeyEvent* event)
{
    return isEnter(event->key());
}

// A key that leaves a field's text as it is: one that moves the focus on (Tab, Shift+Tab),
// a modifier or lock key on its own, or a function key (the screen's). Every other key
// edits the text or moves in it, so a value found for the text no longer holds.
inline bool leavesTextAlone(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock: return true;
    default: return event->key() >= Qt::Key_F1 && event->key() <= Qt::Key_F35;
    }
}

// Enter without Ctrl or Alt (those combinations belong to shortcuts).
inline bool isPlainEnter(const QKeyEvent* event)
{
    return isEnter(event) && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

}  // namespace krb
