#pragma once

#include "pgstore/pg_settings.h"

#include <QString>
#include <QTemporaryDir>

namespace krb::test {

// A throwaway PostgreSQL cluster for one test binary: initdb into a temporary folder,
// the server listening only on a Unix socket in that folder, everything removed at the
// end. Run as root, the cluster belongs to the unprivileged user "nobody" (PostgreSQL
// refuses to run as root). The PostgreSQL programs are taken from
// /usr/lib/postgresql/<version>/bin; when they are missing start() fails and says so.
class PgCluster
{
public:
    PgCluster();
    ~PgCluster();

    // initdb and start; false with *error.
    bool start(QString* error);
    // pg_ctl stop in immediate mode: the server ends at once, as in a crash.
    bool stopImmediately(QString* error);
    // Starts the stopped cluster again.
    bool restart(QString* error);

    // Settings of a database of the cluster (the superuser "krb", no password).
    PgSettings settings(const QString& dbname) const;
    // A new empty database; false with *error.
    bool createDatabase(const QString& dbname, QString* error);
    QString socketFolder() const { return m_dir.path(); }

private:
    bool run(const QString& program, const QStringList& args, QString* error);
    bool pgCtl(const QStringList& args, QString* error);

    QTemporaryDir m_dir;
    QString m_bin;
    bool m_running = false;
};

}  // namespace krb::test
