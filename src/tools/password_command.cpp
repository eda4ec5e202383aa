/*
 * Sets secrets that are kept only as salted hashes in an existing INI profile: the login password,
 * the shared secret, and the database password. Each command checks its arguments, describes its
 * setting in a HashedSetting, and passes it to storeHashed. storeHashed reads the value, checks
 * its length, hashes it, runs an optional hook with the stored form, and only then writes and
 * saves the file. For pgpassword that hook changes the database role's password, so if the change
 * fails the file is left as it was.
 */
#include "tools/password_command.h"

#include "app_core/startup_config.h"
#include "pgstore/pg_connection.h"
#include "pgstore/pg_settings.h"
#include "platform/password_hash.h"
#include "platform/profile_file.h"
#include "platform/terminal.h"
#include "service/client_settings.h"
#include "tools/tool_commands.h"
#include "tools/tool_output.h"

#include <QFileInfo>

#include <functional>

namespace krb {

namespace {

// Strips every trailing CR and LF, so both LF and CRLF line ends are removed.
QString withoutLineEnd(QByteArray line)
{
    while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
    return QString::fromUtf8(line);
}

// Asks on the terminal with echo off.
QString askWithoutEcho(QIODevice& in, QIODevice& prompt, const QString& question)
{
    // The question is written first, and the answer is then read from the same terminal without
    // echo.
    prompt.write(question.toUtf8());
    return withoutLineEnd(readLineHidden(in));
}

// A setting kept only as a salted hash: what the command asks and where it writes.
struct HashedSetting
{
    QString command;    // "password", "secret"
    QString section;
    QString key;
    QString what;       // the thing asked for, in messages
    int minimumLength;  // characters
};

// beforeWrite gets the stored form before it is written; a message it returns stops the
// command with nothing written.
int storeHashed(const HashedSetting& setting, const QString& path, QIODevice& in, QIODevice& out,
                QIODevice& err, const std::function<QString(const QString&)>& beforeWrite = {})
{
    ProfileFile ini;
    // The file must already exist and load. This command never creates a profile.
    if (!QFileInfo::exists(path) || !ini.load(path))
        return fail(err, setting.command, QStringLiteral("%1 を読めません").arg(path));

    QString value;
    if (isTerminal(in)) {
        // Prompts go to the error device, which keeps the output device for the final confirmation
        // line.
        value = askWithoutEcho(in, err, setting.what + QStringLiteral(": "));
        const QString again = askWithoutEcho(in, err, QStringLiteral("もう一度: "));
        if (again != value)
            return fail(err, setting.command, QStringLiteral("二つの入力が一致しません"));
    } else {
        // When input is not a terminal, only the first line is read and the value is not asked for
        // a second time.
        value = withoutLineEnd(in.readLine());
    }
    if (value.isEmpty())
        return fail(err, setting.command, setting.what + QStringLiteral("が空です"));
    // The length is QString::size(), which counts UTF-16 code units.
    if (value.size() < setting.minimumLength)
        return fail(err, setting.command, QStringLiteral("%1は %2 文字以上にします")
                                      .arg(setting.what).arg(setting.minimumLength));

    // The hash is computed before the hook runs, so the hook sees exactly the form that will be
    // stored.
    const QString stored = password::hash(value);
    if (beforeWrite) {
        const QString problem = beforeWrite(stored);
        if (!problem.isEmpty()) return fail(err, setting.command, problem);
    }
    // A failure to set the value and a failure to save the file both give the same message.
    if (!ini.setValue(setting.section, setting.key, stored) || !ini.save(path))
        return fail(err, setting.command, QStringLiteral("%1 に書き込めません").arg(path));
    say(out, QStringLiteral("%1 の [%2] %3 を設定しました")
                 .arg(path, setting.section, setting.key));
    return ToolCommands::Success;
}

}  // namespace

int passwordCommand(const QStringList& args, QIODevice& in, QIODevice& out, QIODevice& err)
{
    // Exactly two arguments are accepted: --ini followed by the path.
    if (args.size() != 2 || args[0] != QLatin1String("--ini")) {
        say(err, QStringLiteral("krbtool password: --ini に KRB.INI のパスを指定します"));
        err.write(ToolCommands::usage().toUtf8());
        return ToolCommands::BadUsage;
    }
    const HashedSetting setting{QStringLiteral("password"), config::kPasswordSection,
                                config::kPasswordKey, QStringLiteral("パスワード"), 1};
    return storeHashed(setting, args[1], in, out, err);
}

int secretCommand(const QStringList& args, QIODevice& in, QIODevice& out, QIODevice& err)
{
    // The path may be given alone or after --ini. In both cases args.back() is the path.
    const bool withOption = args.size() == 2 && args[0] == QLatin1String("--ini");
    if (args.size() != 1 && !withOption) {
        say(err, QStringLiteral("krbtool secret: KRB.INI のパスを一つ指定します"));
        err.write(ToolCommands::usage().toUtf8());
        return ToolCommands::BadUsage;
    }
    const HashedSetting setting{QStringLiteral("secret"), QStringLiteral("APPSVR"),
                                QStringLiteral("SECRET"), QStringLiteral("共有の秘密"),
                                kMinimumSecretLength};
    return storeHashed(setting, args.back(), in, out, err);
}

int pgPasswordCommand(const QStringList& args, QIODevice& in, QIODevice& out, QIODevice& err)
{
    if (args.size() != 2 || args[0] != QLatin1String("--ini")) {
        say(err, QStringLiteral("krbtool pgpassword: --ini に KRB.INI のパスを指定します"));
        err.write(ToolCommands::usage().toUtf8());
        return ToolCommands::BadUsage;
    }
    const QString path = args[1];
    const HashedSetting setting{QStringLiteral("pgpassword"), QStringLiteral("PGSQL"),
                                QStringLiteral("PASSWORD"),
                                QStringLiteral("データベースのパスワード"), kMinimumSecretLength};
    // The role's password is changed over the settings as they are (the previous password,
    // or a local connection that needs none) before the new stored form is written.
    const auto setRole = [&path](const QString& stored) -> QString {
        // The database settings are read from the same profile before the new value is written, so
        // the connection uses the settings already in the file.
        PgSettings database;
        QString error;
        if (!readPgSettings(path, &database, &error)) return error;
        try {
            PgConnection conn;
            conn.connect(database);
            // The new role password is derived from the stored form through secretKey and
            // databasePassword. It is set before the profile changes.
            conn.setOwnPassword(databasePassword(*secretKey(stored)));
        } catch (const TableError& e) {
            // Returning a message makes storeHashed stop without writing anything.
            return e.message();
        }
        // An empty result lets storeHashed go on and write the new stored form.
        return {};
    };
    return storeHashed(setting, path, in, out, err, setRole);
}

}  // namespace krb
