#pragma once

#include "data/data_packet.h"
#include "service/client_settings.h"

#include <QList>
#include <QMap>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

class QThread;

namespace krb::test {

// The slips the load tests save. Client c's slip n has a few lines whose product names
// tag them ("C<c>S<n>L<line>"), so every stored line can be traced back to what was sent.
QString loadSeller(int client);
int loadSlipLines(int slip);  // 1 to 4
qint64 loadLineYen(int client, int slip, int line);
DataPacket loadSlipRequest(int client, int slip);

// Clients on threads of their own, each with its own RemoteDataService, saving new slips
// until each has `slipsPerClient` acknowledged. A save that gives -999 is not repeated
// (it may or may not have been stored): the client goes on with its next slip, after a
// short pause, so a server that is down is not hammered. So does a save the server
// refuses with a database error (-9 with an "ORA" row: nothing was stored).
class SlipLoad
{
public:
    SlipLoad(ClientSettings settings, int clients, int slipsPerClient);
    ~SlipLoad();

    void start();
    // Waits until every client is done; false when a client gave up (too many failures)
    // or got an answer other than 0 or -999.
    bool wait();

    int acknowledgedCount() const { return m_acknowledgedCount.load(); }
    int connectionLostCount() const { return m_lostCount.load(); }
    int databaseRefusalCount() const { return m_refusedCount.load(); }
    // Per client: the slips whose save returned 0.
    const std::vector<QList<int>>& acknowledged() const { return m_acknowledged; }

private:
    void run(int client);

    ClientSettings m_settings;
    int m_slipsPerClient;
    std::vector<QList<int>> m_acknowledged;
    std::vector<std::unique_ptr<QThread>> m_threads;
    std::atomic<int> m_acknowledgedCount{0};
    std::atomic<int> m_lostCount{0};
    std::atomic<int> m_refusedCount{0};
    std::atomic<bool> m_failed{false};
};

// Checks statement lines against what was acknowledged: every acknowledged slip stored
// once with each of its lines, every stored slip whole (all its lines, none twice, one
// slip number), no two slips sharing a number. The first problem found; empty when none.
QString checkStoredSlips(const DataPacket& statementLines,
                         const std::vector<QList<int>>& acknowledged);

// Per seller: the sum of the amounts of the acknowledged slips.
QMap<QString, qint64> sentTotals(const std::vector<QList<int>>& acknowledged);
// Per seller: the sum of 金額 of statement lines.
QMap<QString, qint64> lineTotals(const DataPacket& statementLines);
// Per seller: 総合計 of a period totals result.
QMap<QString, qint64> periodTotals(const DataPacket& totals);

// A condition row with no condition: every line, every member.
DataPacket noConditions();

}  // namespace krb::test
