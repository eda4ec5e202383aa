/*
 * Table-driven tests cover the krb helper routines: date parsing into slash and plain forms,
 * picking colon-closed fields, dropping full-width spaces, reading KRB.INI values, the PC name and
 * the executable's folder. Each _data slot fills rows that its matching slot fetches and checks,
 * so a new case only needs a new row. The INI test writes a fresh KRB.INI through krb::toSjis into
 * a new temporary folder for each row. The folder test relies on no QCoreApplication existing
 * until it builds one itself.
 */
#include "platform/sjis.h"
#include "app_core/common_routines.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

class TestCommonRoutines : public QObject
{
    Q_OBJECT

private slots:
    void dates_data();
    void dates();
    void nthColonField_data();
    void nthColonField();
    void removeZenkakuSpace_data();
    void removeZenkakuSpace();
    void readIniValue_data();
    void readIniValue();
    void readPcName();
    void exeFolder();
};

void TestCommonRoutines::dates_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("slash");  // empty when the input is no date
    QTest::addColumn<QString>("plain");

    // Six digits without slashes read as yymmdd and eight as yyyymmdd. The slash form takes parts
    // of one to four digits. Whitespace at either end, tabs and line ends included, is trimmed
    // first.
    QTest::newRow("yymmdd") << "150301" << "2015/03/01" << "20150301";
    QTest::newRow("yyyymmdd") << "20150301" << "2015/03/01" << "20150301";
    QTest::newRow("short slash form") << "15/3/1" << "2015/03/01" << "20150301";
    QTest::newRow("blanks around") << " 2015/03/01 " << "2015/03/01" << "20150301";
    QTest::newRow("tab and line end around") << "\t20150301\r\n" << "2015/03/01" << "20150301";
    QTest::newRow("slash form to plain") << "2015/3/1" << "2015/03/01" << "20150301";
    // Years of one or two digits map into a window: 0 to 79 give 2000 to 2079, and 80 to 99 give
    // 1980 to 1999, so "790101" is 2079 and "800101" is 1980. Three- and four-digit years are kept
    // and zero-padded to four, so "100" becomes 0100.
    QTest::newRow("79 is 2079") << "790101" << "2079/01/01" << "20790101";
    QTest::newRow("80 is 1980") << "800101" << "1980/01/01" << "19800101";
    QTest::newRow("99 is 1999") << "99/12/31" << "1999/12/31" << "19991231";
    QTest::newRow("00 is 2000, leap day") << "000229" << "2000/02/29" << "20000229";
    QTest::newRow("year 0 is 2000") << "0/1/1" << "2000/01/01" << "20000101";
    QTest::newRow("four-digit year stays") << "19000101" << "1900/01/01" << "19000101";
    QTest::newRow("leading zeros in parts") << "2016/002/0029" << "2016/02/29" << "20160229";
    QTest::newRow("three-digit year padded") << "100/1/1" << "0100/01/01" << "01000101";
    QTest::newRow("last year") << "9999/12/31" << "9999/12/31" << "99991231";

    // Each row below must fail all three calls. Calendar checks apply, so 2015/02/29 and
    // 1900/02/29 fail while 2000/02/29 passes. Seven characters, signs, inner blanks, full-width
    // digits, years over 9999 and parts that overflow int are refused.
    QTest::newRow("no such day") << "20150230" << "" << "";
    QTest::newRow("no leap day in 2015") << "150229" << "" << "";
    QTest::newRow("1900 no leap year") << "1900/2/29" << "" << "";
    QTest::newRow("thirteenth month") << "20151301" << "" << "";
    QTest::newRow("thirteenth month, slash") << "2015/13/01" << "" << "";
    QTest::newRow("month zero") << "2015/0/1" << "" << "";
    QTest::newRow("day zero") << "150300" << "" << "";
    QTest::newRow("dashes") << "2015-03-01" << "" << "";
    QTest::newRow("year and month only") << "2015/03" << "" << "";
    QTest::newRow("empty") << "" << "" << "";
    QTest::newRow("blanks only") << "   " << "" << "";
    QTest::newRow("empty month") << "2015//1" << "" << "";
    QTest::newRow("empty day") << "2015/3/" << "" << "";
    QTest::newRow("third slash") << "2015/3/1/" << "" << "";
    QTest::newRow("sign") << "2015/+3/1" << "" << "";
    QTest::newRow("blank inside") << "2015/ 3/1" << "" << "";
    QTest::newRow("seven characters") << "1503011" << "" << "";
    QTest::newRow("letters") << "2015O301" << "" << "";
    QTest::newRow("full-width digits") << "２０１５０３０１" << "" << "";
    QTest::newRow("year past 9999") << "10000/1/1" << "" << "";
    QTest::newRow("part too large for int") << "2015/3/99999999999" << "" << "";
}

void TestCommonRoutines::dates()
{
    QFETCH(QString, input);
    QFETCH(QString, slash);
    QFETCH(QString, plain);

    QCOMPARE(krb::ToSlashDate(input), slash);
    QCOMPARE(krb::ToPlainDate(input), plain);
    // ParseDate must agree with the string forms: it has a value exactly when ToSlashDate is
    // non-empty, and that value is the date the plain form names.
    const std::optional<QDate> date = krb::ParseDate(input);
    QCOMPARE(date.has_value(), !slash.isEmpty());
    if (date) QCOMPARE(*date, QDate::fromString(plain, QStringLiteral("yyyyMMdd")));
}

