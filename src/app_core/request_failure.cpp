#include "app_core/request_failure.h"

#include "app_core/error_presenter.h"
#include "app_core/error_table.h"
#include "app_core/message_layer.h"
#include "app_core/screen_context.h"
#include "data/client_table.h"
#include "data/data_packet.h"
#include "data/data_service.h"

namespace krb {

QString connectionLostText()
{
    return QStringLiteral("サーバーとのセッションが切断されました。再実行して下さい。");
}

QString ReportRequestFailure(const ScreenContext& context, int result, const DataPacket& errors,
                             const QString& fallbackCode, const QString& fallbackMessage)
{
    if (result == service::kConnectionLost) {
        context.messages.error(connectionLostText());
        return {};
    }
    ClientTable& table = context.cdsError;
    if (table.Active()) table.EmptyDataSet();
    else table.CreateDataSet();
    AddReturnedErrors(table, errors);
    if (table.IsEmpty() && !fallbackCode.isEmpty()) AddError(table, fallbackCode, fallbackMessage);
    // A failure without a word of its own is still shown: the error presentation tells
    // the user that no message was set. Only "no data" may pass silently; its callers
    // say it in their own words.
    if (table.IsEmpty() && result == service::kNoData) return {};
    return context.errors.ShowErrors(table);
}

}  // namespace krb
