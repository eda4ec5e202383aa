#pragma once

#include <QUuid>

#include <cstdint>

namespace krb {

// Which state of a table folder a table file holds: the folder's journal identity and
// the sequence number of the last journal record the rows include. A file written
// before tables carried one reads as the null folder at sequence 0.
struct TableGeneration
{
    QUuid folder;
    uint64_t seq = 0;

    bool operator==(const TableGeneration&) const = default;
};

}  // namespace krb
