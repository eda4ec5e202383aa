/*
 * Tests NextCode, which raises the trailing digit run of the highest code so far by one, together
 * with CodeFits and IsCompleteCode, which compare a code's length with a width. Each nextCode row
 * gives a highest code and a width, then checks both the produced code and whether CodeFits
 * accepts it. The rows past the width show that the code is still produced in full but then
 * refused.
 */
#include "data/code_numbering.h"

#include <QTest>

using krb::CodeFits;
using krb::IsCompleteCode;
using krb::NextCode;

class TstCodeNumbering : public QObject
{
    Q_OBJECT

private slots:
    void nextCode_data();
    void nextCode();
    void completeCode_data();
    void completeCode();
};

void TstCodeNumbering::nextCode_data()
{
    QTest::addColumn<QString>("highest");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("next");
    QTest::addColumn<bool>("fits");

    QTest::newRow("member") << "00000041" << 8 << "00000042" << true;
    // An empty highest code starts the count at 1, padded with zeros to the whole width.
    QTest::newRow("no member") << "" << 8 << "00000001" << true;
    QTest::newRow("no staff") << "" << 4 << "0001" << true;
    QTest::newRow("carry") << "0099" << 4 << "0100" << true;
    QTest::newRow("carry in a member code") << "00000099" << 8 << "00000100" << true;
    QTest::newRow("product") << "000001" << 6 << "000002" << true;
    QTest::newRow("prefix kept") << "A0000009" << 8 << "A0000010" << true;
    // Only the digits are padded. The prefix "A" takes one byte, so 13 is padded to three digits,
    // giving "A013".
    QTest::newRow("zeros between prefix and number") << "A12" << 4 << "A013" << true;
    // The run is padded afresh to fill the width rather than kept at its old two digits. "AB"
    // takes two bytes, so 100 becomes six digits.
    QTest::newRow("run widened after the prefix") << "AB99" << 8 << "AB000100" << true;
    QTest::newRow("prefix without digits") << "AB" << 4 << "AB01" << true;
    // A code with no digits counts as number 0, so 1 is appended and padded into the five bytes
    // left.
    QTest::newRow("no digits") << "ABC" << 8 << "ABC00001" << true;
    QTest::newRow("digits keep their width") << "K007" << 4 << "K008" << true;
    QTest::newRow("only the trailing run counts") << "A1-12" << 8 << "A1-00013" << true;
    // Widths are CP932 bytes: a full-width prefix takes two of them.
    QTest::newRow("double-byte prefix fills bytes") << "会員1" << 8 << "会員0002" << true;
    QTest::newRow("half-width katakana is one byte") << "ｶ1" << 4 << "ｶ002" << true;
    // Past the width the number is written in full and unpadded, and CodeFits then refuses it.
    QTest::newRow("staff past the width") << "9999" << 4 << "10000" << false;
    QTest::newRow("member past the width") << "99999999" << 8 << "100000000" << false;
    QTest::newRow("prefix leaves no room") << "X9999999" << 8 << "X10000000" << false;
    QTest::newRow("eight letters") << "ABCDEFGH" << 8 << "ABCDEFGH1" << false;
    // Twenty nines are more than a 64-bit integer holds, yet the carry still runs through every
    // digit.
    QTest::newRow("run longer than a 64-bit number")
        << "99999999999999999999" << 8 << "100000000000000000000" << false;
}

void TstCodeNumbering::nextCode()
{
    QFETCH(QString, highest);
    QFETCH(int, width);
    QFETCH(QString, next);
    QFETCH(bool, fits);
    const QString code = NextCode(highest, width);
    QCOMPARE(code, next);
    // CodeFits is asked about the produced code, not the highest one.
    QCOMPARE(CodeFits(code, width), fits);
}

void TstCodeNumbering::completeCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("complete");

    QTest::newRow("full") << "00000042" << 8 << true;
    QTest::newRow("short") << "0042" << 8 << false;
    QTest::newRow("long") << "100000000" << 8 << false;
    // Blanks are trimmed before the length is counted, leaving "0001" at four bytes.
    QTest::newRow("blanks around do not count") << " 0001 " << 4 << true;
    QTest::newRow("empty") << "" << 4 << false;
    QTest::newRow("double-byte prefix by bytes") << "会員0002" << 8 << true;
    // Two bytes for the double-byte character plus five digits make seven, not six.
    QTest::newRow("six characters, seven bytes") << "会00002" << 6 << false;
}

void TstCodeNumbering::completeCode()
{
    QFETCH(QString, code);
    QFETCH(int, width);
    QFETCH(bool, complete);
    QCOMPARE(IsCompleteCode(code, width), complete);
}

QTEST_GUILESS_MAIN(TstCodeNumbering)
#include "tst_code_numbering.moc"
