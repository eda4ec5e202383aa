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
    if (table.IsEmpty()) {
        if (fallbackCode.isEmpty()) return {};
        AddError(table, fallbackCode, fallbackMessage);
    }
    return context.errors.ShowErrors(table);
}

}  // namespace krb
