#include "tools/report_command.h"
#include "tools/tool_commands.h"

#include <QApplication>
#include <QFile>

// krbtool's report command. It lays out text with the GUI's fonts but never shows a
// window, so it runs on the offscreen platform unless told otherwise.
int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    krb::ToolCommands::addCommand(krb::reportCommand());

    QFile in;
    QFile out;
    QFile err;
    in.open(stdin, QIODevice::ReadOnly);
    out.open(stdout, QIODevice::WriteOnly);
    err.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);
    return krb::ToolCommands::run(app.arguments().mid(1), in, out, err);
}
