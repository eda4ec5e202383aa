#pragma once

#include "data/client_table.h"
#include "data/requests.h"

#include <QMetaType>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace krb::test {

// A table with the given fields, created and filled from rows of text values
// (one QStringList per row, values in field order; an empty text leaves the value null).
void fillTable(ClientTable& table, const QList<QStringList>& rows);

// The values of one field over all rows, in the table's order, as text.
QStringList columnValues(ClientTable& table, const QString& field);

// The code of the first row of an error packet; empty when it has none.
QString firstErrorCode(const DataPacket& errors);

// The bytes of a file; empty when it cannot be read.
QByteArray readFile(const QString& path);

// Writes bytes as the whole file; true when every byte was written.
bool writeFile(const QString& path, const QByteArray& bytes);

}  // namespace krb::test

// Requests in QTest data tables.
Q_DECLARE_METATYPE(krb::Request)
