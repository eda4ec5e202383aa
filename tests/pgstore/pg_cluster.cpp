#include "pg_cluster.h"

#include "data/table_store.h"
#include "pgstore/pg_connection.h"

#include <QDir>
#include <QProcess>

#include <pwd.h>
#include <unistd.h>

namespace krb::test {

namespace {

// The newest PostgreSQL installed the Debian way; empty when there is none.
QString postgresBin()
{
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
    return ::geteuid() == 0;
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
    if (asRoot())
        p.start(QStringLiteral("runuser"),
                QStringList{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"),
                            m_bin + u'/' + program}
                    + args);
    else
        p.start(m_bin + u'/' + program, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("%1 failed: %2").arg(program, QString::fromLocal8Bit(p.readAll()));
        return false;
    }
    return true;
}

bool PgCluster::pgCtl(const QStringList& args, QString* error)
{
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
        if (!nobody
            || ::chown(QFile::encodeName(m_dir.path()).constData(), nobody->pw_uid, nobody->pw_gid)
                   != 0) {
            *error = QStringLiteral("cannot hand %1 to the user nobody").arg(m_dir.path());
            return false;
        }
    }
    if (!run(QStringLiteral("initdb"),
             {QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("-U"),
              QStringLiteral("krb"), QStringLiteral("-A"), QStringLiteral("trust"),
              QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--no-locale"),
              QStringLiteral("--no-sync")},
             error))
        return false;
    return restart(error);
}

bool PgCluster::restart(QString* error)
{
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
    s.port = QStringLiteral("5432");
    s.dbname = dbname;
    s.user = QStringLiteral("krb");
    return s;
}

bool PgCluster::createDatabase(const QString& dbname, QString* error)
{
    try {
        PgConnection conn;
        conn.connect(settings(QStringLiteral("postgres")));
        conn.exec("CREATE DATABASE " + quotedName(dbname));
        return true;
    } catch (const StoreError& e) {
        *error = e.message();
        return false;
    }
}

}  // namespace krb::test
