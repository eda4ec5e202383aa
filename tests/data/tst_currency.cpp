/*
 * Tests Currency, a fixed-point amount held as a signed 64-bit count of ten-thousandths, so raw
 * 65000000 is 6500. Text with an optional sign, blanks and comma groups is parsed into that raw
 * value and printed back with toString. formatThousands and formatPlain round to whole units. The
 * checked operations return an empty optional when a result leaves the 64-bit range. Products,
 * percentages and divisions round half to even at the fourth decimal, while the whole-unit formats
 * round half away from zero, and inRange turns an empty result into a CurrencyOverflow exception.
 */
#include "data/currency.h"

#include <QTest>

#include <cmath>

using krb::Currency;

class TstCurrency : public QObject
{
    Q_OBJECT

private slots:
    void parseAndPrint_data();
    void parseAndPrint();
    void refusesMalformed_data();
    void refusesMalformed();
    void formats_data();
    void formats();
    void multiplyRoundsHalfToEven_data();
    void multiplyRoundsHalfToEven();
    void percentRoundsOnceHalfToEven_data();
    void percentRoundsOnceHalfToEven();
    void largeProductsStayExact();
    void parseKeepsToTheRange_data();
    void parseKeepsToTheRange();
    void checkedArithmetic_data();
    void checkedArithmetic();
    void rangeEndsFormat();
    void fromUnitsAndDoubleKeepToTheRange();
    void inRangeThrowsOnNothing();
};

void TstCurrency::parseAndPrint_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<QString>("printed");
    QTest::newRow("whole") << "6500" << qint64(65000000) << "6500";
    QTest::newRow("one decimal") << "536.7" << qint64(5367000) << "536.7";
    QTest::newRow("four decimals") << "0.0001" << qint64(1) << "0.0001";
    QTest::newRow("negative fraction") << "-0.25" << qint64(-2500) << "-0.25";
    // Blanks are trimmed and commas dropped before the digits are read, and toString prints
    // neither grouping nor trailing zeros.
    QTest::newRow("separators and blanks") << " 1,234,567.5 " << qint64(12345675000) << "1234567.5";
    QTest::newRow("one group") << "999,999" << qint64(9999990000) << "999999";
    QTest::newRow("grouped negative") << "-12,345.25" << qint64(-123452500) << "-12345.25";
    QTest::newRow("plus sign") << "+12" << qint64(120000) << "12";
    QTest::newRow("leading point") << ".5" << qint64(5000) << "0.5";
    QTest::newRow("zero") << "0" << qint64(0) << "0";
}

void TstCurrency::parseAndPrint()
{
    QFETCH(QString, text);
    QFETCH(qint64, raw);
    QFETCH(QString, printed);
    const auto c = Currency::parse(text);
    QVERIFY(c.has_value());
    QCOMPARE(c->raw(), raw);
    QCOMPARE(c->toString(), printed);
}

void TstCurrency::refusesMalformed_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("letters") << "12a";
    // A fifth decimal is refused rather than rounded.
    QTest::newRow("five decimals") << "1.00001";
    QTest::newRow("two points") << "1.2.3";
    QTest::newRow("sign only") << "-";
    QTest::newRow("leading comma") << ",100";
    QTest::newRow("too large") << "99999999999999999999";
    QTest::newRow("full-width digits") << QString::fromUtf8("１２");
    // The first group may have one to three digits, each later group exactly three, and no comma
    // may stand at the ends, next to another comma or around the point.
    QTest::newRow("groups of one") << "1,2,3";
    QTest::newRow("group of two") << "1,23";
    QTest::newRow("group of four") << "1,2345";
    QTest::newRow("first group of four") << "1234,567";
    QTest::newRow("trailing comma") << "1,";
    QTest::newRow("double comma") << "1,,234";
    QTest::newRow("comma before point") << "1,.5";
    QTest::newRow("comma in decimals") << "1.2,3";
}

void TstCurrency::refusesMalformed()
{
    QFETCH(QString, text);
    QVERIFY(!Currency::parse(text).has_value());
}

void TstCurrency::formats_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("thousands");
    QTest::addColumn<QString>("plain");
    QTest::newRow("commission rounds up") << "536.7" << "537" << "537";
    QTest::newRow("half away from zero") << "2.5" << "3" << "3";
    QTest::newRow("negative half") << "-0.5" << "-1" << "-1";
    QTest::newRow("below half") << "10734.4999" << "10,734" << "10734";
    QTest::newRow("millions") << "-1234567" << "-1,234,567" << "-1234567";
    // formatPlain prints zero as an empty string, while formatThousands prints "0".
    QTest::newRow("zero") << "0" << "0" << "";
}

void TstCurrency::formats()
{
    QFETCH(QString, value);
    QFETCH(QString, thousands);
    QFETCH(QString, plain);
    const Currency c = *Currency::parse(value);
    QCOMPARE(c.formatThousands(), thousands);
    QCOMPARE(c.formatPlain(), plain);
}

