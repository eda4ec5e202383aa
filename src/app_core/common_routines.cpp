/*
 * Small shared routines: reading one INI value through a sentinel default, the computer name and
 * executable folder with fallbacks, date parsing and formatting, colon-field extraction and
 * removal of ideographic spaces. The INI, computer-name and folder readers catch any exception and
 * return their fallback. ParseDate does the work for ToSlashDate and ToPlainDate, which give empty
 * text when it fails.
 */
#include "app_core/common_routines.h"

#include "platform/computer_name.h"
#include "platform/profile_file.h"
#include "platform/text_trim.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace krb {

namespace {

// Passed as the default to the profile read. A stored value equal to this text therefore reads as
// not found.
const QString kIniDefault = QStringLiteral("USERERROR");

// A date part: one or more ASCII digits, nothing else (no sign, no blanks).
std::optional<int> datePart(QStringView text)
{
    if (text.isEmpty()) return std::nullopt;
    // Checked before toInt so that text toInt would take, such as a leading sign, is refused.
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    }
    bool ok = false;
    const int value = text.toInt(&ok);
    // Still needed: a long run of digits overflows int and fails here.
    if (!ok) return std::nullopt;
    return value;
}

QString withTrailingSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

}  // namespace

IniValue ReadIniValue(const QString& file, const QString& section, const QString& key)
{
    try {
        const QString text = readProfileString(file, section, key, kIniDefault);
        if (text == kIniDefault) return {};
        return {true, text};
    } catch (...) {
        return {};
    }
}

QString ReadPcName()
{
    try {
        const QString name = computerName();
        return name.isEmpty() ? QStringLiteral("000000") : name;
    } catch (...) {
        return QStringLiteral("000000");
    }
}

QString ExeFolder()
{
    try {
        if (QCoreApplication::instance()) {
            return withTrailingSlash(QCoreApplication::applicationDirPath());
        }
        // Without a QCoreApplication the path comes from /proc/self/exe. An unresolvable link
        // gives empty text.
        const QFileInfo exe(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
        return exe.filePath().isEmpty() ? QString() : withTrailingSlash(exe.absolutePath());
    } catch (...) {
        return {};
    }
}

std::optional<QDate> ParseDate(const QString& text)
{
    const QString s = trimBlanks(text);
    QStringView year, month, day;
    const qsizetype slash1 = s.indexOf(QLatin1Char('/'));
    // Three shapes are accepted: slashed y/m/d with parts of any length ("2024/4/1"), 8 digits
    // yyyyMMdd, and 6 digits yyMMdd. For example, "240401" splits into 24, 04 and 01 and becomes
    // 2024-04-01.
    if (slash1 >= 0) {
        const qsizetype slash2 = s.indexOf(QLatin1Char('/'), slash1 + 1);
        // A single slash is refused. An extra slash lands in the day part ("2024/4/1/5" gives
        // "1/5") and fails datePart.
        if (slash2 < 0) return std::nullopt;
        year = QStringView(s).left(slash1);
        month = QStringView(s).mid(slash1 + 1, slash2 - slash1 - 1);
        day = QStringView(s).mid(slash2 + 1);
    } else if (s.size() == 8) {
        year = QStringView(s).mid(0, 4);
        month = QStringView(s).mid(4, 2);
        day = QStringView(s).mid(6, 2);
    } else if (s.size() == 6) {
        year = QStringView(s).mid(0, 2);
        month = QStringView(s).mid(2, 2);
        day = QStringView(s).mid(4, 2);
    } else {
        return std::nullopt;
    }

    const std::optional<int> y = datePart(year);
    const std::optional<int> m = datePart(month);
    const std::optional<int> d = datePart(day);
    if (!y || !m || !d) return std::nullopt;

    int fullYear = *y;
    // Years 0–79 become 20xx and 80–99 become 19xx, so "85" gives 1985 and "5/4/1" gives
    // 2005-04-01. Three-digit years are kept as written.
    if (fullYear < 80) {
        fullYear += 2000;
    } else if (fullYear < 100) {
        fullYear += 1900;
    }
    // Only the slashed form can reach this, with a year of five or more digits.
    if (fullYear > 9999) return std::nullopt;
    const QDate date(fullYear, *m, *d);
    // Impossible dates such as 2023/02/29 or month 13 are refused here.
    if (!date.isValid()) return std::nullopt;
    return date;
}

QString ToSlashDate(const QString& text)
{
    const std::optional<QDate> date = ParseDate(text);
    if (!date) return {};
    return QStringLiteral("%1/%2/%3")
        .arg(date->year(), 4, 10, QLatin1Char('0'))
        .arg(date->month(), 2, 10, QLatin1Char('0'))
        .arg(date->day(), 2, 10, QLatin1Char('0'));
}

QString ToPlainDate(const QString& text)
{
    const std::optional<QDate> date = ParseDate(text);
    if (!date) return {};
    return QStringLiteral("%1%2%3")
        .arg(date->year(), 4, 10, QLatin1Char('0'))
        .arg(date->month(), 2, 10, QLatin1Char('0'))
        .arg(date->day(), 2, 10, QLatin1Char('0'));
}

QString NthColonField(const QString& text, int n)
{
    // n counts from 1, and field n is the text before the n-th colon. So "a:b:c" with n = 2 gives
    // "b", while n = 3 gives empty text because the part after the last colon is never returned.
    if (n <= 0) return {};
    QStringView rest(text);
    QStringView field;
    for (int i = 0; i < n; ++i) {
        const qsizetype colon = rest.indexOf(QLatin1Char(':'));
        if (colon < 0) return {};
        field = rest.left(colon);
        rest = rest.mid(colon + 1);
    }
    return field.toString();
}

QString RemoveZenkakuSpace(const QString& text)
{
    QString result = text;
    // Only U+3000 is removed; ASCII spaces are kept.
    result.remove(QChar(0x3000));
    return result;
}

}  // namespace krb
