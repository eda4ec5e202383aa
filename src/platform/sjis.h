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

// Conversions to and from CP932 bytes (characters outside the code page become '?').
QByteArray toSjis(QStringView text);
QString fromSjis(const QByteArray& bytes);

// True when bytes are valid UTF-8 (used to tell the encoding of text files).
bool isValidUtf8(const QByteArray& bytes);

}  // namespace krb
