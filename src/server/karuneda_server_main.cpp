// karuneda-server: serves one table folder or PostgreSQL database to the program's server
// mode.
#include "app_core/startup_config.h"
#include "platform/stop_signals.h"
#include "server/server_config.h"
#include "server/store_choice.h"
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

    // Listening comes first so settings that forbid it stop the start before the store is
    // locked; nothing is served before the event loop runs, after the tables are loaded.
    const std::unique_ptr<TableStore> store = makeStore(*config);
    AppServer server(store->tables(), store.get(), config->options, log);
    if (!server.listen(&error)) return failStart(log, error);
    if (!store->open(&error)) return failStart(log, error);
    for (const QString& note : store->notes()) log.write(note);
    log.write(QStringLiteral("serving %1").arg(store->description()));

    QObject::connect(&stop, &StopSignals::stopRequested, &app, [&](const QString& name) {
        log.write(QStringLiteral("stopping (%1)").arg(name));
        server.shutdown();
        QString saveError;
        if (store->save(&saveError)) {
            log.write(QStringLiteral("%1; stopped").arg(store->savedNote()));
            app.exit(0);
        } else {
            log.write(QStringLiteral("tables not saved: %1").arg(saveError));
            app.exit(1);
        }
    });
    QObject::connect(&server, &AppServer::storeFailed, &app, [&] {
        // Not saved: the tables hold changes no client was told of; the next start
        // replays what the journal kept.
        log.write(QStringLiteral("stopped without saving; restart to replay the journal"));
        app.exit(1);
    });
    return app.exec();
}
