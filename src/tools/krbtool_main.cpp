/*
 * Entry point of krbtool. It registers a report command entry built with forwardToReportProgram,
 * opens the standard streams as devices, and runs the command that the arguments name.
 */
#include "tools/report_entry.h"
#include "tools/tool_commands.h"

#include <QCoreApplication>
#include <QFile>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    krb::ToolCommands::addCommand(krb::reportCommandEntry(krb::forwardToReportProgram));

    QFile in;
    QFile out;
    QFile err;
    in.open(stdin, QIODevice::ReadOnly);
    out.open(stdout, QIODevice::WriteOnly);
    // Standard error is unbuffered, so messages appear immediately.
    err.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);
    // mid(1) drops the program path, which leaves the command name first.
    return krb::ToolCommands::run(app.arguments().mid(1), in, out, err);
}