void TestCommonRoutines::nthColonField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");

    // A field counts only once a colon closes it, so "A:B:C" has two fields and asking for the
    // third gives empty, as does text with no colon. Positions start at 1; zero and negative n
    // give empty, and so does an empty field between two colons.
    QTest::newRow("first") << "A:B:C:" << 1 << "A";
    QTest::newRow("second") << "A:B:C:" << 2 << "B";
    QTest::newRow("last closed field") << "A:B:C:" << 3 << "C";
    QTest::newRow("past the end") << "A:B:C:" << 4 << "";
    QTest::newRow("unclosed last field") << "A:B:C" << 3 << "";
    QTest::newRow("closed field before unclosed") << "A:B:C" << 2 << "B";
    QTest::newRow("empty field") << "A::C:" << 2 << "";
    QTest::newRow("field after empty one") << "A::C:" << 3 << "C";
    QTest::newRow("japanese") << "山田:ﾔﾏﾀﾞ:" << 2 << "ﾔﾏﾀﾞ";
    QTest::newRow("no colon") << "ABC" << 1 << "";
    QTest::newRow("empty text") << "" << 1 << "";
    QTest::newRow("n zero") << "A:B:" << 0 << "";
    QTest::newRow("n negative") << "A:B:" << -1 << "";
}

void TestCommonRoutines::nthColonField()
{
    QFETCH(QString, text);
    QFETCH(int, n);
    QFETCH(QString, expected);
    QCOMPARE(krb::NthColonField(text, n), expected);
}

void TestCommonRoutines::removeZenkakuSpace_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("between names") << "山田　太郎" << "山田太郎";
    QTest::newRow("half-width blank stays") << "山田 太郎" << "山田 太郎";
    QTest::newRow("around and inside") << "　山田　 太郎　" << "山田 太郎";
    QTest::newRow("several") << "A　B　　C" << "ABC";
    QTest::newRow("only full-width spaces") << "　　" << "";
    QTest::newRow("empty") << "" << "";
}

void TestCommonRoutines::removeZenkakuSpace()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(krb::RemoveZenkakuSpace(text), expected);
}

void TestCommonRoutines::readIniValue_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("value");

    // Section and key names match regardless of case, and a blank around "=" is ignored, as
    // CDSONOFF shows. A key whose value is empty still counts as found.
    QTest::newRow("value") << "KRB.INI" << "SIZE" << "WIDTH" << true << "12";
    QTest::newRow("names ignore case") << "KRB.INI" << "lock" << "cdsonoff" << true << "on";
    QTest::newRow("japanese path") << "KRB.INI" << "DIR" << "BUPDIR" << true << "D:\\会員";
    QTest::newRow("empty value is found") << "KRB.INI" << "LOCK" << "PROTECT" << true << "";
    // A stored value of USERERROR in upper case reads as not found with an empty value, while the
    // lower-case "usererror" under PRMDIR comes back as an ordinary value.
    QTest::newRow("USERERROR stored") << "KRB.INI" << "SIZE" << "HEIGTH" << false << "";
    QTest::newRow("other case of USERERROR") << "KRB.INI" << "DIR" << "PRMDIR" << true
                                             << "usererror";
    QTest::newRow("missing key") << "KRB.INI" << "SIZE" << "HEIGHT" << false << "";
    QTest::newRow("missing section") << "KRB.INI" << "APPSVR" << "HOST" << false << "";
    QTest::newRow("missing file") << "NONE.INI" << "SIZE" << "WIDTH" << false << "";
}

void TestCommonRoutines::readIniValue()
{
    QFETCH(QString, fileName);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(bool, found);
    QFETCH(QString, value);

    // Each row gets its own folder and its own KRB.INI. The missing-file row looks up NONE.INI in
    // that same folder.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString text = QStringLiteral("[SIZE]\r\nWIDTH=12\r\nHEIGTH=USERERROR\r\n"
                                        "[DIR]\r\nPRMDIR=usererror\r\nBUPDIR=D:\\会員\r\n"
                                        "[LOCK]\r\nPROTECT=\r\nCDSONOFF = on\r\n");
    QFile ini(dir.filePath(QStringLiteral("KRB.INI")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // Writing through krb::toSjis means the Japanese folder name under BUPDIR must be decoded from
    // that encoding to match.
    const QByteArray bytes = krb::toSjis(text);
    // The write must take all bytes; otherwise a short file would fail later rows for a reason
    // unrelated to ReadIniValue.
    QCOMPARE(ini.write(bytes), bytes.size());
    ini.close();

    const krb::IniValue result = krb::ReadIniValue(dir.filePath(fileName), section, key);
    QCOMPARE(result.found, found);
    QCOMPARE(result.value, value);
}

void TestCommonRoutines::readPcName()
{
    const QString host = QSysInfo::machineHostName().trimmed();
    const QString name = krb::ReadPcName();
    QVERIFY(!name.isEmpty());
    // ReadPcName falls back to "000000" when the trimmed host name is empty; otherwise it must
    // equal that trimmed name.
    QCOMPARE(name, host.isEmpty() ? QStringLiteral("000000") : host);
}

void TestCommonRoutines::exeFolder()
{
    // This binary runs without an application object first, then with one; both ways
    // must name the folder the binary lies in.
    QVERIFY(!QCoreApplication::instance());
    const QString withoutApp = krb::ExeFolder();
    // The folder ends in a slash, so appending the binary's name gives its file path directly.
    QVERIFY(withoutApp.endsWith(QLatin1Char('/')));
    QVERIFY(QFileInfo(withoutApp + QStringLiteral("tst_common_routines")).isFile());

    // argc and argv must outlive the application object, so both are locals declared before it in
    // the same scope.
    int argc = 1;
    char name[] = "tst_common_routines";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QCOMPARE(krb::ExeFolder(), withoutApp);
}

// This main builds no application object, which the first check in exeFolder depends on.
QTEST_APPLESS_MAIN(TestCommonRoutines)
#include "tst_common_routines.moc"
