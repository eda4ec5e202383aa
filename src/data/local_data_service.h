#pragma once

#include "data/data_service.h"
#include "data/operation_context.h"

#include <QDateTime>

#include <functional>

namespace krb {

class ChangeSink;
class MainTables;

// The data service on the program's own tables: dispatches each (program ID,
// operation code) to the in-program operation. An unknown pair or a failure that
// escapes an operation gives service::kErrors with one "SYS" error row: "SYS00001" an
// unknown request, "SYS00002" a failure of the tables, "SYS00003" a money total or
// product beyond the currency's range; a store that refuses a change set gives its own
// code (StoreError). Nothing here throws.
//
// A request that changes tables runs in a recording scope over the six file tables: its
// change set goes to the change sink (the journal) before the answer, and a request that
// fails, is refused (error rows) or whose change set the sink cannot keep leaves the
// tables as they were.
class LocalDataService : public DataService
{
public:
    explicit LocalDataService(MainTables& tables);

    void setOperator(const Operator& op) { m_operator = op; }
    const Operator& op() const { return m_operator; }
    // The clock the operations stamp rows with (tests fix it).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    // Where change sets go; none: they are only used to undo.
    void setChangeSink(ChangeSink* sink) { m_sink = sink; }

    using DataService::call;
    int call(const QString& programId, const QString& operationCode, const DataPacket& input,
             QList<DataPacket>& results, DataPacket& errors) override;

    // Whether the request changes tables (an update or a clear), so a command-line
    // caller knows to save afterwards; false for unknown requests.
    static bool changesTables(const QString& programId, const QString& operationCode);
    // Whether the pair is known.
    static bool knows(const QString& programId, const QString& operationCode);

private:
    MainTables& m_tables;
    Operator m_operator;
    std::function<QDateTime()> m_clock;
    ChangeSink* m_sink = nullptr;
};

// An error packet with one row.
DataPacket errorPacket(const QString& code, const QString& message);

}  // namespace krb
