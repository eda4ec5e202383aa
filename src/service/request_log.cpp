#include "service/request_log.h"

#include <QDateTime>

#include <cstdio>

namespace krb {

RequestLog::RequestLog(const QString& path, bool echo) : m_echo(echo)
{
    if (path.isEmpty()) return;
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        std::fprintf(stderr, "karuneda-server: cannot write the log %s\n",
                     qPrintable(path));
}

QString RequestLog::printable(const QString& text)
{
    QString out = text.left(64);
    for (QChar& c : out) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            c = u'?';
    }
    return out;
}

void RequestLog::write(const QString& line)
{
    const QByteArray text =
        (QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + u' ' + line + u'\n')
            .toUtf8();
    if (m_echo) {
        std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
        std::fflush(stderr);
    }
    if (m_file.isOpen()) {
        m_file.write(text);
        m_file.flush();
    }
}

}  // namespace krb
