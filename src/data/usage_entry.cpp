/*
 * Builds a one-row packet from a fresh cdsKRB table. Three of its five fields are filled from
 * fixed text and the operator; the other two are not set here.
 */
#include "data/usage_entry.h"

#include "data/client_table.h"
#include "data/schema.h"
#include "data/table_layouts.h"

namespace krb {

DataPacket usageEntryPacket(const Operator& op)
{
    const TableLayout layout = layouts::krb();
    ClientTable log(layout.tableName, layout.fields);
    log.CreateDataSet();
    log.Append();
    log.FieldByName(schema::usageLog::ShiyoYoto).SetAsString(QStringLiteral("起動開始"));
    log.FieldByName(schema::usageLog::ShiyosyaNM).SetAsString(op.userCd);
    log.FieldByName(schema::usageLog::ShiyoSochiNM).SetAsString(op.pcName);
    log.Post();
    return log.GetData();
}

}  // namespace krb
