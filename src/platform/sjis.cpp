#include "platform/sjis.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace krb {

namespace {

int charBytes(char32_t c)
{
    if (c < 0x80) return 1;
    if (c >= 0xFF61 && c <= 0xFF9F) return 1;  // half-width katakana
    return 2;
}

}  // namespace

int sjisByteLength(QStringView text)
{
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            n += 2;
            continue;
        }
        n += charBytes(ch.unicode());
    }
    return n;
}

QString cutToSjisBytes(const QString& text, int maxBytes)
{
    if (maxBytes <= 0) return {};
    // Fast path: every UTF-16 unit takes at most two bytes.
    if (text.size() * 2 <= maxBytes) return text;
    int n = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar ch = text[i];
        int units = 1;
        int bytes;
        if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            units = 2;
            bytes = 2;
        } else {
            bytes = charBytes(ch.unicode());
        }
        if (n + bytes > maxBytes) break;
        n += bytes;
        i += units;
    }
    return i == text.size() ? text : text.left(i);
}

QByteArray toSjis(QStringView text)
{
    QStringEncoder enc("CP932");
    if (!enc.isValid()) enc = QStringEncoder("Shift_JIS");
    return enc.encode(text);
}

QString fromSjis(const QByteArray& bytes)
{
    QStringDecoder dec("CP932");
    if (!dec.isValid()) dec = QStringDecoder("Shift_JIS");
    return dec.decode(bytes);
}

bool isValidUtf8(const QByteArray& bytes)
{
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString s = dec.decode(bytes);
    return !dec.hasError();
}

}  // namespace krb
