/*
 * Gives the host name Qt reports, with surrounding whitespace removed.
 */
#include "platform/computer_name.h"

#include <QSysInfo>

namespace krb {

QString computerName()
{
    return QSysInfo::machineHostName().trimmed();
}

}  // namespace krb
