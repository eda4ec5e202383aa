#pragma once

#include "tools/tool_commands.h"

namespace krb {

// krbtool report KIND --data FOLDER --out FILE [conditions]: writes one of the five reports
// as a PDF file, with the same conditions and the same report code the screens use. Needs
// a QApplication (the reports lay out text with the GUI's fonts).
ToolCommands::Command reportCommand();

}  // namespace krb
