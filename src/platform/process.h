#pragma once

#include "platform/system_error.h"

#include <QString>
#include <QStringList>

namespace krb {

// This process's number, as the system shows it to others.
qint64 currentProcessId();

// Whether a process of that number runs on this computer (also when it is another user's).
bool processAlive(qint64 pid);

// The name the user running this process logged in with; empty when the system does not
// tell it.
QString loginName();

// Runs program with the arguments in place of this process, on the same standard input
// and output. Returns only when the program could not be started, with the reason.
SystemError runInstead(const QString& program, const QStringList& arguments);

}  // namespace krb
