#pragma once

#include "data/data_packet.h"
#include "data/requests.h"

#include <QList>
#include <QPair>
#include <QString>

#include <exception>

namespace krb {

class ClientTable;
struct ScreenContext;

// What the report forms share while they run: their requests and their failures.

// A one-row condition table for a statement query, with the given values (column, value)
// in the columns the queries read; the values are kept exactly as given.
DataPacket reportConditions(const QList<QPair<QString, QString>>& values);

// Sends a report's statement query through the data service and gives its result. A
// failure is told at once: a lost connection by its message, any
// other failure in the error dialog, with the service's error rows or, when it sent
// none, "E00003" "抽出に失敗しました。".
int requestReportData(const ScreenContext& context, const Request& request,
                      const DataPacket& conditions, QList<DataPacket>& results);

// Records a run that could not be built or output: "計算書" "出力処理失敗", followed by
// the output's own reason when there is one.
void addOutputFailure(ClientTable& errors, const QString& why = {});
// The reason to record for a run that stopped on error: the message of a money total
// beyond the currency's range; empty for other failures (a table refusing a value).
QString failureReason(const std::exception& error);

}  // namespace krb
