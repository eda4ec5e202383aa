/*
 * Runs a krbtool command inside the test process by handing ToolCommands::run in-memory buffers as
 * its three streams, then decodes both output buffers as UTF-8 into a ToolRun.
 */
#include "tool_run.h"

#include "tools/tool_commands.h"

#include <QBuffer>

namespace krb::test {

ToolRun runTool(const QStringList& args, QByteArray input)
{
    QByteArray out;
    QByteArray err;
    // The input buffer wraps the by-value parameter, which lives until the function returns.
    QBuffer inDevice(&input);
    inDevice.open(QIODevice::ReadOnly);
    QBuffer outDevice(&out);
    QBuffer errDevice(&err);
    outDevice.open(QIODevice::WriteOnly);
    errDevice.open(QIODevice::WriteOnly);
    ToolRun run;
    run.code = ToolCommands::run(args, inDevice, outDevice, errDevice);
    run.out = QString::fromUtf8(out);
    run.err = QString::fromUtf8(err);
    return run;
}

}  // namespace krb::test
