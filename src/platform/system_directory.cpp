/*
 * Finds the PDF printer driver's settings folder, preferring the environment variable.
 */
#include "platform/system_directory.h"

#include <QCoreApplication>
#include <QDir>

namespace krb {

QString systemDirectory()
{
    const QString configured = qEnvironmentVariable("KARUNEDA_SYSTEM_DIR");
    if (!configured.isEmpty()) return QDir::cleanPath(configured);
    // /opt/krb/bin gives /opt/krb/SYSTEM.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../SYSTEM"));
}

}  // namespace krb
