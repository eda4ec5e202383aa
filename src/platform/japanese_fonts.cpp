/*
 * Returns fixed lists in a fixed order. The report list starts with other faces and puts Noto Sans
 * CJK JP later, while the screen list starts with it.
 */
#include "platform/japanese_fonts.h"

namespace krb {

QStringList screenFontFamilies()
{
    return {QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Sans JP"),
            QStringLiteral("IPAGothic"),        QStringLiteral("TakaoGothic"),
            QStringLiteral("Yu Gothic UI"),     QStringLiteral("Meiryo")};
}

QStringList reportFontFamilies()
{
    return {QStringLiteral("BIZ UDGothic"), QStringLiteral("IPAGothic"),
            QStringLiteral("TakaoGothic"),  QStringLiteral("Noto Sans CJK JP"),
            QStringLiteral("Yu Gothic"),    QStringLiteral("Meiryo")};
}

}  // namespace krb
