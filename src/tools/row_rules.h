#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

namespace krb {

class ClientTable;

// What the screens guarantee of every stored row, checked for rows that come from outside
// them (krbtool import) and for rows already in a file (krbtool check): keys present and
// unique, the master's unique short name, dates that exist in the stored form, known flag
// values, a rate the rate screen would take, an end not before its start, and texts of CP932
// characters without control characters.
class RowRules
{
public:
    struct Break
    {
        qsizetype row = 0;  // position in the rows checked (0-based)
        QString field;
        QString problem;
    };

    // Rules of the table named tableName (the table's name, e.g. "cdsMainKaiin"); a table
    // without stored rules gets only the text rules.
    explicit RowRules(const QString& tableName);

    // Checks rows (storage positions of table, in that order), also against the rows of
    // existing (which may be null) for keys and unique texts. Gives the breaks in order,
    // at most limit of them.
    QList<Break> check(const ClientTable& table, const std::vector<uint32_t>& rows,
                       const ClientTable* existing, qsizetype limit) const;

private:
    QStringList m_key;       // fields that together identify a row
    QStringList m_required;  // fields that may not be empty
    QString m_unique;        // a field no two rows may share besides the key
    QStringList m_dates;     // "yyyy/MM/dd" when not empty
    QList<std::pair<QString, QStringList>> m_flags;  // allowed values ("" = empty or null)
    QString m_rate;          // a whole percentage below 100
    QString m_start;         // with m_end: an end never before its start
    QString m_end;
};

}  // namespace krb
