/*
 * Cuts ASCII blanks and control characters from both ends, keeping full-width spaces.
 */
#include "platform/text_trim.h"

namespace krb {

QString trimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 0x20) ++begin;
    while (end > begin && text[end - 1].unicode() <= 0x20) --end;
    // An all-blank text comes back empty.
    return begin == 0 && end == text.size() ? text : text.mid(begin, end - begin);
}

}  // namespace krb
