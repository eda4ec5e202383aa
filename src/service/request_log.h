#pragma once

#include <QFile>
#include <QString>

namespace krb {

// The server's log: one line per event, to a file (appended) and to standard error.
// Callers never hand it the secret, a proof or packet contents.
class RequestLog
{
public:
    // An empty path logs to standard error only; echo false leaves standard error alone.
    explicit RequestLog(const QString& path = QString(), bool echo = true);
    bool isOpen() const { return m_file.isOpen(); }
    QString path() const { return m_file.fileName(); }
    void write(const QString& line);

    // A text from a client as a log line can hold it: control characters and line breaks
    // become "?", and it is cut at 64 characters.
    static QString printable(const QString& text);

private:
    QFile m_file;
    bool m_echo;
};

}  // namespace krb
