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

// Enter without Ctrl or Alt (those combinations belong to shortcuts).
inline bool isPlainEnter(const QKeyEvent* event)
{
    return isEnter(event) && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

}  // namespace krb
