/*
 * productRow lists nine product values (code, name, reading, price, the fixed "10" and "2", and
 * the three seller fields) and returns whatever masterRow builds from them. sampleProducts makes
 * four rows with it, two with a seller and two without.
 */
#include "product_rows.h"

#include "member_rows.h"

namespace krb::test {

QStringList productRow(const QString& code, const QString& name, const QString& reading,
                       const QString& price, const QString& seller, const QString& sellerName,
                       const QString& sellerAbbr)
{
    // Only these nine values are given here; any further columns in the row come from masterRow.
    return masterRow({code, name, reading, price, QStringLiteral("10"), QStringLiteral("2"),
                      seller, sellerName, sellerAbbr});
}

QList<QStringList> sampleProducts()
{
    // 000002 and 000003 get seller codes 00000001 and 00000002; the other two leave all three
    // seller fields empty through the defaults.
    return {productRow(QStringLiteral("000001"), QStringLiteral("りんご"),
                       QStringLiteral("ﾘﾝｺﾞ"), QStringLiteral("100")),
            productRow(QStringLiteral("000002"), QStringLiteral("みかん"),
                       QStringLiteral("ﾐｶﾝ"), QStringLiteral("80"), QStringLiteral("00000001"),
                       QStringLiteral("山田商店"), QStringLiteral("山田")),
            productRow(QStringLiteral("000003"), QStringLiteral("バナナ"),
                       QStringLiteral("ﾊﾞﾅﾅ"), QStringLiteral("120"), QStringLiteral("00000002"),
                       QStringLiteral("鈴木青果"), QStringLiteral("鈴木")),
            productRow(QStringLiteral("000004"), QStringLiteral("ぶどう"),
                       QStringLiteral("ﾌﾞﾄﾞｳ"), QStringLiteral("300"))};
}

}  // namespace krb::test
