#pragma once

#include <QString>

namespace krb {

// Trimming as this program means it: leading and trailing blanks and control
// characters (everything up to U+0020) go. A full-width space (U+3000) is part of a
// name and stays, unlike with QString::trimmed.
QString trimBlanks(const QString& text);

}  // namespace krb
