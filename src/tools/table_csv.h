#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

namespace krb {

class ClientTable;
class RowRules;

// Tables as CSV: one header record of field names in stored order, then one record per
// row in the table's index order, each value in its text form (currency as a plain
// decimal, date-times as "yyyy/MM/dd HH:mm:ss", null as an empty field).
class TableCsv
{
public:
    struct ImportResult
    {
        int rows = 0;   // rows appended
        QString error;  // empty on success; names the CSV line and the field
        bool ok() const { return error.isEmpty(); }
    };

    // Opens a table file: a known file name gets its declared fields and its index;
    // any other file is taken with the fields it holds. Raises TableError.
    static void loadTableFile(ClientTable& table, const QString& path);

    static void write(ClientTable& table, QIODevice& out);
    static QByteArray toCsv(ClientTable& table);

    // Appends the CSV's rows to an active table. Every header name must be a field of
    // the table (columns left out stay null); a value the field refuses or a text longer
    // than the field's size refuses the whole CSV, and the table is then left as it was.
    // With rules, a row that breaks them (also against the table's rows) refuses the CSV too.
    static ImportResult append(ClientTable& table, const QByteArray& csv,
                               const RowRules* rules = nullptr);

    // Appends to a table file, creating it empty with its layout when it does not exist
    // yet. A known table file also takes only rows its screens could have written
    // (RowRules). On any refusal the file is not touched.
    static ImportResult importFile(const QString& path, const QByteArray& csv);
};

}  // namespace krb
