#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace krb {

enum class FieldType : quint8 { Text = 1, Integer = 2, DateTime = 3, Currency = 4, Float = 5 };

// One declared field of a table: name, type, byte size for text, and an optional
// range for numeric fields.
struct FieldDef
{
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;  // bytes (CP932), text only
    std::optional<double> minValue;
    std::optional<double> maxValue;

    static FieldDef text(const QString& name, int size) { return {name, FieldType::Text, size, {}, {}}; }
    static FieldDef integer(const QString& name) { return {name, FieldType::Integer, 0, {}, {}}; }
    static FieldDef dateTime(const QString& name) { return {name, FieldType::DateTime, 0, {}, {}}; }
    static FieldDef currency(const QString& name) { return {name, FieldType::Currency, 0, {}, {}}; }
    static FieldDef floating(const QString& name) { return {name, FieldType::Float, 0, {}, {}}; }

    FieldDef withRange(double lo, double hi) const
    {
        FieldDef f = *this;
        f.minValue = lo;
        f.maxValue = hi;
        return f;
    }
    // Same name, type and size: the stored layout (ranges are not part of it).
    bool sameLayout(const FieldDef& o) const
    {
        return name == o.name && type == o.type && size == o.size;
    }
};

using FieldDefs = QList<FieldDef>;

inline bool sameLayout(const FieldDefs& a, const FieldDefs& b)
{
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!a[i].sameLayout(b[i])) return false;
    return true;
}

QString fieldTypeName(FieldType type);

}  // namespace krb
