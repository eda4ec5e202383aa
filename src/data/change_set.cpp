/*
 * Converts a ChangeSet to bytes and back with ByteWriter and ByteReader. The layout is a table
 * count, then for each table its name and row-change count. Each change follows as its kind, row
 * id, value count and tagged values. decode reads the same layout and rejects impossible counts,
 * unknown kinds or tags, and leftover bytes.
 */
#include "data/change_set.h"

#include "data/byte_stream.h"
#include "data/table_error.h"

#include <cstring>

namespace krb {

namespace {

// Value tags: the kind of value that follows.
constexpr uint8_t kNull = 0;
constexpr uint8_t kInt = 1;
constexpr uint8_t kFloat = 2;
constexpr uint8_t kText = 3;


// Every malformed-input error goes through here as a File-kind TableError that names the part that
// failed.
[[noreturn]] void bad(const char* what)
{
    throw TableError(TableError::Kind::File,
                     QStringLiteral("変更内容が読めません（%1）。").arg(QLatin1String(what)));
}

}  // namespace

bool operator==(const CellValue& a, const CellValue& b)
{
    // Two nulls are equal whatever their other members hold, and a null never equals a non-null.
    if (a.null || b.null) return a.null == b.null;
    // Doubles are compared by bit pattern, so a NaN equals an identical NaN while 0.0 and -0.0
    // differ.
    return a.i == b.i && a.s == b.s
           && std::memcmp(&a.f, &b.f, sizeof a.f) == 0;
}

bool ChangeSet::isEmpty() const
{
    for (const TableChanges& t : m_tables)
        if (!t.rows.empty()) return false;
    return true;
}

TableChanges& ChangeSet::changesOf(const QString& table)
{
    for (TableChanges& t : m_tables)
        if (t.table == table) return t;
    // A table without a slot is appended at the end, which gives tableNames its order of first
    // change.
    m_tables.push_back(TableChanges{table, {}});
    return m_tables.back();
}

QStringList ChangeSet::tableNames() const
{
    QStringList names;
    for (const TableChanges& t : m_tables) names << t.table;
    return names;
}

QByteArray ChangeSet::encode() const
{
    ByteWriter out;
    out.put<uint32_t>(uint32_t(m_tables.size()));
    for (const TableChanges& t : m_tables) {
        out.text(t.table);
        out.put<uint32_t>(uint32_t(t.rows.size()));
        for (const RowChange& c : t.rows) {
            out.put<uint8_t>(uint8_t(c.kind));
            out.put<uint64_t>(c.row);
            out.put<uint32_t>(uint32_t(c.values.size()));
            for (const CellValue& v : c.values) {
                // The tag is picked by what the value holds, checked in this order: null, then any
                // non-null text, then a non-zero float, otherwise the integer.
                if (v.null) {
                    out.put<uint8_t>(kNull);
                } else if (!v.s.isNull()) {
                    out.put<uint8_t>(kText);
                    out.text(v.s);
                } else if (v.f != 0) {
                    out.put<uint8_t>(kFloat);
                    out.put<double>(v.f);
                } else {
                    out.put<uint8_t>(kInt);
                    out.put<int64_t>(v.i);
                }
            }
        }
    }
    return out.take();
}

ChangeSet ChangeSet::decode(const QByteArray& bytes)
{
    ByteReader in(bytes.constData(), size_t(bytes.size()),
                  QStringLiteral("変更内容が途中で切れています。"));
    ChangeSet set;
    const uint32_t tables = in.get<uint32_t>();
    for (uint32_t t = 0; t < tables; ++t) {
        TableChanges changes{in.text(), {}};
        const uint32_t rows = in.get<uint32_t>();
        // Each row change takes several bytes, so a count above the input's total size cannot be
        // real. It is rejected before reserve could ask for that much memory.
        if (rows > uint32_t(bytes.size())) bad("rows");
        changes.rows.reserve(rows);
        for (uint32_t r = 0; r < rows; ++r) {
            RowChange c;
            const uint8_t kind = in.get<uint8_t>();
            // Only the values of RowChange::Kind, 1 through 4, are accepted.
            if (kind < uint8_t(RowChange::Kind::Insert) || kind > uint8_t(RowChange::Kind::Empty))
                bad("kind");
            c.kind = RowChange::Kind(kind);
            c.row = in.get<uint64_t>();
            const uint32_t n = in.get<uint32_t>();
            if (n > uint32_t(bytes.size())) bad("values");
            // The values start default-constructed, and a kNull tag leaves its value untouched.
            c.values.resize(n);
            for (CellValue& v : c.values) {
                switch (in.get<uint8_t>()) {
                case kNull: break;
                case kInt: v = CellValue::ofInt(in.get<int64_t>()); break;
                case kFloat: v = CellValue::ofFloat(in.get<double>()); break;
                case kText: v = CellValue::ofText(in.text()); break;
                default: bad("value");
                }
            }
            changes.rows.push_back(std::move(c));
        }
        set.m_tables.push_back(std::move(changes));
    }
    // Bytes left after the last table mean the input is not exactly one change set, so it is
    // rejected.
    if (!in.atEnd()) bad("tail");
    return set;
}

}  // namespace krb
