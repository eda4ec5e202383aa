/*
 * Tests cover the parameter file that keeps AppState's HyojiSettei list and six choice fields.
 * paramfile::record builds its bytes, paramfile::parse reads them back into an AppState, and
 * paramfile::read and paramfile::write move them between that state and a file. withChoices and
 * choicesOf map the six fields in one fixed order (PrnMode, PrnName, CurShusaiNM, CurTantoCD,
 * CurTantoNM, CurTantoRyakusyo), which every row's choices list follows. The failure rows check
 * that a failing read or write leaves both the state and the folder as they were.
 */
#include "test_support.h"

#include "platform/sjis.h"
#include "app_core/app_state.h"
#include "app_core/param_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using krb::AppState;
namespace paramfile = krb::paramfile;

using krb::test::readFile;
using krb::test::writeFile;

namespace {

// Eleven two-character entries, each closed by a comma, make the 33-byte head of a record; these
// are the settings a default AppState writes.
const QByteArray kDefaultSettings = "00,01,02,03,04,05,06,07,08,09,10,";

AppState withChoices(const QStringList& values)
{
    AppState s;
    // QStringList::value gives an empty string past the end, so a short list leaves the later
    // fields empty.
    s.PrnMode = values.value(0);
    s.PrnName = values.value(1);
    s.CurShusaiNM = values.value(2);
    s.CurTantoCD = values.value(3);
    s.CurTantoNM = values.value(4);
    s.CurTantoRyakusyo = values.value(5);
    return s;
}

QStringList choicesOf(const AppState& s)
{
    return {s.PrnMode, s.PrnName, s.CurShusaiNM, s.CurTantoCD, s.CurTantoNM,
            s.CurTantoRyakusyo};
}

}  // namespace

class TestParamFile : public QObject
{
    Q_OBJECT

private slots:
    void record_data();
    void record();
    void parse_data();
    void parse();
    void roundTripKeepsJapaneseInShiftJis();
    void writeReplacesALongerFile();
    void readCreatesAMissingFileEmpty();
    void failures_data();
    void failures();
};

void TestParamFile::record_data()
{
    QTest::addColumn<QStringList>("settings");  // empty: the defaults
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<QByteArray>("expected");

    // A record is the 33-byte settings head, then a colon, then the six choices each closed by a
    // colon, ending with a single CR and no LF.
    QTest::newRow("example") << QStringList()
                             << QStringList{"0", "P1", "A", "0001", "B", "C"}
                             << kDefaultSettings + ":0:P1:A:0001:B:C:\r";
    // Values are trimmed before writing, so single blanks become empty fields, giving "::::::".
    QTest::newRow("start values are single blanks") << QStringList()
                                                    << QStringList{"0", " ", " ", " ", " ", " "}
                                                    << kDefaultSettings + ":0::::::\r";
    QTest::newRow("values trimmed") << QStringList()
                                    << QStringList{" 1 ", "\tP1 ", "A", "0001", "B", "C  "}
                                    << kDefaultSettings + ":1:P1:A:0001:B:C:\r";
    QTest::newRow("changed settings")
        << QStringList{"10", "02", "01", "03", "04", "05", "06", "07", "08", "09", "00"}
        << QStringList{"1", "P", "A", "1", "B", "C"}
        << QByteArray("10,02,01,03,04,05,06,07,08,09,00,:1:P:A:1:B:C:\r");
    // Japanese text goes out as krb::toSjis bytes.
    QTest::newRow("japanese as shift_jis")
        << QStringList() << QStringList{"0", "P1", "交換会", "0001", "山田　太郎", "ﾔﾏﾀﾞ"}
        << kDefaultSettings + ":0:P1:" + krb::toSjis(u"交換会") + ":0001:"
               + krb::toSjis(u"山田　太郎") + ":" + krb::toSjis(u"ﾔﾏﾀﾞ") + ":\r";
}

void TestParamFile::record()
{
    QFETCH(QStringList, settings);
    QFETCH(QStringList, choices);
    QFETCH(QByteArray, expected);
    AppState state = withChoices(choices);
    if (!settings.isEmpty()) state.HyojiSettei = settings;
    QCOMPARE(paramfile::record(state), expected);
}

