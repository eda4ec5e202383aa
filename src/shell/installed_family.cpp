/*
 * Returns the first listed font family that is installed, or an empty string when none is.
 */
#include "shell/installed_family.h"

#include <QFontDatabase>

namespace krb {

QString firstInstalledFamily(const QStringList& families)
{
    for (const QString& family : families)
        if (QFontDatabase::hasFamily(family)) return family;
    return {};
}

}  // namespace krb
