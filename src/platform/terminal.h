#pragma once

#include <QByteArray>

class QIODevice;

namespace krb {

// Whether in reads from a terminal (a QFile on one).
bool isTerminal(QIODevice& in);

// Reads one line from the terminal behind in without showing what is typed (the line end
// is shown), then puts the terminal's settings back. Where in is no terminal, reads the
// line as it comes.
QByteArray readLineHidden(QIODevice& in);

}  // namespace krb
