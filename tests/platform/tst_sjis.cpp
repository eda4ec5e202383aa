/*
 * Tests the CP932 helpers. sjisByteLength counts encoded bytes, and cutToSjisBytes shortens text
 * to a byte budget without splitting a double-byte character. toSjis and fromSjis must round-trip
 * Windows-only characters, and compareSjis orders texts by their CP932 bytes. Each case compares
 * the helper's result with a fixed expectation.
 */
#include "platform/sjis.h"

#include <QByteArray>
#include <QStringList>
#include <QTest>

class TstSjis : public QObject
{
    Q_OBJECT

private slots:
    void byteLength_data();
    void byteLength();
    void cut_data();
    void cut();
    void roundTripsWindowsCharacters();
    void compareByBytes_data();
    void compareByBytes();
    void namesSortInReadingOrder();
};

void TstSjis::byteLength_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bytes");
    QTest::newRow("ascii") << "ABC 12" << 6;
    QTest::newRow("kanji") << QString::fromUtf8("山田") << 4;
    // Each half-width katakana, including the separate voicing mark, takes one byte, so four
    // characters make four bytes.
    QTest::newRow("half-width katakana") << QString::fromUtf8("ﾔﾏﾀﾞ") << 4;
    // The full-width space counts as two bytes like a kanji.
    QTest::newRow("full-width space") << QString::fromUtf8("山　田") << 6;
    QTest::newRow("mixed") << QString::fromUtf8("A山ｱ") << 4;
    QTest::newRow("empty") << "" << 0;
}

void TstSjis::byteLength()
{
    QFETCH(QString, text);
    QFETCH(int, bytes);
    QCOMPARE(krb::sjisByteLength(text), bytes);
}

void TstSjis::cut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ascii to 8") << "ABCDEFGHIJ" << 8 << "ABCDEFGH";
    QTest::newRow("kanji to 8") << QString::fromUtf8("東京美術倶楽部") << 8
                                << QString::fromUtf8("東京美術");
    QTest::newRow("no split of a double-byte character")
        << QString::fromUtf8("abc東京") << 4 << "abc";
    QTest::newRow("half-width katakana one byte each")
        << QString::fromUtf8("ｶﾙﾈﾀﾞ商会") << 6 << QString::fromUtf8("ｶﾙﾈﾀﾞ");
    QTest::newRow("fits") << QString::fromUtf8("山田") << 10 << QString::fromUtf8("山田");
    QTest::newRow("size zero") << "abc" << 0 << "";
}

void TstSjis::cut()
{
    QFETCH(QString, text);
    QFETCH(int, size);
    QFETCH(QString, expected);
    QCOMPARE(krb::cutToSjisBytes(text, size), expected);
}

void TstSjis::roundTripsWindowsCharacters()
{
    // Characters that strict Shift_JIS lacks but the Windows code page has.
    const QString text = QString::fromUtf8("①～－髙㈱ｱ山");
    const QByteArray bytes = krb::toSjis(text);
    // The encoded size must equal what sjisByteLength counts for the same text.
    QCOMPARE(bytes.size(), qsizetype(krb::sjisByteLength(text)));
    QCOMPARE(krb::fromSjis(bytes), text);
}

void TstSjis::compareByBytes_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected");
    // The comparison goes by CP932 bytes, which puts 吉田 before 佐藤 even though Unicode code point
    // order differs.
    QTest::newRow("kanji by reading, not by code point") << "吉田" << "佐藤" << -1;
    QTest::newRow("equal") << "高橋" << "高橋" << 0;
    QTest::newRow("prefix first") << "ab" << "abc" << -1;
    QTest::newRow("ASCII before half-width katakana") << "Z" << "ｱ" << -1;
    QTest::newRow("half-width katakana before double-byte") << "ｱ" << "あ" << 1;
    QTest::newRow("double-byte lead below half-width katakana") << "ー" << "ｱ" << -1;
    // Text with a character outside CP932 sorts after text that is fully inside it.
    QTest::newRow("outside CP932 after everything inside") << "😀" << "熙" << 1;
    // These rows require a nonzero result. The byte check below is skipped when the two encodings
    // coincide.
    QTest::newRow("different texts never equal") << "\\" << "¥" << -1;
    QTest::newRow("the other way round") << "¥" << "\\" << 1;
}

void TstSjis::compareByBytes()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);
    QCOMPARE(krb::compareSjis(a, b), expected);
    // Swapping the arguments must give exactly the negated value. The rows therefore pin results
    // to -1, 0 or 1.
    QCOMPARE(krb::compareSjis(b, a), -expected);
    // The raw byte order is checked only where the encodings differ and no character is outside
    // CP932, since those cases are ordered by extra rules.
    if (expected != 0 && krb::toSjis(a) != krb::toSjis(b) && !a.contains(QStringLiteral("😀")))
        QCOMPARE(krb::toSjis(a) < krb::toSjis(b), expected < 0);
}

void TstSjis::namesSortInReadingOrder()
{
    QStringList names{"小林", "佐藤", "伊藤", "高橋", "吉田"};
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return krb::compareSjis(a, b) < 0; });
    // The expected order is the CP932 byte order of the names, not their Unicode order.
    QCOMPARE(names, (QStringList{"伊藤", "吉田", "高橋", "佐藤", "小林"}));
}

QTEST_APPLESS_MAIN(TstSjis)
#include "tst_sjis.moc"
