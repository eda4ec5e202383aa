#pragma once

#include "data/operation_context.h"

namespace krb::ops {

// Slips are the statement rows sharing 主催名, 伝票日付, 伝票番号 and 会員名略称.

// input: the caller's empty organizer list (主催名, 最小伝票日付, 最大伝票日付);
// results[0]: that list filled. Leaves the statement table ordered by 主催名 alone.
int GetShusaiIchiran(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results);
// input: 主催名, 伝票日付, 会員名略称; results[0]: one row per run of a slip number, then "新規".
int GetDempyoNoIchiran(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results);
// input: 主催名, 伝票日付, 伝票番号, 会員名略称; results[0]: the slip's lines.
int GetUriageMeisai(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results);
// input: the slip's marked working lines; numbers a new slip.
int UpdateDempyo(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results);

}  // namespace krb::ops
