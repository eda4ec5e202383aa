#pragma once

#include "data/operation_context.h"


namespace krb::ops {

// Member, staff, product and rate tables. Each takes the input packet and fills
// results[0] (a copy of the table's layout) where it returns rows.

int GetKaiinMaster(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results);
int FindKaiin(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results);
int FindOrAddKaiin(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results);
int UpdateKaiin(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results);

int GetTantoMaster(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results);
int UpdateTanto(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results);

// GetSyohinMaster is FindSyohin with no conditions: one operation code serves both.
int FindSyohin(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results);
int UpdateSyohin(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results);

int GetZeiritsuMaster(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results);
int UpdateZeiritsu(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results);
int GetZeiritsuInUse(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results);

int ClearKaiin(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results);
int ClearTanto(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results);
int ClearSyohin(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results);
int ClearZeiritsu(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results);
int ClearKeisansyo(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results);

// The field of a master besides its key whose texts no two rows may share (the member's
// short name, by which slips find the member); empty for the other tables.
QString UniqueTextField(const QString& tableName);

}  // namespace krb::ops
