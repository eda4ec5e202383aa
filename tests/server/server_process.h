#pragma once

#include <QProcess>
#include <QString>

namespace krb::test {

// Writes <folder>/KRB.INI for karuneda-server: the table folder <folder>/tables, loopback,
// the port (0: any free one), the secret line and whatever extra lines a case adds.
bool writeServerConfig(const QString& folder, const QString& secretLine, const QString& extra,
                       quint16 port = 0);

// Starts karuneda-server on <folder>/KRB.INI, its standard error appended to
// <folder>/server-stderr.txt, and waits until it serves: the port it listens on, 0 when
// it did not start.
quint16 startServer(QProcess& server, const QString& folder);

}  // namespace krb::test
