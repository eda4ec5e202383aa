/*
 * Checks how pgvalue turns cell values into PostgreSQL's text form and back, using QTest data
 * tables. parameterAndBack formats a raw value as a statement parameter and parses that text back
 * to the same raw value. databaseForms covers texts that the server writes but parameters never
 * contain, and refused lists texts that parse must reject. The last cases check floats, how null
 * is written, and COPY escaping. The parsed helper wraps pgvalue::parse, so every case reads the
 * value and its success flag in the same way.
 */
#include "data/currency.h"
#include "pgstore/pg_values.h"

#include <QDateTime>
#include <QTest>

using namespace krb;

// Without this registration FieldType could not be a QTest data column or be read back with
// QFETCH.
Q_DECLARE_METATYPE(krb::FieldType)

namespace {

// Passes the data pointer and the size rather than relying on a terminator, so parse reads exactly
// the given bytes; the returned value means something only when *ok is true.
CellValue parsed(FieldType type, const QByteArray& text, bool* ok)
{
    CellValue v;
    *ok = pgvalue::parse(type, text.constData(), int(text.size()), &v);
    return v;
}

}  // namespace

// The values of the tables in PostgreSQL's text form and back.
class TstPgValues : public QObject
{
    Q_OBJECT
private slots:
    void parameterAndBack_data()
    {
        QTest::addColumn<FieldType>("type");
        // Each type keeps its value in one 64-bit integer: Currency is scaled by 10000 (12345 is
        // stored as 123450000) and DateTime is held in milliseconds.
        QTest::addColumn<qint64>("raw");  // Integer, Currency (scaled), DateTime (ms)
        QTest::addColumn<QByteArray>("text");
        // Builds expected milliseconds through the same dateTimeToMillis the values use, so
        // expected and actual go through one conversion.
        const auto ms = [](int y, int mo, int d, int h, int mi, int s, int z) {
            return qint64(dateTimeToMillis(QDateTime(QDate(y, mo, d), QTime(h, mi, s, z))));
        };
        QTest::newRow("money whole")
            << FieldType::Currency << qint64(12345 * 10000) << QByteArray("12345.0000");
        // A scaled 15 is 15 / 10000 = 0.0015, so the zeros leading the fraction must survive
        // formatting.
        QTest::newRow("money fraction")
            << FieldType::Currency << qint64(15) << QByteArray("0.0015");
        QTest::newRow("money negative")
            << FieldType::Currency << qint64(-250000) << QByteArray("-25.0000");
        // The largest qint64, 9223372036854775807, split at four decimals gives
        // 922337203685477.5807; this checks the top of the range formats without overflow.
        QTest::newRow("money largest") << FieldType::Currency << std::numeric_limits<qint64>::max()
                                       << QByteArray("922337203685477.5807");
        QTest::newRow("integer") << FieldType::Integer << qint64(-42) << QByteArray("-42");
        QTest::newRow("timestamp") << FieldType::DateTime << ms(2025, 4, 1, 10, 0, 5, 0)
                                   << QByteArray("2025-04-01 10:00:05.000");
        // 7 ms must be written as .007, padded to three digits.
        QTest::newRow("timestamp millis") << FieldType::DateTime << ms(1999, 12, 31, 23, 59, 59, 7)
                                          << QByteArray("1999-12-31 23:59:59.007");
    }

    void parameterAndBack()
    {
        QFETCH(FieldType, type);
        QFETCH(qint64, raw);
        QFETCH(QByteArray, text);
        // parameter returns no value for null; value_or turns that into the text NULL, so a wrong
        // null fails the comparison instead of dereferencing an empty optional.
        QCOMPARE(pgvalue::parameter(type, CellValue::ofInt(raw)).value_or("NULL"), text);
        bool ok = false;
        const CellValue back = parsed(type, text, &ok);
        QVERIFY(ok);
        // All three types here keep their raw value in the integer member i, so one comparison
        // serves every row.
        QCOMPARE(back.i, raw);
    }

