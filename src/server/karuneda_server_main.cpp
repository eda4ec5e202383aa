// karuneda-server: serves one table folder to the program's server mode.
#include "app_core/startup_config.h"
#include "data/journaled_folder.h"
#include "server/server_config.h"
#include "server/stop_signals.h"
#include "service/app_server.h"
#include "service/request_log.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

using namespace krb;

namespace {

int failStart(RequestLog& log, const QString& message)
{
    log.write(QStringLiteral("not started: %1").arg(message));
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("karuneda-server"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("カルネダ application server"));
    parser.addHelpOption();
    const QCommandLineOption configOption(
        QStringLiteral("config"), QStringLiteral("The configuration (default ../ENV/KRB.INI)."),
        QStringLiteral("PATH"), config::defaultIniPath());
    parser.addOption(configOption);
    parser.process(app);

    QString error;
    const std::optional<ServerConfig> config =
        readServerConfig(parser.value(configOption), &error);
    if (!config) {
        RequestLog console;
        return failStart(console, error);
    }
    RequestLog log(config->logPath);
    // From here a stop signal waits for the event loop instead of ending the process.
    StopSignals stop;

    // Listening comes first so settings that forbid it stop the start before the folder is
    // locked; nothing is served before the event loop runs, after the tables are loaded.
    JournaledFolder folder(config->tableFolder, QStringLiteral("karuneda-server"));
    AppServer server(folder.tables(), &folder.journal(), config->options, log);
    if (!server.listen(&error)) return failStart(log, error);
    if (!folder.open(&error)) return failStart(log, error);
    const Journal::OpenReport& report = folder.report();
    if (report.restored > 0)
        log.write(QStringLiteral("journal: %1 requests restored").arg(report.restored));
    if (!report.problem.isEmpty())
        log.write(QStringLiteral("journal: %1 (set aside as %2)")
                      .arg(report.problem, report.asidePath));
    if (report.saveNow && !folder.save(&error)) return failStart(log, error);

    log.write(QStringLiteral("serving %1").arg(config->tableFolder));

    QObject::connect(&stop, &StopSignals::stopRequested, &app, [&](const QString& name) {
        log.write(QStringLiteral("stopping (%1)").arg(name));
        server.shutdown();
        QString saveError;
        if (folder.save(&saveError)) {
            log.write(QStringLiteral("tables saved, journal emptied; stopped"));
            app.exit(0);
        } else {
            log.write(QStringLiteral("tables not saved: %1").arg(saveError));
            app.exit(1);
        }
    });
    QObject::connect(&server, &AppServer::journalFailed, &app, [&] {
        // Not saved: the tables hold changes no client was told of; the next start
        // replays what the journal kept.
        log.write(QStringLiteral("stopped without saving; restart to replay the journal"));
        app.exit(1);
    });
    return app.exec();
}
