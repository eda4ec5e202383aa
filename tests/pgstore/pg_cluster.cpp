/*
 * Runs a throwaway PostgreSQL cluster for tests inside a temporary folder. start creates it with
 * initdb, starts it through restart and launches a detached watchdog; settings and createDatabase
 * then give tests a way to connect. The server listens only on a Unix socket in that folder. Every
 * server program goes through run, which drops to the user nobody when the process is root.
 * m_running records whether the server is up, so the destructor stops it only then, while
 * stopImmediately and restart let a test stop the server abruptly and start it again on the same
 * data.
 */
#include "pg_cluster.h"

#include "data/table_store.h"
#include "pgstore/pg_connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <pwd.h>
#include <unistd.h>

namespace krb::test {

namespace {

// The newest PostgreSQL installed the Debian way; empty when there is none.
QString postgresBin()
{
    // Each major version sits under its own folder here; sorting numerically puts 9 before 16, and
    // the newest with an executable initdb wins.
    const QDir base(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = base.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    for (auto v = versions.crbegin(); v != versions.crend(); ++v) {
        const QString bin = base.filePath(*v + QStringLiteral("/bin"));
        if (QFileInfo(bin + QStringLiteral("/initdb")).isExecutable()) return bin;
    }
    return {};
}

bool asRoot()
{
    // PostgreSQL refuses to run as root, so root runs its programs as nobody.
    return ::geteuid() == 0;
}

// A process that outlives a test that crashed: once the test's process is gone it stops
// the cluster and removes its folder (after a regular end both are gone already).
void startWatchdog(const QStringList& stopCommand, const QString& folder)
{
    // The script polls the test's pid every second with kill -0; once it is gone it runs the stop
    // command passed after the first two arguments and removes the folder. "pg-watchdog" fills $0.
    static const QString script =
        QStringLiteral("test=$1; folder=$2; shift 2; "
                       "while kill -0 \"$test\" 2>/dev/null; do sleep 1; done; "
                       "\"$@\" >/dev/null 2>&1; rm -rf \"$folder\"");
    QProcess::startDetached(QStringLiteral("sh"),
                            QStringList{QStringLiteral("-c"), script, QStringLiteral("pg-watchdog"),
                                        QString::number(QCoreApplication::applicationPid()), folder}
                                + stopCommand);
}

}  // namespace

PgCluster::PgCluster() : m_bin(postgresBin()) {}

PgCluster::~PgCluster()
{
    if (m_running) {
        QString ignored;
        pgCtl({QStringLiteral("stop"), QStringLiteral("-m"), QStringLiteral("immediate")},
              &ignored);
    }
}

bool PgCluster::run(const QString& program, const QStringList& args, QString* error)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // As root, the program runs as nobody through runuser.
    if (asRoot())
        p.start(QStringLiteral("runuser"),
                QStringList{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"),
                            m_bin + u'/' + program}
                    + args);
    else
        p.start(m_bin + u'/' + program, args);
    // A run has two minutes at most; a timeout, a crash or a nonzero exit fails with the program's
    // merged output.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("%1 failed: %2").arg(program, QString::fromLocal8Bit(p.readAll()));
        return false;
    }
    return true;
}

bool PgCluster::pgCtl(const QStringList& args, QString* error)
{
    // -w waits until start or stop completes; the server log sits beside the data folder.
    return run(QStringLiteral("pg_ctl"),
               QStringList{QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")),
                           QStringLiteral("-w"), QStringLiteral("-l"),
                           m_dir.filePath(QStringLiteral("postgres.log"))}
                   + args,
               error);
}

bool PgCluster::start(QString* error)
{
    if (m_bin.isEmpty()) {
        *error = QStringLiteral("PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/"
                                "initdb): run scripts/setup");
        return false;
    }
    if (!m_dir.isValid()) {
        *error = QStringLiteral("no temporary folder for the cluster");
        return false;
    }
    if (asRoot()) {
        const passwd* nobody = ::getpwnam("nobody");
        // nobody must own the folder to create the data and the socket in it.
        if (!nobody
            || ::chown(QFile::encodeName(m_dir.path()).constData(), nobody->pw_uid, nobody->pw_gid)
                   != 0) {
            *error = QStringLiteral("cannot hand %1 to the user nobody").arg(m_dir.path());
            return false;
        }
    }
    // Creates a trust-authenticated superuser krb with UTF8 encoding and no locale; --no-sync
    // skips flushing the files to disk.
    if (!run(QStringLiteral("initdb"),
             {QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("-U"),
              QStringLiteral("krb"), QStringLiteral("-A"), QStringLiteral("trust"),
              QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--no-locale"),
              QStringLiteral("--no-sync")},
             error))
        return false;
    if (!restart(error)) return false;
    QStringList stop{m_bin + QStringLiteral("/pg_ctl"),
                     QStringLiteral("-D"),
                     m_dir.filePath(QStringLiteral("data")),
                     QStringLiteral("stop"),
                     QStringLiteral("-m"),
                     QStringLiteral("immediate")};
    // As root, the stop command is wrapped in runuser as well, like every call through run.
    if (asRoot())
        stop = QStringList{QStringLiteral("runuser"), QStringLiteral("-u"),
                           QStringLiteral("nobody"), QStringLiteral("--")}
               + stop;
    startWatchdog(stop, m_dir.path());
    return true;
}

bool PgCluster::restart(QString* error)
{
    // An empty listen_addresses turns TCP off, so the socket in the temporary folder, which
    // settings names as host, is the only way in.
    const QString options = QStringLiteral("-c listen_addresses='' -c unix_socket_directories='%1' "
                                           "-c fsync=on -c max_connections=40")
                                .arg(m_dir.path());
    if (!pgCtl({QStringLiteral("start"), QStringLiteral("-o"), options}, error)) return false;
    m_running = true;
    return true;
}

bool PgCluster::stopImmediately(QString* error)
{
    if (!pgCtl({QStringLiteral("stop"), QStringLiteral("-m"), QStringLiteral("immediate")}, error))
        return false;
    m_running = false;
    return true;
}

PgSettings PgCluster::settings(const QString& dbname) const
{
    PgSettings s;
    s.host = m_dir.path();
    // The port still names the socket file when TCP is off.
    s.port = QStringLiteral("5432");
    s.dbname = dbname;
    s.user = QStringLiteral("krb");
    return s;
}

bool PgCluster::createDatabase(const QString& dbname, QString* error)
{
    try {
        PgConnection conn;
        // Connects to the postgres database that initdb creates, since the new one does not exist
        // yet; a failure in connect or exec arrives as a StoreError whose message goes to error.
        conn.connect(settings(QStringLiteral("postgres")));
        conn.exec("CREATE DATABASE " + quotedName(dbname));
        return true;
    } catch (const StoreError& e) {
        *error = e.message();
        return false;
    }
}

}  // namespace krb::test
