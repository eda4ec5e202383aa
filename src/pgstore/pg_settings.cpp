/*
 * Reads the [PGSQL] section of a configuration file into PgSettings. It checks the port and the
 * database name, and turns a stored password into the password sent to the database. Every value
 * is trimmed, and a missing HOST, USER or PASSWORD stays empty.
 */
#include "pgstore/pg_settings.h"

#include "app_core/common_routines.h"
#include "service/client_settings.h"

namespace krb {

namespace {

QString setting(const QString& ini, const QString& section, const QString& key)
{
    return ReadIniValue(ini, section, key).value.trimmed();
}

}  // namespace

QByteArray databasePassword(const QByteArray& key)
{
    // The database password is the key in Base64, so a key of any bytes becomes printable text
    // that can be passed to libpq and set as the role's password.
    return key.toBase64();
}

bool readPgSettings(const QString& ini, PgSettings* db, QString* error)
{
    const QString section = QStringLiteral("PGSQL");
    db->host = setting(ini, section, QStringLiteral("HOST"));
    db->port = setting(ini, section, QStringLiteral("PORT"));
    db->dbname = setting(ini, section, QStringLiteral("DBNAME"));
    db->user = setting(ini, section, QStringLiteral("USER"));
    bool ok = true;
    // An empty port is allowed. Otherwise it must parse as an unsigned number from 1 to 65535, so
    // "0", "70000" and "54x" are all refused.
    if (!db->port.isEmpty() && (db->port.toUInt(&ok) == 0 || !ok || db->port.toUInt() > 65535)) {
        *error = QStringLiteral("[PGSQL] PORT must be a port number (1 to 65535) in %1").arg(ini);
        return false;
    }
    if (db->dbname.isEmpty()) {
        *error = QStringLiteral("[PGSQL] DBNAME is not set in %1").arg(ini);
        return false;
    }
    const QString stored = setting(ini, section, QStringLiteral("PASSWORD"));
    if (!stored.isEmpty()) {
        // secretKey turns the stored form into the key. When it gives no value, the setting is not
        // a stored password and reading fails.
        const std::optional<QByteArray> key = secretKey(stored);
        if (!key) {
            *error = QStringLiteral("[PGSQL] PASSWORD is not a stored password in %1; "
                                    "set it with: krbtool pgpassword %1")
                         .arg(ini);
            return false;
        }
        db->password = databasePassword(*key);
    }
    return true;
}

}  // namespace krb
