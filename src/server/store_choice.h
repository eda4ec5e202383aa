#pragma once

#include "data/table_store.h"
#include "server/server_config.h"

#include <memory>

namespace krb {

// The store the configuration names: the table folder or the PostgreSQL database.
std::unique_ptr<TableStore> makeStore(const ServerConfig& config);

}  // namespace krb
