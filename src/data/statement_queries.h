#pragma once

#include "data/operation_context.h"

namespace krb::ops {

// Read side of the statement table. Where the caller supplies a result layout it passes
// it as results[i] (an empty packet); statement-layout results are built here.

// conditions: 主催名, 開始日付, 終了日付, 伝票番号; results[0]: slip/member list layout.
int GetDempyoIchiran(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results);
// conditions: 主催名, 開始日付, 終了日付; results[0]: slip/member list layout.
int GetKaiinIchiran(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results);
// conditions (untrimmed): 主催名, 伝票日付, 伝票番号, 会員名略称; results[0]: statement rows.
int GetDempyoMeisai(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results);
// conditions: 主催名, 開始日付, 終了日付, 略称; results[0] sales lines, results[1] purchases.
int GetKeisanSyoMeisai(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results);
// conditions: 主催名, 伝票日付, 略称; results[0] daily sales totals, [1] daily purchases.
int GetNichiSyukei(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results);
// conditions: 主催名, 開始日付, 終了日付; results[0]: period member totals layout.
int GetKikanSyukei(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results);
// Empties the numbering table.
int ClearSaiban(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results);

}  // namespace krb::ops
