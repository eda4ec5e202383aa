/*
 * Reads the start-up settings from the INI file into AppState. A static table pairs each required
 * key with its missing message and a function storing the value; ReadStartupSettings walks it in
 * order and stops at the first missing or bad value, and the optional BINDIR and admin entries are
 * read only when all required ones succeed.
 */
#include "app_core/startup_config.h"

#include "app_core/app_state.h"
#include "app_core/common_routines.h"

#include <QDir>
#include <QFileInfo>

#include <functional>
#include <optional>

namespace krb::config {

namespace {

using Status = ReadResult::Status;

struct Setting
{
    const char* section;
    const char* key;
    QString missingText;
    // Returns an error text to stop the read, or no value once the setting is stored.
    std::function<std::optional<QString>(AppState&, const QString&)> apply;  // error text
};

std::optional<QString> toInteger(const QString& value, int& target)
{
    const std::optional<int> n = integerValue(value);
    // target keeps its old value when the text is not an integer.
    if (!n) return notAnIntegerText(value);
    target = *n;
    return std::nullopt;
}

const QList<Setting>& settings()
{
    const QString sizeMissing = QStringLiteral("フォームサイズ設定セクションが見つかりません。");
    static const QList<Setting> table = {
        {"SIZE", "WIDTH", sizeMissing,
         [](AppState& s, const QString& v) { return toInteger(v, s.WidthAllowance); }},
        {"SIZE", "HEIGTH", sizeMissing,
         [](AppState& s, const QString& v) { return toInteger(v, s.HeightAllowance); }},
        {"DIR", "PRMDIR",
         QStringLiteral("パス設定ファイル(KRB.INI)が\\ENV ホルダーに見つかりません。"),
         [](AppState& s, const QString& v) {
             s.ParamFilePath = configuredPath(v);
             return std::optional<QString>();
         }},
        {"DIR", "BUPDIR", QStringLiteral("バックアップパス設定セクションが見つかりません。"),
         [](AppState& s, const QString& v) {
             s.TableFolder = configuredPath(v);
             return std::optional<QString>();
         }},
        {"LOCK", "PROTECT", QStringLiteral("ブロックコード設定セクションが見つかりません。"),
         [](AppState& s, const QString& v) {
             s.BlockCode = v;
             return std::optional<QString>();
         }},
        {"LOCK", "CDSONOFF", QStringLiteral("データベースコード設定セクションが見つかりません。"),
         [](AppState& s, const QString& v) {
             // Only the exact text "OFF" sets ServerMode; "off" or any other value leaves it
             // false.
             s.ServerMode = v == QLatin1String("OFF");
             return std::optional<QString>();
         }},
    };
    return table;
}

}  // namespace

QString defaultIniPath()
{
    // ExeFolder ends with "/", so the path climbs one folder from the executable's. Example:
    // "/opt/krb/bin/" gives "/opt/krb/ENV/KRB.INI".
    return QDir::cleanPath(ExeFolder() + QStringLiteral("../ENV/KRB.INI"));
}

QString configuredPath(const QString& text)
{
    QString path = text;
    // Backslashes become "/" first, so "~\data" becomes "~/data" before the home folder replaces
    // "~"; "~user" stays as typed.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path.replace(0, 1, QDir::homePath());
    return path;
}

std::optional<int> integerValue(const QString& value)
{
    bool ok = false;
    // Empty text, decimals and values outside the int range all make toInt fail and give no value.
    const int n = value.toInt(&ok, 10);
    if (!ok) return std::nullopt;
    return n;
}

QString userMissingText()
{
    return QStringLiteral("設定ファイルがありません。");
}

QString notAnIntegerText(const QString& value)
{
    return QStringLiteral("'%1' は整数値ではありません").arg(value);
}

ReadResult ReadStartupSettings(const QString& iniPath, AppState& state)
{
    // Stored before any check, so it is set even when the read fails.
    state.IniPath = iniPath;
    for (const Setting& s : settings()) {
        const IniValue v = ReadIniValue(iniPath, QString::fromLatin1(s.section),
                                        QString::fromLatin1(s.key));
        if (!v.found) {
            // Without the file every setting is missing: say where it was looked for.
            if (!QFileInfo(iniPath).isFile()) {
                return {Status::Missing,
                        s.missingText + QStringLiteral("\n設定ファイル %1 がありません。")
                                            .arg(QDir::toNativeSeparators(iniPath))};
            }
            return {Status::Missing, s.missingText};
        }
        // The table's functions give an error only for a bad integer, hence NotAnInteger.
        if (const std::optional<QString> error = s.apply(state, v.value))
            return {Status::NotAnInteger, *error};
    }
    const IniValue bin = ReadIniValue(iniPath, QStringLiteral("DIR"), QStringLiteral("BINDIR"));
    // When BINDIR is absent the folder is cleared rather than left from an earlier read.
    state.BinFolder = bin.found ? configuredPath(bin.value) : QString();
    const IniValue admin = ReadIniValue(iniPath, kAdminSection, kAdminKey);
    // An empty or missing admin entry keeps the AdminUserCD already held.
    if (admin.found && !admin.value.isEmpty()) state.AdminUserCD = admin.value;
    return {};
}

}  // namespace krb::config
