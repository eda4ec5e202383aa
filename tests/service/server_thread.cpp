/*
 * Runs an AppServer on its own thread for the service tests, with a fixed key, a fixed clock and
 * loopback client settings. launch() hands a fresh promise to run(). run() fulfils it once the
 * server listens, or as soon as opening or listening fails, so the caller never waits forever.
 * stop() ends the event loop, after which run() closes connections and records the rows, the
 * result of an optional save and the journal's pending count.
 */
#include "server_thread.h"

#include "data/folder_store.h"
#include "platform/password_hash.h"
#include "service/app_server.h"
#include "service/client_settings.h"
#include "service/request_log.h"
#include "table_requests.h"

#include <QDir>

namespace krb::test {

QByteArray testKey()
{
    // Function-local static: the hash is computed once, on first use, and the same key is returned
    // afterwards.
    static const QByteArray key = *secretKey(password::hash(QStringLiteral("交換会の合言葉"), 1000));
    return key;
}

QDateTime testClock() { return QDateTime(QDate(2025, 4, 1), QTime(10, 0)); }

ClientSettings loopbackSettings(quint16 port, QByteArray key)
{
    ClientSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    s.key = std::move(key);
    return s;
}

ServerThread::ServerThread(const QString& folder, ServerOptions options)
    : ServerThread(
        [folder] {
            return std::make_unique<FolderStore>(folder, QStringLiteral("karuneda-server"));
        },
        folder, std::move(options))
{
}

ServerThread::ServerThread(StoreMaker makeStore, const QString& logFolder, ServerOptions options)
    : m_makeStore(std::move(makeStore)), m_options(std::move(options)),
      m_logPath(QDir(logFolder).filePath(QStringLiteral("server.log")))
{
}

ServerThread::~ServerThread() { stop(); }

bool ServerThread::launch()
{
    // A new promise for each launch, since a promise can be fulfilled only once.
    m_ready = std::promise<void>();
    std::future<void> ready = m_ready.get_future();
    start();
    ready.wait();
    return m_port != 0;
}

void ServerThread::stop()
{
    quit();
    wait();
}

void ServerThread::run()
{
    {
        const std::unique_ptr<TableStore> store = m_makeStore();
        RequestLog log(m_logPath, false);
        // On failure the promise is still fulfilled, so launch() returns with port 0 and the error
        // set.
        if (!store->open(&m_error)) {
            m_ready.set_value();
            return;
        }
        AppServer server(store->tables(), store.get(), m_options, log);
        server.setClock(testClock);
        if (!server.listen(&m_error)) {
            m_ready.set_value();
            return;
        }
        m_port = server.serverPort();
        m_ready.set_value();
        exec();
        server.closeConnections();
        // Rows are taken before any save, and are cleared if the save fails, so a failed save
        // shows as no rows.
        m_rows = allRows(store->tables());
        if (m_saveAtStop && !store->save(&m_error)) m_rows.clear();
        const auto* folder = dynamic_cast<const FolderStore*>(store.get());
        // Read after any save, so with saveAtStop the count reflects the emptied journal.
        m_journalRecords = folder ? folder->folder().journal().pendingRecords() : -1;
    }
}

}  // namespace krb::test
