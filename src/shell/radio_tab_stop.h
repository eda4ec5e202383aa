#pragma once

#include <QList>

class QAbstractButton;

namespace krb {

// Makes the checked button of a group of exclusive buttons the group's one Tab stop, as
// Windows does: Tab into the group lands on the checked button (the first when none is),
// and the arrow keys move between the buttons. Follows every change of the checked one.
void tabStopOnCheckedButton(const QList<QAbstractButton*>& group);

}  // namespace krb
