/*
 * Writes tool messages as UTF-8 lines; fail prefixes the command name and returns the exit code it
 * is given.
 */
#include "tools/tool_output.h"

#include <QIODevice>

namespace krb {

void say(QIODevice& device, const QString& text)
{
    device.write((text + u'\n').toUtf8());
}

int fail(QIODevice& err, QStringView command, const QString& message, int code)
{
    say(err, QStringLiteral("krbtool %1: %2").arg(command, message));
    return code;
}

}  // namespace krb
