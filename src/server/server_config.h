#pragma once

#include "pgstore/pg_settings.h"
#include "service/server_options.h"

#include <QString>

#include <optional>

namespace krb {

// karuneda-server's settings, from a KRB.INI of the program's format:
//   [DIR]    BUPDIR  the table folder (the program's own setting)
//   [APPSVR] HOST, PORT, SECRET (the stored form krbtool secret writes),
//            TLSCERT, TLSKEY (PEM files; required unless HOST is a loopback address),
//            LOG (default: karuneda-server.log beside the configuration),
//            FRAMELIMIT (the largest call frame in bytes),
//            STORE (FOLDER, the default: the table folder; POSTGRES: the database below)
//   [PGSQL]  HOST (an address or the folder of a Unix socket), PORT, DBNAME, USER,
//            PASSWORD (the stored form krbtool pgpassword writes; optional)
struct ServerConfig
{
    enum class Store { Folder, Postgres };

    ServerOptions options;
    Store store = Store::Folder;
    QString tableFolder;  // Store::Folder
    PgSettings database;  // Store::Postgres
    QString logPath;
};

// nullopt with *error (naming the setting) when a required value is missing or wrong.
std::optional<ServerConfig> readServerConfig(const QString& iniPath, QString* error);

}  // namespace krb
