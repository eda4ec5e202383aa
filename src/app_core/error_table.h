#pragma once

#include "data/client_table.h"
#include "data/field_def.h"

#include <QString>

namespace krb {

// Fields of the shared error table: one row per failed check or failed request.
FieldDefs errorTableFields();

// The error data module: holds the program's one error table, created empty with the
// module and kept for the whole run. Screens empty it before their checks.
class TdmlComERR
{
public:
    TdmlComERR();

    ClientTable cdsError;
};

// Appends one row with the code and message and posts it.
void AddError(ClientTable& table, const QString& code, const QString& message);

// Appends the rows of an error table a data request returned (ERRORCD, ERRORMSG); a
// packet without those fields adds nothing.
void AddReturnedErrors(ClientTable& table, const DataPacket& returned);

// Classifies the rows from the first: a code starting with "ORA" (any case) gives "3",
// one starting with "SYS" gives "2", and the walk stops there with *message set to that
// row's trimmed message. Every ordinary row before it gives "1" and has its message
// stored back trimmed; *message is then empty. A table without rows gives "" and a
// fixed notice. The first row is left current.
QString ClassifyErrors(ClientTable& table, QString* message);

// The notice shown when the error table holds nothing.
QString noErrorMessageText();

}  // namespace krb
