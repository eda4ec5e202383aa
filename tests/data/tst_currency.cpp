#include "data/currency.h"

#include <QtTest>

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
    void largeProductsStayExact();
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
    QTest::newRow("separators and blanks") << " 1,234,567.5 " << qint64(12345675000) << "1234567.5";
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
    QTest::newRow("five decimals") << "1.00001";
    QTest::newRow("two points") << "1.2.3";
    QTest::newRow("sign only") << "-";
    QTest::newRow("leading comma") << ",100";
    QTest::newRow("too large") << "99999999999999999999";
    QTest::newRow("full-width digits") << QString::fromUtf8("１２");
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
    QTest::newRow("amount times rate") << "10734" << "0.05" << "536.7";
    QTest::newRow("tie to even down") << "0.0001" << "0.5" << "0";
    QTest::newRow("tie to even up") << "0.0003" << "0.5" << "0.0002";
    QTest::newRow("negative tie") << "-0.0003" << "0.5" << "-0.0002";
    QTest::newRow("above tie") << "0.0003" << "0.5001" << "0.0002";
    QTest::newRow("quantity") << "1500" << "3" << "4500";
}

void TstCurrency::multiplyRoundsHalfToEven()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, product);
    QCOMPARE(Currency::parse(a)->multipliedBy(*Currency::parse(b)).toString(), product);
}

void TstCurrency::largeProductsStayExact()
{
    // 9e10 yen × 1e4 would overflow 64 bits before scaling; the 128-bit step keeps it exact.
    const Currency big = Currency::fromInt(90000000000LL);
    QCOMPARE(big.multipliedBy(Currency::fromInt(10)).toString(), QStringLiteral("900000000000"));
    QCOMPARE(Currency::fromInt(7).dividedBy(2).toString(), QStringLiteral("3.5"));
    QCOMPARE(Currency::fromRaw(5).dividedBy(2).raw(), qint64(2));  // 2.5 → 2 (even)
    QCOMPARE(Currency::fromRaw(7).dividedBy(2).raw(), qint64(4));  // 3.5 → 4 (even)
}

QTEST_APPLESS_MAIN(TstCurrency)
#include "tst_currency.moc"
