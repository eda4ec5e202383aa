/*
 * Reads karuneda-server's settings from one INI file into a ServerConfig, checking the settings
 * one after another. The first missing or out-of-range value stops the read with a message naming
 * that setting, and nothing partial is returned. Relative paths go through config::configuredPath,
 * and the log file defaults to a file next to the INI.
 */
#include "server/server_config.h"

#include "app_core/common_routines.h"
#include "app_core/startup_config.h"
#include "service/client_settings.h"

#include <QDir>
#include <QFileInfo>

namespace krb {

namespace {
const QString kSection = QStringLiteral("APPSVR");

QString setting(const QString& ini, const QString& section, const QString& key)
{
    // Every value is trimmed, so a key holding only blanks counts as unset.
    return ReadIniValue(ini, section, key).value.trimmed();
}
}  // namespace

std::optional<ServerConfig> readServerConfig(const QString& iniPath, QString* error)
{
    if (!QFileInfo(iniPath).isFile()) {
        *error = QStringLiteral("設定ファイルがありません。 (%1)").arg(iniPath);
        return std::nullopt;
    }
    ServerConfig config;
    ServerOptions& o = config.options;
    // Upper-casing makes the value case-insensitive, and an empty value keeps the folder store.
    const QString store = setting(iniPath, kSection, QStringLiteral("STORE")).toUpper();
    if (store == QLatin1String("POSTGRES")) {
        config.store = ServerConfig::Store::Postgres;
        if (!readPgSettings(iniPath, &config.database, error)) return std::nullopt;
    } else if (!store.isEmpty() && store != QLatin1String("FOLDER")) {
        *error = QStringLiteral("[APPSVR] STORE must be FOLDER or POSTGRES in %1").arg(iniPath);
        return std::nullopt;
    }
    // BUPDIR is read for both stores but is required only for the folder store.
    config.tableFolder = config::configuredPath(setting(iniPath, QStringLiteral("DIR"),
                                                        QStringLiteral("BUPDIR")));
    if (config.store == ServerConfig::Store::Folder && config.tableFolder.isEmpty()) {
        *error = QStringLiteral("[DIR] BUPDIR (the table folder) is not set in %1").arg(iniPath);
        return std::nullopt;
    }
    const QString host = setting(iniPath, kSection, QStringLiteral("HOST"));
    if (!host.isEmpty()) o.host = host.compare(QLatin1String("localhost"), Qt::CaseInsensitive)
                                      ? host : QStringLiteral("127.0.0.1");
    bool ok = false;
    // PORT is required: an empty value fails toUInt and gives the error. 0 passes the check.
    const uint port = setting(iniPath, kSection, QStringLiteral("PORT")).toUInt(&ok);
    if (!ok || port > 65535) {
        *error = QStringLiteral("[APPSVR] PORT must be a port number (0 to 65535) in %1")
                     .arg(iniPath);
        return std::nullopt;
    }
    o.port = quint16(port);
    const std::optional<QByteArray> key =
        secretKey(setting(iniPath, kSection, QStringLiteral("SECRET")));
    if (!key) {
        *error = QStringLiteral("[APPSVR] SECRET is missing or not a stored secret in %1; "
                                "set it with: krbtool secret %1").arg(iniPath);
        return std::nullopt;
    }
    o.key = *key;
    o.certificatePath = config::configuredPath(setting(iniPath, kSection,
                                                       QStringLiteral("TLSCERT")));
    o.privateKeyPath = config::configuredPath(setting(iniPath, kSection,
                                                      QStringLiteral("TLSKEY")));
    // A certificate without a key, or a key without a certificate, is refused. Whether TLS is
    // needed at all is decided when listening.
    if (o.certificatePath.isEmpty() != o.privateKeyPath.isEmpty()) {
        *error = QStringLiteral("[APPSVR] TLSCERT and TLSKEY go together in %1").arg(iniPath);
        return std::nullopt;
    }
    const QString limit = setting(iniPath, kSection, QStringLiteral("FRAMELIMIT"));
    if (!limit.isEmpty()) {
        // toLongLong sets ok again, so the earlier value from the port check does not carry over.
        o.callFrameLimit = limit.toLongLong(&ok);
        if (!ok || o.callFrameLimit < 1024 || o.callFrameLimit > wire::kMaxFrameLength) {
            *error = QStringLiteral("[APPSVR] FRAMELIMIT must be a byte count from 1024 to %1")
                         .arg(wire::kMaxFrameLength);
            return std::nullopt;
        }
    }
    config.logPath = config::configuredPath(setting(iniPath, kSection, QStringLiteral("LOG")));
    if (config.logPath.isEmpty())
        config.logPath = QFileInfo(iniPath).absoluteDir().filePath(
            QStringLiteral("karuneda-server.log"));
    return config;
}

}  // namespace krb
