#pragma once

#include <QString>
#include <QStringList>

namespace krb {

// The first of families that is installed here; "" when none is. Needs the application
// object (a QGuiApplication) to exist.
QString firstInstalledFamily(const QStringList& families);

}  // namespace krb
