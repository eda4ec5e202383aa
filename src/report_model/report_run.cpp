/*
 * Helpers the report forms share: building a one-row condition packet, sending a statement query
 * and reporting its failure, and recording output failures with their reason.
 */
#include "report_model/report_run.h"

#include "data/client_table.h"
#include "data/currency.h"
#include "data/data_service.h"
#include "data/table_layouts.h"
#include "app_core/error_table.h"
#include "app_core/request_failure.h"
#include "app_core/screen_context.h"

namespace krb {

DataPacket reportConditions(const QList<QPair<QString, QString>>& values)
{
    ClientTable search(QStringLiteral("cdsSearch"), layouts::queryConditions().fields);
    // CreateDataSet must come before Append, and Post commits the row before GetData packs the
    // table.
    search.CreateDataSet();
    search.Append();
    for (const auto& [column, value] : values) search.FieldByName(column).SetAsString(value);
    search.Post();
    return search.GetData();
}

int requestReportData(const ScreenContext& context, const Request& request,
                      const DataPacket& conditions, QList<DataPacket>& results)
{
    DataPacket errors;
    const int result = context.data.call(request, conditions, results, errors);
    // Non-negative results and the service's no-data code return quietly. Only other negative
    // codes are reported, and the caller still receives the code.
    if (result >= 0 || result == service::kNoData) return result;
    ReportRequestFailure(context, result, errors, QStringLiteral("E00003"),
                         QStringLiteral("抽出に失敗しました。"));
    return result;
}

void addOutputFailure(ClientTable& errors, const QString& why)
{
    AddError(errors, QStringLiteral("計算書"), QStringLiteral("出力処理失敗"));
    if (!why.isEmpty()) AddError(errors, QStringLiteral("計算書"), why);
}

QString failureReason(const std::exception& error)
{
    // Only a CurrencyOverflow yields a message; dynamic_cast on the pointer gives null for any
    // other exception type.
    return dynamic_cast<const CurrencyOverflow*>(&error) ? CurrencyOverflow::message()
                                                         : QString();
}

}  // namespace krb
