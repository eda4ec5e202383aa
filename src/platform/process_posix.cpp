/*
 * POSIX versions of the process helpers, built on getpid, kill, the password database and execv.
 */
#include "platform/process.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace krb {

qint64 currentProcessId()
{
    return qint64(::getpid());
}

bool processAlive(qint64 pid)
{
    if (pid <= 0) return false;
    // Signal 0 only checks that the process exists; EPERM means it exists under another user, so
    // only ESRCH counts as gone.
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

QString loginName()
{
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

SystemError runInstead(const QString& program, const QStringList& arguments)
{
    // storage owns the encoded bytes, so the argv pointers stay valid until execv, which does not
    // search PATH.
    std::vector<QByteArray> storage;
    storage.push_back(QFile::encodeName(program));
    for (const QString& arg : arguments) storage.push_back(arg.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : storage) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    return SystemError::last();
}

}  // namespace krb