void TestParamFile::parse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QStringList>("choices");

    const QStringList defaults{"00", "01", "02", "03", "04", "05", "06", "07", "08", "09", "10"};
    QTest::newRow("example") << kDefaultSettings + ":0:P1:A:0001:B:C:\r" << defaults
                             << QStringList{"0", "P1", "A", "0001", "B", "C"};
    // Each settings entry is read from its own two bytes, and two blanks read as "00".
    QTest::newRow("two blanks read as 00")
        << QByteArray("00,01,  ,03,04,05,06,07,08,09,  ,:1:P:A:1:B:C:\r")
        << QStringList{"00", "01", "00", "03", "04", "05", "06", "07", "08", "09", "00"}
        << QStringList{"1", "P", "A", "1", "B", "C"};
    // Eight bytes reach only three settings; the rest read as "00" and every choice is empty.
    QTest::newRow("shorter than 33 bytes")
        << QByteArray("01,02,03")
        << QStringList{"01", "02", "03", "00", "00", "00", "00", "00", "00", "00", "00"}
        << QStringList{"", "", "", "", "", ""};
    QTest::newRow("empty file") << QByteArray()
                                << QStringList{"00", "00", "00", "00", "00", "00", "00", "00",
                                               "00", "00", "00"}
                                << QStringList{"", "", "", "", "", ""};
    // Values are not escaped: a colon inside a value splits it, so each later choice shifts one
    // place and the last field, "Y", is not read.
    QTest::newRow("organizer with colon moves the rest on")
        << kDefaultSettings + ":0:P1:A:B:0001:X:Y:\r" << defaults
        << QStringList{"0", "P1", "A", "B", "0001", "X"};
    QTest::newRow("empty fields stay empty") << kDefaultSettings + ":0::A::B::\r" << defaults
                                             << QStringList{"0", "", "A", "", "B", ""};
    QTest::newRow("japanese") << kDefaultSettings + ":0:P1:" + krb::toSjis(u"交換会")
                                     + ":0001:" + krb::toSjis(u"山田") + ":"
                                     + krb::toSjis(u"ﾔ") + ":\r"
                              << defaults
                              << QStringList{"0", "P1", "交換会", "0001", "山田", "ﾔ"};
    // parse looks at no more than 2049 bytes. The head (33) plus ":0:P1:" (6) plus 2009 x's makes
    // 2048, so byte 2049 is the A. CurShusaiNM becomes the x's plus A even though no colon closes
    // it, and the remaining choices are empty.
    QTest::newRow("only the first 2049 bytes count")
        << kDefaultSettings + ":0:P1:" + QByteArray(2049 - 40, 'x') + "AB:C:D:\r"
        << defaults
        << QStringList{"0", "P1", QString(2049 - 40, 'x') + "A", "", "", ""};
}

void TestParamFile::parse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, settings);
    QFETCH(QStringList, choices);
    AppState state;
    // The stale value proves that parse overwrites each choice, including one the data clears.
    state.PrnName = QStringLiteral("left over");
    paramfile::parse(bytes, state);
    QCOMPARE(state.HyojiSettei, settings);
    QCOMPARE(choicesOf(state), choices);
}

void TestParamFile::roundTripKeepsJapaneseInShiftJis()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KRB.PRM"));
    AppState written = withChoices({"1", "Acrobat PDFWriter", "東京①交換会", "0012",
                                    "髙橋　一郎", "ﾀｶﾊｼ"});
    // A non-default settings entry makes the round trip check the head as well as the choices.
    written.HyojiSettei[1] = QStringLiteral("02");
    QVERIFY(paramfile::write(written, path));
    const QByteArray bytes = readFile(path);
    QVERIFY(bytes.contains(krb::toSjis(u"東京①交換会")));
    QVERIFY(bytes.endsWith(":\r"));

    AppState read;
    QVERIFY(paramfile::read(path, read));
    QCOMPARE(read.HyojiSettei, written.HyojiSettei);
    QCOMPARE(choicesOf(read), choicesOf(written));
}

void TestParamFile::writeReplacesALongerFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KRB.PRM"));
    // The 500-byte file already there must be truncated, leaving exactly the new record.
    QVERIFY(writeFile(path, QByteArray(500, 'z')));
    const AppState state = withChoices({"0", "P1", "A", "0001", "B", "C"});
    QVERIFY(paramfile::write(state, path));
    QCOMPARE(readFile(path), paramfile::record(state));
}

void TestParamFile::readCreatesAMissingFileEmpty()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KRB.PRM"));
    AppState state;
    // A missing file is created empty and read as empty data: all eleven settings "00" and every
    // choice cleared.
    QVERIFY(paramfile::read(path, state));
    QVERIFY(QFile::exists(path));
    QCOMPARE(QFileInfo(path).size(), 0);
    QCOMPARE(state.HyojiSettei, QStringList(11, QStringLiteral("00")));
    QCOMPARE(choicesOf(state), QStringList(6, QString()));
}

void TestParamFile::failures_data()
{
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<bool>("write");
    QTest::newRow("read: a folder") << "folder" << false;
    QTest::newRow("read: folder missing") << "nowhere/KRB.PRM" << false;
    QTest::newRow("write: a folder") << "folder" << true;
    QTest::newRow("write: folder missing") << "nowhere/KRB.PRM" << true;
    QTest::newRow("read: no path") << "" << false;
    QTest::newRow("write: no path") << "" << true;
}

void TestParamFile::failures()
{
    QFETCH(QString, relativePath);
    QFETCH(bool, write);
    QTemporaryDir dir;
    // "folder" gives a path that is a folder rather than a file, and "nowhere" names a folder that
    // does not exist.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    const QString path = relativePath.isEmpty() ? QString() : dir.filePath(relativePath);
    AppState state = withChoices({"1", "P", "A", "1", "B", "C"});
    const AppState before = state;
    // A read or write on such a path, or on an empty one, must return false. It must leave the
    // state untouched, keep "folder" and not create "nowhere".
    QVERIFY(!(write ? paramfile::write(state, path) : paramfile::read(path, state)));
    QCOMPARE(choicesOf(state), choicesOf(before));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("folder"))).isDir());
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("nowhere"))));
}

QTEST_GUILESS_MAIN(TestParamFile)
#include "tst_param_file.moc"
