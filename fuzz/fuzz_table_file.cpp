// Table files: whatever loads must save and load again to the very same bytes. The input is
// a file without its checksum, which is added here, so that mutations reach the parser.
#include "data/column_store.h"
#include "data/table_error.h"
#include "data/table_file.h"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <numeric>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace krb;
    QByteArray file(reinterpret_cast<const char*>(data), qsizetype(size));
    const uint32_t crc = uint32_t(crc32_z(0L, data, size));
    file.append(reinterpret_cast<const char*>(&crc), 4);
    ColumnStore store;
    try {
        store = decodeTable(file, QStringLiteral("fuzz"));
    } catch (const TableError&) {
        return 0;  // refused: fine
    }
    std::vector<uint32_t> rows(store.rowCount());
    std::iota(rows.begin(), rows.end(), 0u);
    const QString order = store.orderedBy().join(u';');
    const QByteArray saved = encodeTable(store, rows, order);
    ColumnStore again;
    try {
        again = decodeTable(saved, QStringLiteral("saved"));
    } catch (const TableError&) {
        std::abort();  // what was accepted and saved must load again
    }
    if (again.rowCount() != store.rowCount() || again.orderedBy() != store.orderedBy())
        std::abort();
    if (encodeTable(again, rows, order) != saved) std::abort();
    return 0;
}