void TstCurrency::multiplyRoundsHalfToEven_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("product");
    // Raw 107340000 times raw 500 is 53670000000, and dividing by 10000 gives 5367000, which
    // prints as 536.7.
    QTest::newRow("amount times rate") << "10734" << "0.05" << "536.7";
    // Raw 1 times 5000 divided by 10000 is half a ten-thousandth, a tie that goes to the even 0.
    QTest::newRow("tie to even down") << "0.0001" << "0.5" << "0";
    QTest::newRow("tie to even up") << "0.0003" << "0.5" << "0.0002";
    QTest::newRow("negative tie") << "-0.0003" << "0.5" << "-0.0002";
    // 3 × 5001 / 10000 is 1.5003, which is above the tie, so it rounds up to 2 whatever the
    // evenness.
    QTest::newRow("above tie") << "0.0003" << "0.5001" << "0.0002";
    QTest::newRow("quantity") << "1500" << "3" << "4500";
}

void TstCurrency::multiplyRoundsHalfToEven()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, product);
    QCOMPARE(Currency::parse(a)->checkedMultiply(*Currency::parse(b))->toString(), product);
}

void TstCurrency::percentRoundsOnceHalfToEven_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<QString>("commission");
    QTest::newRow("whole percent") << "10734"
                                   << "5"
                                   << "536.7";
    // Dividing 8.125 by 100 first would need a fifth decimal, so the percentage and the product
    // are rounded in a single step, and 1000 × 8.125% comes out as exactly 81.25.
    QTest::newRow("percent of more digits than a fraction keeps") << "1000"
                                                                  << "8.125"
                                                                  << "81.25";
    // 333 × 8.125% is 27.05625. Raw 3330000 × 81250 divided by 1000000 is 270562.5, a tie rounded
    // once to the even 270562.
    QTest::newRow("tie to even down") << "333"
                                      << "8.125"
                                      << "27.0562";
    QTest::newRow("tie to even up") << "0.0003"
                                    << "50"
                                    << "0.0002";
    QTest::newRow("negative amount") << "-333"
                                     << "8.125"
                                     << "-27.0562";
    // Raw 1 × 1 divided by 1000000 is far below half a unit, so the result is 0.
    QTest::newRow("smallest amount, smallest percent") << "0.0001"
                                                       << "0.0001"
                                                       << "0";
}

void TstCurrency::percentRoundsOnceHalfToEven()
{
    QFETCH(QString, amount);
    QFETCH(QString, percent);
    QFETCH(QString, commission);
    QCOMPARE(Currency::parse(amount)->checkedPercentOf(*Currency::parse(percent))->toString(),
             commission);
}

void TstCurrency::largeProductsStayExact()
{
    // 9e10 yen × 1e4 would overflow 64 bits before scaling; the 128-bit step keeps it exact.
    const Currency big = Currency::fromInt(90000000000LL);
    QCOMPARE(big.checkedMultiply(Currency::fromInt(10))->toString(),
             QStringLiteral("900000000000"));
    // dividedBy rounds half to even as well. Raw 70000 / 2 is exactly 35000, printed as 3.5.
    QCOMPARE(Currency::fromInt(7).dividedBy(2).toString(), QStringLiteral("3.5"));
    QCOMPARE(Currency::fromRaw(5).dividedBy(2).raw(), qint64(2));  // 2.5 → 2 (even)
    QCOMPARE(Currency::fromRaw(7).dividedBy(2).raw(), qint64(4));  // 3.5 → 4 (even)
}

void TstCurrency::parseKeepsToTheRange_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<qint64>("raw");
    // INT64_MAX, 9223372036854775807, read as ten-thousandths. The bound also covers the fraction,
    // so any decimals past .5807 with the same whole part are refused.
    QTest::newRow("largest") << "922337203685477.5807" << true << qint64(INT64_MAX);
    QTest::newRow("largest grouped") << "922,337,203,685,477.5807" << true << qint64(INT64_MAX);
    QTest::newRow("one past the largest") << "922337203685477.5808" << false << qint64(0);
    QTest::newRow("largest whole, high decimals") << "922337203685477.9999" << false << qint64(0);
    QTest::newRow("one unit past") << "922337203685478" << false << qint64(0);
    QTest::newRow("smallest") << "-922337203685477.5808" << true << qint64(INT64_MIN);
    QTest::newRow("one below the smallest") << "-922337203685477.5809" << false << qint64(0);
    // Twenty digits leave the range even with no decimals.
    QTest::newRow("twenty digits") << "12345678901234567890" << false << qint64(0);
}

void TstCurrency::parseKeepsToTheRange()
{
    QFETCH(QString, text);
    QFETCH(bool, taken);
    QFETCH(qint64, raw);
    const std::optional<Currency> c = Currency::parse(text);
    QCOMPARE(c.has_value(), taken);
    if (taken) QCOMPARE(c->raw(), raw);
}

