#pragma once

#include "data/column_store.h"

#include <QString>

#include <functional>
#include <vector>

namespace krb {

// The table file: a column-wise snapshot of one table with a CRC-32 over all of it.
// The layout is described in docs/table-file-format.md.

// Reads a whole table file. Raises TableError (Kind::File) for a missing or unreadable
// file and for anything that is not an intact table file; never changes the file.
ColumnStore readTableFile(const QString& path);

// Writes rows (storage positions of store, in that order) to path: first into a
// temporary file of this writer's own ("<path>.<pid>-<random>.tmp"), synced; the previous
// file is kept as "<path>.bak"; then the new file is renamed into place and the folder
// synced. Raises TableError (Kind::File) on failure,
// leaving the previous file as it was.
// orderedBy names the fields (";"-separated) the rows are in order of.
void writeTableFile(const QString& path, const ColumnStore& store,
                    const std::vector<uint32_t>& rows, const QString& orderedBy);

// Receives a table file's bytes in order, piece by piece; a piece lives only for the call.
using PieceWriter = std::function<void(const char* data, size_t size)>;
// Encodes the file for the given rows piece by piece, without holding it whole.
void encodeTableTo(const ColumnStore& store, const std::vector<uint32_t>& rows,
                   const QString& indexNames, const PieceWriter& write);
// The file's bytes for the given rows (what writeTableFile writes).
QByteArray encodeTable(const ColumnStore& store, const std::vector<uint32_t>& rows,
                       const QString& indexNames);
// Decodes bytes written by encodeTable; raises TableError (Kind::File) on any damage.
// The store remembers the fields its rows were written in order of (orderedBy()).
ColumnStore decodeTable(const QByteArray& bytes, const QString& nameForMessages);
ColumnStore decodeTable(const char* data, size_t size, const QString& nameForMessages);

}  // namespace krb
