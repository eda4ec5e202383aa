#pragma once

#include "data/field_def.h"

#include <QList>
#include <QStringList>

#include <optional>

class QIODevice;

namespace krb {

// What a request looks like from the caller's side: the layout of its input rows and
// the result layouts the caller supplies (empty when the operation builds its results).
struct RequestShape
{
    FieldDefs input;
    QList<FieldDefs> results;
};

// The shape the program's screens give a request; std::nullopt for an unknown pair.
std::optional<RequestShape> requestShape(const QString& programId, const QString& code);

// krbtool call PROGRAM_ID OPCODE --data FOLDER [--user CODE]: input rows as CSV on in;
// prints the integer result, then each result table and the error table as CSV,
// separated by empty lines. Saves the tables the request changed.
int callCommand(const QStringList& args, QIODevice& in, QIODevice& out, QIODevice& err);

}  // namespace krb
