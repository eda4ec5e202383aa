#pragma once

#include "data/data_packet.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace krb {

class MainTables;

// Who is working: written into the audit columns of rows the operations add.
struct Operator
{
    QString userCd = QStringLiteral("000000");
    QString pcName = QStringLiteral("000000");
};

// What every in-program operation gets: the main tables, the operator and the moment
// of the request (taken once, so every row one request stamps carries the same time).
struct OperationContext
{
    MainTables& tables;
    Operator op;
    QDateTime now;
};

// An in-program operation: reads input, fills results (see DataService::call) and
// returns the request's integer result.
using Operation = int (*)(OperationContext& ctx, const DataPacket& input,
                          QList<DataPacket>& results);

}  // namespace krb
