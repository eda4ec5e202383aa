#pragma once

#include "data/data_packet.h"

#include <QString>
#include <QStringList>

namespace krb {
class MainTables;
}

namespace krb::test {

// Inputs of the table-changing requests, as the screens send them.

// GTN1000 0200: a new slip ("新規") of `lines` lines, every one marked for insertion.
DataPacket newSlipRequest(const QString& organizer, const QString& date, const QString& seller,
                          int lines);
// GTN1100 0120: the member with this abbreviation, registered when there is none.
DataPacket memberLookupRequest(const QString& abbr);
// GTN1100 0200: one member row marked "I" (insert), "U" (update) or "D" (delete).
DataPacket memberCommitRequest(const QString& flag, const QString& code, const QString& name,
                               const QString& abbr);

// Every row of every file table, each as its fields' texts joined by "|", table by table:
// what two sets of main tables must agree on.
QStringList allRows(MainTables& tables);

}  // namespace krb::test
