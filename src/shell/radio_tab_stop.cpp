/*
 * Keeps one Tab stop per button group: placeTabStop gives StrongFocus to the last checked button
 * in list order, else the first, and ClickFocus to the rest; every toggle runs it again over a
 * copy of the list.
 */
#include "shell/radio_tab_stop.h"

#include <QAbstractButton>

namespace krb {

namespace {

void placeTabStop(const QList<QAbstractButton*>& group)
{
    QAbstractButton* stop = nullptr;
    for (QAbstractButton* b : group)
        if (b->isChecked()) stop = b;
    if (!stop && !group.isEmpty()) stop = group.first();
    for (QAbstractButton* b : group)
        b->setFocusPolicy(b == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

}  // namespace

void tabStopOnCheckedButton(const QList<QAbstractButton*>& group)
{
    placeTabStop(group);
    for (QAbstractButton* b : group)
        QObject::connect(b, &QAbstractButton::toggled, b, [group] { placeTabStop(group); });
}

}  // namespace krb
