#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QIODevice;

namespace krb {

// The commands of krbtool, as one table of name → handler. Handlers read from in and write
// UTF-8 to the given devices and return the process exit code; adding a command is adding a row.
class ToolCommands
{
public:
    enum ExitCode { Success = 0, Failure = 1, BadUsage = 2 };

    using Handler = int (*)(const QStringList& args, QIODevice& in, QIODevice& out,
                            QIODevice& err);
    struct Command
    {
        QString name;
        QString arguments;  // as shown in the usage text
        QString summary;
        Handler run = nullptr;
    };

    static const QList<Command>& commands();
    // Adds a command that lives outside this library (one that needs the GUI libraries).
    static void addCommand(const Command& command);
    static QString usage();

    // args: the command name and its arguments (without the program name); in is the
    // standard input (read only by commands that take rows from it).
    static int run(const QStringList& args, QIODevice& in, QIODevice& out, QIODevice& err);

private:
    static QList<Command>& table();
};

}  // namespace krb
