/*
 * Creates the configured store: PostgresStore for Store::Postgres, and otherwise a FolderStore
 * over tableFolder.
 */
#include "server/store_choice.h"

#include "data/folder_store.h"
#include "pgstore/postgres_store.h"

namespace krb {

std::unique_ptr<TableStore> makeStore(const ServerConfig& config)
{
    if (config.store == ServerConfig::Store::Postgres)
        return std::make_unique<PostgresStore>(config.database);
    return std::make_unique<FolderStore>(config.tableFolder, QStringLiteral("karuneda-server"));
}

}  // namespace krb
