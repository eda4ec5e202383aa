#pragma once

#include <QString>

namespace krb {

// The numbering rule of the master codes (members, staff, products). A code lives in a
// text field whose size counts CP932 bytes, so widths here are bytes: a double-byte
// prefix takes two of them.

// The code after highest: its trailing run of digits plus one, zero-filled to the run's
// width, kept behind the prefix before it, with zeros put between prefix and number until
// the code fills widthBytes ("00000041" → "00000042", "" → "0001" for 4 bytes, "A12" →
// "A013", "会1" → "会00002" for 8). A number that outgrows its digits keeps them all, so
// the result may not fit widthBytes ("9999" → "10000"); CodeFits tells.
QString NextCode(const QString& highest, int widthBytes);

// Whether code fits a field of widthBytes.
bool CodeFits(const QString& code, int widthBytes);

// Whether code, trimmed, fills widthBytes exactly: a complete code, which numbering
// leaves alone and the input checks accept.
bool IsCompleteCode(const QString& code, int widthBytes);

}  // namespace krb