    // What the database writes that the parameters never do.
    void databaseForms_data()
    {
        QTest::addColumn<FieldType>("type");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("raw");
        // The server leaves out a zero fraction, so a timestamp without fractional seconds must
        // parse to the whole second.
        QTest::newRow("timestamp without fraction")
            << FieldType::DateTime << QByteArray("2025-04-01 10:00:05")
            << qint64(dateTimeToMillis(QDateTime(QDate(2025, 4, 1), QTime(10, 0, 5))));
        // Six fractional digits: .123456 must reduce to 123 ms, since DateTime holds only
        // milliseconds.
        QTest::newRow("timestamp microseconds")
            << FieldType::DateTime << QByteArray("2025-04-01 10:00:05.123456")
            << qint64(dateTimeToMillis(QDateTime(QDate(2025, 4, 1), QTime(10, 0, 5, 123))));
        // A fraction shorter than four digits is scaled as if padded: 3.5 reads as 3.5000, which
        // is 35000.
        QTest::newRow("money short fraction")
            << FieldType::Currency << QByteArray("3.5") << qint64(35000);
    }

    void databaseForms()
    {
        QFETCH(FieldType, type);
        QFETCH(QByteArray, text);
        QFETCH(qint64, raw);
        bool ok = false;
        QCOMPARE(parsed(type, text, &ok).i, raw);
        QVERIFY(ok);
    }

    void refused_data()
    {
        QTest::addColumn<FieldType>("type");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("money letters") << FieldType::Currency << QByteArray("12a.00");
        QTest::newRow("money empty") << FieldType::Currency << QByteArray("");
        // The trailing space must make the integer invalid, so the whole text has to be consumed.
        QTest::newRow("integer tail") << FieldType::Integer << QByteArray("12 ");
        // The shape is right but February 30 does not exist, so the date itself must be checked.
        QTest::newRow("timestamp no day")
            << FieldType::DateTime << QByteArray("2025-02-30 00:00:00");
        QTest::newRow("timestamp short") << FieldType::DateTime << QByteArray("2025-04-01");
        QTest::newRow("float words") << FieldType::Float << QByteArray("one");
    }

    void refused()
    {
        QFETCH(FieldType, type);
        QFETCH(QByteArray, text);
        // Starts true so that only parse setting it false can pass the check.
        bool ok = true;
        parsed(type, text, &ok);
        QVERIFY(!ok);
    }

    void floatsRoundTrip()
    {
        // 0.1 + 0.2 is not exactly 0.3 in binary; exact equality after the round trip shows the
        // text keeps enough digits to restore the same double.
        const double value = 0.1 + 0.2;
        const QByteArray text = *pgvalue::parameter(FieldType::Float, CellValue::ofFloat(value));
        bool ok = false;
        QCOMPARE(parsed(FieldType::Float, text, &ok).f, value);
        QVERIFY(ok);
    }

    void nullIsNoParameter()
    {
        // Null gives no parameter at all, while the COPY form writes it as the marker \N.
        QVERIFY(!pgvalue::parameter(FieldType::Text, CellValue()).has_value());
        QByteArray line;
        pgvalue::appendCopyValue(line, FieldType::Text, CellValue());
        QCOMPARE(line, QByteArray("\\N"));
    }

    void copyTextEscapes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("escaped");
        QTest::newRow("plain Japanese")
            << QStringLiteral("青磁香炉") << QStringLiteral("青磁香炉").toUtf8();
        QTest::newRow("tab and newline") << QStringLiteral("a\tb\nc") << QByteArray("a\\tb\\nc");
        QTest::newRow("backslash") << QStringLiteral("C:\\x") << QByteArray("C:\\\\x");
        // A text that is literally \N gets its backslash doubled, so COPY does not read it back as
        // null.
        QTest::newRow("looks like null") << QStringLiteral("\\N") << QByteArray("\\\\N");
    }

    void copyTextEscapes()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, escaped);
        QByteArray line;
        pgvalue::appendCopyValue(line, FieldType::Text, CellValue::ofText(text));
        QCOMPARE(line, escaped);
        // Unescaping the escaped bytes must give back the original string, so both directions are
        // checked as a pair.
        QCOMPARE(QString::fromUtf8(pgvalue::unescapeCopy(line.constData(), int(line.size()))),
                 text);
    }
};

QTEST_GUILESS_MAIN(TstPgValues)
#include "tst_pg_values.moc"
