#pragma once

#include <QString>

namespace krb {

// Our stand-in for the operating system's system directory, the folder the PDF printer
// driver keeps its settings under: the environment variable KARUNEDA_SYSTEM_DIR when set,
// otherwise "SYSTEM" beside the program's folder (<program folder>/../SYSTEM).
QString systemDirectory();

}  // namespace krb
