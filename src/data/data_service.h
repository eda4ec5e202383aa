#pragma once

#include "data/data_packet.h"
#include "data/requests.h"

#include <QList>
#include <QString>

namespace krb {

// Integer results every request may give besides a row count.
namespace service {
constexpr int kNoData = -1;           // nothing found (where an operation says so)
constexpr int kErrors = -9;           // error rows (ERRORCD, ERRORMSG) are in errors
constexpr int kConnectionLost = -999; // remote mode: the server connection was lost
}  // namespace service

// The one way screens reach data: a request names a program ID ("GTN1100") and a
// four-digit operation code ("0100") (data/requests.h names them all), carries the input packet (a condition row or a
// marked working list), and returns an integer.
//
// results is in and out: where the caller supplies result layouts it passes them as
// empty packets in order; on return it holds the filled result tables. errors receives
// error rows when the result is service::kErrors.
class DataService
{
public:
    virtual ~DataService() = default;
    virtual int call(const QString& programId, const QString& operationCode,
                     const DataPacket& input, QList<DataPacket>& results, DataPacket& errors) = 0;
    int call(const Request& request, const DataPacket& input, QList<DataPacket>& results,
             DataPacket& errors)
    {
        return call(request.programId, request.code, input, results, errors);
    }
};

}  // namespace krb
