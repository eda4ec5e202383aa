/*
 * Answers data-service calls for screen tests. call logs each request as "programId/code" and
 * bumps its count, then returns a forced result with the stored error rows, or hands the call to
 * the LocalDataService over the tables, or returns kNoData when there are none. setErrors builds
 * the error packet once from text rows, and every forced answer copies that packet. codes and
 * programIds read back the request log.
 */
#include "fake_data_service.h"

#include "data/client_table.h"
#include "data/local_data_service.h"
#include "data/schema.h"
#include "test_support.h"

namespace krb::test {

FakeDataService::FakeDataService() = default;

FakeDataService::FakeDataService(MainTables& tables)
    : m_local(std::make_unique<LocalDataService>(tables))
{
}

FakeDataService::~FakeDataService() = default;

int FakeDataService::call(const QString& programId, const QString& code,
                          const DataPacket& input, QList<DataPacket>& results,
                          DataPacket& errors)
{
    const QString request = programId + QLatin1Char('/') + code;
    // The count and the log take the request before forcing is decided, so forced requests also
    // show in calls, codes and programIds.
    ++m_calls[request];
    requests << request;
    std::optional<int> forced = m_forcedAll;
    // A per-request force overrides forceAll: with forceAll(5) and force(A, 0), A answers 0 and
    // every other request answers 5.
    if (m_forced.contains(request)) forced = m_forced.value(request);
    if (forced) {
        // A forced answer overwrites errors and leaves results as the caller passed it.
        errors = m_errorRows;
        return *forced;
    }
    if (!m_local) return service::kNoData;
    return m_local->call(programId, code, input, results, errors);
}

QString FakeDataService::name(const Request& request)
{
    return QString(request.programId) + QLatin1Char('/') + request.code;
}

void FakeDataService::setErrors(const QList<QStringList>& rows)
{
    ClientTable table;
    table.SetDeclaredFields({FieldDef::text(schema::errors::ErrorCD, 10),
                             FieldDef::text(schema::errors::ErrorMsg, 512)});
    fillTable(table, rows);
    m_errorRows = table.GetData();
}

QStringList FakeDataService::codes() const
{
    QStringList out;
    for (const QString& request : requests) {
        // Section 1 with no end index keeps everything after the first slash, so a code holding a
        // slash comes back whole.
        const QString code = request.section(QLatin1Char('/'), 1);
        if (!out.contains(code)) out << code;
    }
    return out;
}

QStringList FakeDataService::programIds() const
{
    QStringList ids;
    for (const QString& request : requests) ids << request.section(QLatin1Char('/'), 0, 0);
    return ids;
}

}  // namespace krb::test
