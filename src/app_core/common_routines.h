#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace krb {

// Small routines shared by the screens. None of them throws; they report failure by an
// empty or placeholder result.

struct IniValue
{
    bool found = false;
    QString value;
};

// Reads key from the profile file with "USERERROR" as the default text. A missing file,
// section or key and the stored value "USERERROR" itself all give found == false and an
// empty value.
IniValue ReadIniValue(const QString& file, const QString& section, const QString& key);

// The computer name, or "000000" when the system gives none.
QString ReadPcName();

// Folder of the running executable, ending in "/".
QString ExeFolder();

// Reads a date typed as "y/m/d", "yyyymmdd" or "yymmdd" (blanks around it allowed).
// Two-digit years below 80 are 20xx, 80 to 99 are 19xx. Anything that is not a real
// calendar date between the years 1 and 9999 gives no value.
std::optional<QDate> ParseDate(const QString& text);

// The date read by ParseDate as "yyyy/mm/dd" or "yyyymmdd"; empty when it is no date.
QString ToSlashDate(const QString& text);
QString ToPlainDate(const QString& text);

// Field n (from 1) of a text whose fields each end with ":". A field without its closing
// ":" does not count, and n <= 0 gives an empty text.
QString NthColonField(const QString& text, int n);

// The text without its full-width spaces (U+3000).
QString RemoveZenkakuSpace(const QString& text);

}  // namespace krb
