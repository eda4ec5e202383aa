#pragma once

#include <QString>

namespace krb {

class DataPacket;
struct ScreenContext;

// The message of a request whose connection to the server was lost.
QString connectionLostText();

// Shows a failed data-service request the way every screen and report does: a lost
// connection as its message; otherwise the error rows the service returned (or the fallback
// code and message when it returned none) in the error table, shown to the user; with
// neither, the error presentation's notice that no message was set (except for "no data",
// which the caller reports). Gives the error class, empty when no error list was shown.
QString ReportRequestFailure(const ScreenContext& context, int result, const DataPacket& errors,
                             const QString& fallbackCode, const QString& fallbackMessage);

}  // namespace krb
