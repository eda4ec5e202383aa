/*
 * Produces the next master code by adding one to a code's trailing digits as text and zero-filling
 * it to a CP932 byte width, and checks codes against that width.
 */
#include "data/code_numbering.h"

#include "platform/sjis.h"
#include "platform/text_trim.h"

#include <algorithm>

namespace krb {

QString NextCode(const QString& highest, int widthBytes)
{
    qsizetype split = highest.size();
    while (split > 0 && highest[split - 1] >= u'0' && highest[split - 1] <= u'9') --split;
    const QString prefix = highest.left(split);

    // Counting on the digits themselves keeps a run of any length exact.
    QString number = highest.mid(split);
    qsizetype i = number.size() - 1;
    for (; i >= 0; --i) {
        if (number[i] != u'9') {
            number[i] = QChar(number[i].unicode() + 1);
            break;
        }
        number[i] = u'0';
    }
    // A run of all nines carries out of its width: "99" becomes "00" and then "100".
    if (i < 0) number.prepend(u'1');

    // fill is negative when the code already passes widthBytes; max keeps it at no zeros.
    const int fill = widthBytes - sjisByteLength(QString(prefix + number));
    return prefix + QString(std::max(fill, 0), u'0') + number;
}

bool CodeFits(const QString& code, int widthBytes)
{
    return sjisByteLength(code) <= widthBytes;
}

bool IsCompleteCode(const QString& code, int widthBytes)
{
    return sjisByteLength(trimBlanks(code)) == widthBytes;
}

}  // namespace krb
