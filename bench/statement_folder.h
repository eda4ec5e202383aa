#pragma once

#include <QString>

#include <cstdint>

namespace krb::bench {

// Writes a table folder whose statement table holds `rows` generated lines, saved under an
// empty journal as the program leaves a folder. Tables the folder already holds (the
// masters of a demo folder) are kept; missing ones are written empty. Raises
// std::runtime_error when a file there cannot be read.
void writeStatementFolder(const QString& folder, uint32_t rows);

}  // namespace krb::bench
