#pragma once

#include "tools/tool_commands.h"

#include <QString>
#include <QStringView>

class QIODevice;

namespace krb {

// Writes text and a line break to device, as UTF-8.
void say(QIODevice& device, const QString& text);

// Writes "krbtool COMMAND: message" to err and gives code, the command's exit code.
int fail(QIODevice& err, QStringView command, const QString& message,
         int code = ToolCommands::Failure);

}  // namespace krb
