#pragma once

#include "tools/tool_commands.h"

namespace krb {

// The report command as krbtool lists it. Laying out and writing the reports takes the GUI
// libraries, so the command runs in its own program, krbtool-report, beside krbtool: krbtool
// hands the command line over to it, and krbtool stays on Qt Core.
ToolCommands::Command reportCommandEntry(ToolCommands::Handler run);

// The handler krbtool uses: replaces the process by krbtool-report with the same
// arguments, standard input and output; fails only when that program cannot be started.
int forwardToReportProgram(const QStringList& args, QIODevice& in, QIODevice& out,
                           QIODevice& err);

// The name of the report program, looked for in the folder of krbtool.
inline constexpr char kReportProgram[] = "krbtool-report";

}  // namespace krb