void TstCurrency::checkedArithmetic_data()
{
    QTest::addColumn<qint64>("a");
    QTest::addColumn<qint64>("b");
    QTest::addColumn<char>("op");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<qint64>("raw");
    // Rows pass raw values, so 10000 below stands for 1 and 5000 for 0.5.
    const qint64 max = qint64(INT64_MAX), min = qint64(INT64_MIN);
    QTest::newRow("add up to the largest") << max - 1 << qint64(1) << '+' << true << max;
    QTest::newRow("add one past the largest") << max << qint64(1) << '+' << false << qint64(0);
    QTest::newRow("add down to the smallest") << min + 1 << qint64(-1) << '+' << true << min;
    QTest::newRow("add one below the smallest") << min << qint64(-1) << '+' << false << qint64(0);
    // Two amounts of 600,000,000,000,000: their sum leaves the range.
    const qint64 six = 600000000000000LL * 10000;
    QTest::newRow("two large amounts") << six << six << '+' << false << qint64(0);
    // INT64_MAX + INT64_MIN is -1, and sums of opposite signs stay in range.
    QTest::newRow("opposite signs never overflow") << max << min << '+' << true << qint64(-1);
    QTest::newRow("subtract to the smallest") << qint64(-1) << max << '-' << true << min;
    QTest::newRow("subtract past the smallest") << qint64(-2) << max << '-' << false << qint64(0);
    // 0 minus INT64_MIN would be 2^63, one past INT64_MAX.
    QTest::newRow("subtract the smallest") << qint64(0) << min << '-' << false << qint64(0);
    QTest::newRow("multiply by one") << max << qint64(10000) << '*' << true << max;
    QTest::newRow("multiply the smallest by one") << min << qint64(10000) << '*' << true << min;
    QTest::newRow("multiply past the largest") << max << qint64(10001) << '*' << false
                                               << qint64(0);
    QTest::newRow("multiply the smallest by minus one") << min << qint64(-10000) << '*' << false
                                                        << qint64(0);
    // INT64_MAX × 5000 / 10000 is 4611686018427387903.5, a tie rounded to the even
    // 4611686018427387904. The intermediate product needs more than 64 bits, but the result does
    // not.
    QTest::newRow("multiply rounds back into range") << max << qint64(5000) << '*' << true
                                                     << qint64(4611686018427387904LL);
}

void TstCurrency::checkedArithmetic()
{
    QFETCH(qint64, a);
    QFETCH(qint64, b);
    QFETCH(char, op);
    QFETCH(bool, fits);
    QFETCH(qint64, raw);
    const Currency x = Currency::fromRaw(a), y = Currency::fromRaw(b);
    // Any op other than '+' or '-' multiplies.
    const std::optional<Currency> r = op == '+'   ? x.checkedAdd(y)
                                      : op == '-' ? x.checkedSubtract(y)
                                                  : x.checkedMultiply(y);
    QCOMPARE(r.has_value(), fits);
    if (fits) QCOMPARE(r->raw(), raw);
}

void TstCurrency::rangeEndsFormat()
{
    // The ends round to one unit more than any Currency holds; formatting must not wrap.
    QCOMPARE(Currency::fromRaw(INT64_MAX).formatThousands(),
             QStringLiteral("922,337,203,685,478"));
    QCOMPARE(Currency::fromRaw(INT64_MIN).formatThousands(),
             QStringLiteral("-922,337,203,685,478"));
    QCOMPARE(Currency::fromRaw(INT64_MIN).formatPlain(), QStringLiteral("-922337203685478"));
    // toString keeps all four decimals and prints INT64_MIN exactly, without rounding.
    QCOMPARE(Currency::fromRaw(INT64_MIN).toString(), QStringLiteral("-922337203685477.5808"));
}

void TstCurrency::fromUnitsAndDoubleKeepToTheRange()
{
    // fromUnits scales by 10000 and refuses whole amounts whose raw value would leave the range,
    // so 922337203685477 is the largest it accepts.
    QCOMPARE(Currency::fromUnits(922337203685477LL)->raw(), qint64(9223372036854770000LL));
    QVERIFY(!Currency::fromUnits(922337203685478LL));
    QVERIFY(!Currency::fromUnits(-922337203685478LL));
    QCOMPARE(Currency::fromDouble(1.25)->raw(), qint64(12500));
    // 1e15 units is beyond the roughly 9.22e14 the range holds, and NaN is refused as well.
    QVERIFY(!Currency::fromDouble(1e15));
    QVERIFY(!Currency::fromDouble(-1e15));
    QVERIFY(!Currency::fromDouble(std::nan("")));
}

void TstCurrency::inRangeThrowsOnNothing()
{
    // inRange unwraps a present value and throws CurrencyOverflow on an empty one.
    QCOMPARE(krb::inRange(Currency::fromInt(2).checkedAdd(Currency::fromInt(3))),
             Currency::fromInt(5));
    QVERIFY_THROWS_EXCEPTION(krb::CurrencyOverflow,
                             krb::inRange(Currency::fromRaw(INT64_MAX).checkedAdd(
                                 Currency::fromRaw(1))));
}

QTEST_APPLESS_MAIN(TstCurrency)
#include "tst_currency.moc"
