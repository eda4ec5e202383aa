#pragma once

#include "data/data_service.h"

#include <QHash>
#include <QStringList>

#include <memory>
#include <optional>

namespace krb {
class LocalDataService;
class MainTables;
}  // namespace krb

namespace krb::test {

// The data service tests hand to screens: the in-program service over the given main
// tables, except where a test forces the answer, for one request or for every request.
// Forced answers carry the error rows set with setErrors. Every request is counted and
// logged.
class FakeDataService : public DataService
{
public:
    // Without tables every request not forced answers service::kNoData.
    FakeDataService();
    explicit FakeDataService(MainTables& tables);
    ~FakeDataService() override;

    int call(const QString& programId, const QString& code, const DataPacket& input,
             QList<DataPacket>& results, DataPacket& errors) override;

    // This request answers result instead of being served.
    void force(const Request& request, int result) { m_forced.insert(name(request), result); }
    // Every request answers result, except requests forced on their own.
    void forceAll(int result) { m_forcedAll = result; }
    // The error rows (ERRORCD, ERRORMSG) forced answers carry.
    void setErrors(const QList<QStringList>& rows);
    void setError(const QString& code, const QString& message) { setErrors({{code, message}}); }

    // How often this request was seen.
    int calls(const Request& request) const { return m_calls.value(name(request)); }
    // The operation codes asked, each once, in the order first asked.
    QStringList codes() const;
    // The program IDs of every request, in order.
    QStringList programIds() const;

    // The in-program service behind (its operator, its clock); only with tables.
    LocalDataService& local() { return *m_local; }

    // "programId/code", the form requests lists them in.
    static QString name(const Request& request);

    QStringList requests;  // "programId/code" of every request, in order

private:
    std::unique_ptr<LocalDataService> m_local;
    QHash<QString, int> m_forced;
    std::optional<int> m_forcedAll;
    DataPacket m_errorRows;
    QHash<QString, int> m_calls;
};

}  // namespace krb::test
