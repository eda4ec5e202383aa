#pragma once

#include <QPointer>
#include <QWidget>

namespace krb {

// Disables a screen for the lifetime of the guard, then enables it and gives the focus
// back to the control that had it. Disabling takes the focus away and nothing brings it
// back by itself: the screen's keys (F12 among them) would go nowhere and the next Tab
// would start from the first control.
class DisabledWhileBusy
{
public:
    explicit DisabledWhileBusy(QWidget* widget) : m_widget(widget), m_focus(widget->focusWidget())
    {
        widget->setEnabled(false);
    }
    ~DisabledWhileBusy()
    {
        if (!m_widget) return;
        m_widget->setEnabled(true);
        if (m_focus && m_focus->isEnabled() && m_focus->isVisibleTo(m_widget))
            m_focus->setFocus(Qt::OtherFocusReason);
    }
    DisabledWhileBusy(const DisabledWhileBusy&) = delete;
    DisabledWhileBusy& operator=(const DisabledWhileBusy&) = delete;

private:
    QPointer<QWidget> m_widget;
    QPointer<QWidget> m_focus;
};

}  // namespace krb
