#pragma once

#include <QString>

namespace krb {

class DataPacket;
struct ScreenContext;

// The message of a request whose connection to the server was lost.
QString connectionLostText();

// Shows a failed data-service request the way every screen and report does: a lost
// connection as its message; otherwise the error rows the service returned (or the fallback
// code and message when it returned none) in the error table, shown to the user. Gives the
// error class, empty when nothing was shown as an error list.
QString ReportRequestFailure(const ScreenContext& context, int result, const DataPacket& errors,
                             const QString& fallbackCode, const QString& fallbackMessage);

}  // namespace krb
