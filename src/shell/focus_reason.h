#pragma once

#include <QFocusEvent>

namespace krb {

// Whether a focus event comes from the user moving within the window, rather than from
// another window taking or giving back the focus (a message box, a lookup) or from a menu.
// Only such moves count as entering or leaving a field.
inline bool movesWithinWindow(const QEvent* focusEvent)
{
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(focusEvent)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

}  // namespace krb
