#pragma once

#include <QByteArray>
#include <QString>

namespace krb {

// How to reach the PostgreSQL database of a server. host may be a folder (a Unix socket
// there) or an address; empty fields take libpq's defaults.
struct PgSettings
{
    QString host;
    QString port;
    QString dbname;
    QString user;
    // What is given to the database as the password: the key derived from the stored
    // form in the configuration, never the stored form itself. Never logged.
    QByteArray password;
    int connectTimeoutSeconds = 5;

    // For logs and messages: everything but the password.
    QString description() const;
};

// The password given to the database for the key derived from [PGSQL] PASSWORD: the
// role's password is set to it (krbtool pgpassword), so the clear text is kept nowhere.
QByteArray databasePassword(const QByteArray& key);

// Reads [PGSQL] HOST (an address or the folder of a Unix socket), PORT, DBNAME, USER and
// PASSWORD (the stored form) of a KRB.INI. False with *error naming the setting.
bool readPgSettings(const QString& iniPath, PgSettings* settings, QString* error);

}  // namespace krb
