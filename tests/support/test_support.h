#pragma once

#include "data/client_table.h"

#include <QString>
#include <QStringList>

namespace krb::test {

// A table with the given fields, created and filled from rows of text values
// (one QStringList per row, values in field order; an empty text leaves the value null).
void fillTable(ClientTable& table, const QList<QStringList>& rows);

// The values of one field over all rows, in the table's order, as text.
QStringList columnValues(ClientTable& table, const QString& field);

}  // namespace krb::test
