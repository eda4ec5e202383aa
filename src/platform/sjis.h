#pragma once

#include <QString>
#include <QStringView>

namespace krb {

// Byte rules of the Windows Japanese code page (CP932): ASCII and half-width
// katakana take one byte, every other character two. Text sizes and length
// checks throughout the program count these bytes.
int sjisByteLength(QStringView text);

// The longest prefix of text that fits into maxBytes; a double-byte character
// that would straddle the limit is dropped whole.
QString cutToSjisBytes(const QString& text, int maxBytes);

// Orders texts by their CP932 bytes, which for names in first-level kanji is the order of
// their readings. Characters outside the code page come after every one inside it; two
// different characters with the same bytes are told apart by their UTF-16 code, so only
// equal texts compare equal. Gives -1, 0 or 1.
int compareSjis(QStringView a, QStringView b);

// True when every character of text has a CP932 code.
bool fitsSjis(QStringView text);

// Conversions to and from CP932 bytes (characters outside the code page become '?').
QByteArray toSjis(QStringView text);
QString fromSjis(const QByteArray& bytes);

// True when bytes are valid UTF-8 (used to tell the encoding of text files).
bool isValidUtf8(const QByteArray& bytes);

}  // namespace krb
