#pragma once

#include <QString>

#include <cstdint>

namespace krb::bench {

// Writes a table folder whose statement table holds `rows` generated lines (the other
// tables empty), saved under an empty journal as the program leaves a folder.
void writeStatementFolder(const QString& folder, uint32_t rows);

}  // namespace krb::bench
