/*
 * Small helpers for tests: filling tables from text rows and reading one column back, taking the
 * first code from an error packet, and reading or writing a whole file.
 */
#include "test_support.h"

#include "data/schema.h"

#include <QFile>

namespace krb::test {

void fillTable(ClientTable& table, const QList<QStringList>& rows)
{
    // An already active table keeps its rows, and the new ones are appended after them.
    if (!table.Active()) table.CreateDataSet();
    for (const QStringList& row : rows) {
        table.Append();
        for (qsizetype i = 0; i < row.size(); ++i)
            if (!row[i].isEmpty()) table.Fields(int(i)).SetAsString(row[i]);
        table.Post();
    }
}

QStringList columnValues(ClientTable& table, const QString& field)
{
    QStringList out;
    // The bookmark returns the cursor to where it was, so the caller's position survives the walk.
    const auto mark = table.GetBookmark();
    for (table.First(); !table.Eof(); table.Next()) out << table.FieldByName(field).AsString();
    table.GotoBookmark(mark);
    return out;
}

QString firstErrorCode(const DataPacket& errors)
{
    ClientTable t;
    t.SetData(errors);
    // No data or no rows gives an empty code.
    if (!t.Active() || t.IsEmpty()) return {};
    t.First();
    return t.FieldByName(schema::errors::ErrorCD).AsString();
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // Truncate drops the old content; a short write counts as failure.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

}  // namespace krb::test
