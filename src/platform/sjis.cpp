/*
 * Measures, cuts, orders and converts text by the byte rules of the Windows Japanese code page.
 * Byte counts and cuts go by charBytes alone. Ordering and the fits check look up a table built
 * once from the CP932 encoder, or from Shift_JIS when there is no CP932 codec. Conversions make a
 * fresh encoder or decoder on each call.
 */
#include "platform/sjis.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <vector>

namespace krb {

namespace {

// Counts by range only, not by whether the code page has the character: any other code, a lone
// surrogate included, counts as two bytes.
int charBytes(char32_t c)
{
    if (c < 0x80) return 1;
    if (c >= 0xFF61 && c <= 0xFF9F) return 1;  // half-width katakana
    return 2;
}

// Per UTF-16 unit: its CP932 code (one byte shifted up, so that it compares against the
// lead byte of a double-byte code; 0xFFFF outside the code page) over the unit itself.
const std::vector<uint32_t>& sjisKeys()
{
    // Built on first use and kept for the rest of the run, with one entry for each of the 65536
    // UTF-16 units.
    static const std::vector<uint32_t> keys = [] {
        std::vector<uint32_t> k(0x10000);
        QStringEncoder enc("CP932", QStringEncoder::Flag::Stateless);
        if (!enc.isValid()) enc = QStringEncoder("Shift_JIS", QStringEncoder::Flag::Stateless);
        for (uint32_t u = 0; u < 0x10000; ++u) {
            uint32_t code = 0xFFFF;
            const QChar ch{char16_t(u)};
            if (!ch.isSurrogate()) {
                const QByteArray b = enc.encode(QStringView(&ch, 1));
                // The encoder gives '?' for a character it cannot encode, so a '?' result is a
                // real code only for '?' itself.
                const bool replaced = b == "?" && u != u'?';
                // 'A' (0x41) gets code 0x4100 and key 0x41000041, so it sorts before any
                // double-byte code whose lead byte is above 0x41.
                if (!replaced && b.size() == 1) code = uint32_t(uint8_t(b[0])) << 8;
                else if (!replaced && b.size() == 2)
                    code = uint32_t(uint8_t(b[0])) << 8 | uint8_t(b[1]);
            }
            // The code sits in the high half and the unit in the low half. Keys compare by bytes
            // first, and two units with the same bytes still differ by their own code, so no two
            // keys are equal.
            k[u] = code << 16 | u;
        }
        return k;
    }();
    return keys;
}

}  // namespace

int compareSjis(QStringView a, QStringView b)
{
    const std::vector<uint32_t>& keys = sjisKeys();
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        // Compares unit by unit. A surrogate has code 0xFFFF, so it sorts after every unit the
        // code page has.
        const uint32_t ka = keys[a[i].unicode()], kb = keys[b[i].unicode()];
        if (ka != kb) return ka < kb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool fitsSjis(QStringView text)
{
    const std::vector<uint32_t>& keys = sjisKeys();
    return std::all_of(text.begin(), text.end(),
                       [&](QChar c) { return (keys[c.unicode()] >> 16) != 0xFFFF; });
}

int sjisByteLength(QStringView text)
{
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        // A valid surrogate pair is one character and counts as two bytes.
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
    // Walks whole characters and stops before the first one that would pass the limit. With
    // maxBytes 3 and "aあb", 'a' takes 1 byte and 'あ' takes 2, which reaches 3, so 'b' is cut.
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
