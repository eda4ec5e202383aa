/*
 * Reads a hidden line from a terminal by turning off echo around a single read.
 */
#include "platform/terminal.h"

#include <QFile>

#include <termios.h>
#include <unistd.h>

namespace krb {

namespace {

// Only a QFile on a terminal handle counts; any other device gives -1.
int terminalHandle(QIODevice& in)
{
    auto* file = qobject_cast<QFile*>(&in);
    if (!file || file->handle() < 0 || !::isatty(file->handle())) return -1;
    return file->handle();
}

}  // namespace

bool isTerminal(QIODevice& in)
{
    return terminalHandle(in) >= 0;
}

QByteArray readLineHidden(QIODevice& in)
{
    const int fd = terminalHandle(in);
    termios saved{};
    const bool haveSettings = fd >= 0 && ::tcgetattr(fd, &saved) == 0;
    if (haveSettings) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // Keeps the line end visible, so the cursor moves on after the hidden input.
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    const QByteArray line = in.readLine();
    // The saved settings go back whatever readLine returned.
    if (haveSettings) ::tcsetattr(fd, TCSAFLUSH, &saved);
    return line;
}

}  // namespace krb
