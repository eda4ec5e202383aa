#include "tools/password_command.h"

#include "app_core/startup_config.h"
#include "platform/password_hash.h"
#include "platform/profile_file.h"
#include "tools/tool_commands.h"
#include "tools/tool_output.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

#include <termios.h>
#include <unistd.h>

namespace krb {

namespace {

// The terminal behind in, when in is one.
std::optional<int> terminalOf(QIODevice& in)
{
    auto* file = qobject_cast<QFile*>(&in);
    if (!file || file->handle() < 0 || !::isatty(file->handle())) return std::nullopt;
    return file->handle();
}

QString readLine(QIODevice& in)
{
    QByteArray line = in.readLine();
    while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
    return QString::fromUtf8(line);
}

// Asks on the terminal with echo off, restoring the terminal's settings afterwards.
QString askWithoutEcho(int fd, QIODevice& in, QIODevice& prompt, const QString& question)
{
    prompt.write(question.toUtf8());
    termios saved{};
    const bool haveSettings = ::tcgetattr(fd, &saved) == 0;
    if (haveSettings) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    const QString answer = readLine(in);
    if (haveSettings) ::tcsetattr(fd, TCSAFLUSH, &saved);
    return answer;
}

}  // namespace

int passwordCommand(const QStringList& args, QIODevice& in, QIODevice& out, QIODevice& err)
{
    if (args.size() != 2 || args[0] != QLatin1String("--ini")) {
        say(err, QStringLiteral("krbtool password: --ini に KRB.INI のパスを指定します"));
        err.write(ToolCommands::usage().toUtf8());
        return ToolCommands::BadUsage;
    }
    const QString path = args[1];
    ProfileFile ini;
    if (!QFileInfo::exists(path) || !ini.load(path))
        return fail(err, u"password", QStringLiteral("%1 を読めません").arg(path));

    QString password;
    if (const std::optional<int> fd = terminalOf(in)) {
        password = askWithoutEcho(*fd, in, err, QStringLiteral("パスワード: "));
        const QString again = askWithoutEcho(*fd, in, err, QStringLiteral("もう一度: "));
        if (again != password)
            return fail(err, u"password", QStringLiteral("二つの入力が一致しません"));
    } else {
        password = readLine(in);
    }
    if (password.isEmpty()) return fail(err, u"password", QStringLiteral("パスワードが空です"));

    if (!ini.setValue(config::kPasswordSection, config::kPasswordKey, password::hash(password))
        || !ini.save(path)) {
        return fail(err, u"password", QStringLiteral("%1 に書き込めません").arg(path));
    }
    say(out, QStringLiteral("%1 の [%2] %3 を設定しました")
                 .arg(path, config::kPasswordSection, config::kPasswordKey));
    return ToolCommands::Success;
}

}  // namespace krb
