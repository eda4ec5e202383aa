#pragma once

#include "data/data_packet.h"
#include "data/operation_context.h"

namespace krb {

// The one row of the usage log (cdsKRB) that records a start of work: 使用用途 "起動開始",
// the operator's user code and PC name. Sent as requests::UsageEntry.
DataPacket usageEntryPacket(const Operator& op);

}  // namespace krb
