#pragma once

#include "service/client_settings.h"
#include "service/server_options.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>
#include <future>
#include <memory>

namespace krb {
class TableStore;
}

namespace krb::test {

// The key of the shared secret the service tests use.
QByteArray testKey();
// The moment the test servers stamp rows with.
QDateTime testClock();
// A client's settings for a test server on this machine's loopback port.
ClientSettings loopbackSettings(quint16 port, QByteArray key = testKey());

// An AppServer on a thread of its own over a table folder opened as karuneda-server
// opens it (lock, files, journal replay), or over another store, so a blocking client can
// run on the test's thread. After stop() the tables' rows and the journal's record count
// are kept.
class ServerThread : public QThread
{
public:
    using StoreMaker = std::function<std::unique_ptr<TableStore>()>;

    ServerThread(const QString& folder, ServerOptions options);
    // The store is made and opened on the server's thread; the log goes into logFolder.
    ServerThread(StoreMaker makeStore, const QString& logFolder, ServerOptions options);
    ~ServerThread() override;

    // Starts the thread and waits until the server listens (or failed to).
    bool launch();
    quint16 port() const { return m_port; }
    QString error() const { return m_error; }
    // Ends the server's loop; nothing is saved, the journal keeps what was answered,
    // unless saveAtStop: then the tables are saved and the journal emptied, as the
    // executable's stop does.
    void stop();
    void setSaveAtStop(bool save) { m_saveAtStop = save; }

    QStringList rowsAtStop() const { return m_rows; }
    // -1 for a store without a journal.
    int journalRecordsAtStop() const { return m_journalRecords; }
    QString logPath() const { return m_logPath; }

protected:
    void run() override;

private:
    StoreMaker m_makeStore;
    ServerOptions m_options;
    QString m_logPath;
    std::promise<void> m_ready;
    quint16 m_port = 0;
    QString m_error;
    QStringList m_rows;
    int m_journalRecords = -1;
    bool m_saveAtStop = false;
};

}  // namespace krb::test
