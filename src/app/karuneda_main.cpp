/*
 * Starts the program: it builds the application with its Japanese font and message layer and
 * refuses to run when the single-instance lock is already held. It then creates the
 * server-connection module, the error module and the main form under a busy cursor, and runs the
 * event loop maximized. Teardown detaches the message layer, destroys the main form and releases
 * the instance lock last.
 */
#include "app_core/app_server_connection.h"
#include "platform/single_instance.h"
#include "shell/busy_cursor.h"
#include "app_core/error_table.h"
#include "shell/karuneda_application.h"
#include "shell/layout_probe.h"
#include "shell/main_form.h"
#include "shell/messages.h"
#include "shell/screen_registry.h"

#include <QScreen>

#include <memory>

int main(int argc, char* argv[])
{
    krb::KarunedaApplication app(argc, argv);
    krb::KarunedaApplication::setApplicationName(QStringLiteral("カルネダ"));
    krb::KarunedaApplication::useJapaneseFont();
    krb::QtMessageLayer messages;
    krb::LayoutProbe::startFromEnvironment();

    krb::SingleInstance instance;
    if (!instance.tryAcquire()) {
        messages.error(krb::secondStartText());
        return 1;
    }

    std::unique_ptr<krb::TdmlP100C> serverModule;
    std::unique_ptr<krb::TdmlComERR> errorModule;
    // Declared outside the block so they outlive the BusyCursor, whose wait cursor ends when the
    // block closes.
    std::unique_ptr<krb::TMainForm> mainForm;
    {
        krb::BusyCursor busy;
        serverModule = std::make_unique<krb::TdmlP100C>();
        errorModule = std::make_unique<krb::TdmlComERR>();
        krb::TMainForm::Setup setup;
        setup.serverModule = serverModule.get();
        krb::registerProgramScreens(setup.screens);
        mainForm = std::make_unique<krb::TMainForm>(messages, *errorModule, std::move(setup));
    }
    messages.setParentWidget(mainForm.get());
    app.setMessageLayer(&messages);
    // Without a window manager a maximized window keeps its own size: give it the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        mainForm->setGeometry(screen->availableGeometry());
    mainForm->showMaximized();
    const int code = app.exec();
    // The message layer's parent widget is the main form, so it is detached before the form is
    // destroyed on the next line.
    app.setMessageLayer(nullptr);
    mainForm.reset();
    instance.release();
    return code;
}
