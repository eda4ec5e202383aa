/*
 * Tests ProfileFile, a reader and writer of sectioned key=value settings files, together with the
 * free function readProfileString. Raw bytes are written with writeFile, loaded, and lookups are
 * compared with expected strings. Each lookup is also checked through readProfileString, so the
 * two must agree. Editing tests call setValue or removeValue, save, compare the exact bytes with
 * readFile and then reload to check the detected encoding. All tests share one temporary folder,
 * each using its own file name.
 */
#include "test_support.h"

#include "platform/profile_file.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using krb::ProfileEncoding;
using krb::ProfileFile;

// Without this, ProfileEncoding could not be a QTest column used by addColumn and QFETCH.
Q_DECLARE_METATYPE(krb::ProfileEncoding)

using krb::test::readFile;
using krb::test::writeFile;

namespace {

// CP932 bytes of the Japanese used below, spelled out so that the tests do not depend on
// the converter they check.
const QByteArray kKaiinSjis("\x89\xef\x88\xf5");       // 会員
const QByteArray kAtaiKanaSjis("\x92\x6c\xb6\xc5");    // 値ｶﾅ
const QByteArray kMarksSjis("\x87\x40\x81\x60\xfb\xfc\x87\x8a");  // ①～髙㈱

// A default that no file below contains as a value, so a lookup that found nothing is visible in
// the result.
const QString kDefault = QStringLiteral("DEF");

}  // namespace

class TestProfileFile : public QObject
{
    Q_OBJECT

private slots:
    void detectsEncoding_data();
    void detectsEncoding();
    void lookup_data();
    void lookup();
    void missingFile();
    void setValueAndSave_data();
    void setValueAndSave();
    void setValueRefuses_data();
    void setValueRefuses();
    void removeValue_data();
    void removeValue();
    void saveFailureKeepsNothingHalfWritten();

private:
    // The folder lives as long as the test object, so files can be left behind by earlier rows.
    QTemporaryDir m_dir;
};

void TestProfileFile::detectsEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<ProfileEncoding>("encoding");
    QTest::addColumn<QString>("value");

    QTest::newRow("cp932 crlf")
        << QByteArray("[" + kKaiinSjis + "]\r\nNAME=" + kAtaiKanaSjis + "\r\n")
        << QStringLiteral("会員") << QStringLiteral("NAME") << ProfileEncoding::Cp932
        << QStringLiteral("値ｶﾅ");
    // The file holds no double-byte characters, only half-width katakana bytes, and must still
    // load as CP932.
    QTest::newRow("cp932 half-width katakana only")
        << QByteArray("[S]\r\nKANA=\xb6\xc5\r\n") << QStringLiteral("S")
        << QStringLiteral("KANA") << ProfileEncoding::Cp932 << QStringLiteral("ｶﾅ");
    QTest::newRow("utf8 lf")
        << QByteArray("[会員]\nNAME=値ｶﾅ\n") << QStringLiteral("会員")
        << QStringLiteral("NAME") << ProfileEncoding::Utf8 << QStringLiteral("値ｶﾅ");
    QTest::newRow("utf8 with bom")
        << QByteArray("\xEF\xBB\xBF[会員]\r\nNAME=値ｶﾅ\r\n") << QStringLiteral("会員")
        << QStringLiteral("NAME") << ProfileEncoding::Utf8WithBom << QStringLiteral("値ｶﾅ");
    // A pure ASCII file reads the same either way, and the expected choice for it is CP932.
    QTest::newRow("ascii counts as cp932")
        << QByteArray("[S]\nNAME=abc\n") << QStringLiteral("S") << QStringLiteral("NAME")
        << ProfileEncoding::Cp932 << QStringLiteral("abc");
}

void TestProfileFile::detectsEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(ProfileEncoding, encoding);
    QFETCH(QString, value);

    const QString path = m_dir.filePath(QStringLiteral("enc.ini"));
    QVERIFY(writeFile(path, bytes));
    ProfileFile file;
    QVERIFY(file.load(path));
    QCOMPARE(file.encoding(), encoding);
    QCOMPARE(file.value(section, key, kDefault), value);
    QCOMPARE(krb::readProfileString(path, section, key, kDefault), value);
}

void TestProfileFile::lookup_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");  // kDefault when the key must not be found

    QTest::newRow("blanks around value trimmed") << "SIZE" << "WIDTH" << "10";
    // Tabs around the value are trimmed just like blanks.
    QTest::newRow("tabs around value trimmed") << "SIZE" << "HEIGTH" << "20";
    QTest::newRow("names ignore case") << "size" << "Width" << "10";
    QTest::newRow("empty value is found") << "SIZE" << "EMPTY" << "";
    QTest::newRow("value holding =") << "SIZE" << "EQ" << "a=b";
    // Of three DUP lines, the first in the first [SIZE] block is returned.
    QTest::newRow("first duplicate wins") << "SIZE" << "DUP" << "first";
    // A header with blanks outside and inside the brackets still matches "dir", and the key
    // matches without regard to case.
    QTest::newRow("blanks inside brackets") << "dir" << "prmdir" << "C:\\KRB\\PARAM.DAT";
    // The full-width space inside the value is not trimmed as a blank.
    QTest::newRow("full-width space kept") << "DIR" << "NAME" << "山田　太郎";
    QTest::newRow("japanese names") << "会員" << "氏名" << "ｶﾙﾈﾀﾞ";
    // EXTRA appears only in the second [SIZE] block, so lookup must go on into later blocks with
    // the same name.
    QTest::newRow("repeated section searched") << "SIZE" << "EXTRA" << "second block";
    QTest::newRow("comment is no key") << "SIZE" << ";COMMENTED" << kDefault;
    // Lines before the first header belong to no section.
    QTest::newRow("key before any section") << "SIZE" << "TOP" << kDefault;
    QTest::newRow("line without =") << "DIR" << "no equals line" << kDefault;
    QTest::newRow("missing key") << "SIZE" << "NOPE" << kDefault;
    QTest::newRow("missing section") << "NOPE" << "WIDTH" << kDefault;
    QTest::newRow("key of other section") << "DIR" << "WIDTH" << kDefault;
    // "[Broken" has no closing bracket but still starts a new section named Broken. LOST is
    // therefore outside SIZE yet found under "Broken".
    QTest::newRow("header without ] ends section") << "SIZE" << "LOST" << kDefault;
    QTest::newRow("header without ] has keys") << "Broken" << "LOST" << "1";
}

void TestProfileFile::lookup()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    const QByteArray text =
        "; settings\r\n"
        "TOP=before any section\r\n"
        "[SIZE]\r\n"
        "WIDTH = 10 \r\n"
        "HEIGTH=\t20\t\r\n"
        ";COMMENTED=99\r\n"
        "EMPTY=\r\n"
        "EQ=a=b\r\n"
        "DUP=first\r\n"
        "DUP=second\r\n"
        "  [ Dir ]  \r\n"
        "PRMDIR=C:\\KRB\\PARAM.DAT\r\n"
        "NAME=山田　太郎\r\n"
        "no equals line\r\n"
        "[会員]\r\n"
        "氏名=ｶﾙﾈﾀﾞ\r\n"
        "[SIZE]\r\n"
        "EXTRA=second block\r\n"
        "DUP=third\r\n"
        "[Broken\r\n"
        "LOST=1\r\n";
    const QString path = m_dir.filePath(QStringLiteral("lookup.ini"));
    QVERIFY(writeFile(path, text));

    ProfileFile file;
    QVERIFY(file.load(path));
    QCOMPARE(file.value(section, key, kDefault), expected);
    // contains() must be true exactly when a value is expected. That includes the empty value, so
    // an empty result is not the same as a missing key.
    QCOMPARE(file.contains(section, key), expected != kDefault);
    QCOMPARE(krb::readProfileString(path, section, key, kDefault), expected);
}

void TestProfileFile::missingFile()
{
    const QString missing = m_dir.filePath(QStringLiteral("no-such.ini"));
    QCOMPARE(krb::readProfileString(missing, QStringLiteral("A"), QStringLiteral("B"), kDefault),
             kDefault);
    // Giving a folder path instead of a file must also yield the default.
    QCOMPARE(krb::readProfileString(m_dir.path(), QStringLiteral("A"), QStringLiteral("B"),
                                    kDefault),
             kDefault);

    // A failed load empties a file object that held another file.
    const QString path = m_dir.filePath(QStringLiteral("present.ini"));
    QVERIFY(writeFile(path, "[A]\nB=1\n"));
    ProfileFile file;
    QVERIFY(file.load(path));
    QVERIFY(file.contains(QStringLiteral("A"), QStringLiteral("B")));
    QVERIFY(!file.load(missing));
    QVERIFY(!file.contains(QStringLiteral("A"), QStringLiteral("B")));
    // After the failed load the encoding is back to CP932, the same as for a new file.
    QCOMPARE(file.encoding(), ProfileEncoding::Cp932);
}

void TestProfileFile::setValueAndSave_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<ProfileEncoding>("encoding");

    // Replacing a value leaves the comment line and the other section byte for byte. It keeps the
    // " = " spacing and writes the new value in CP932.
    QTest::newRow("cp932 replace keeps other lines")
        << true
        << QByteArray("; \x90\xdd\x92\xe8\r\n[DIR]\r\nPRMDIR = C:\\old\r\n[SIZE]\r\nWIDTH=10\r\n")
        << "dir" << "prmdir" << "D:\\会員"
        << QByteArray("; \x90\xdd\x92\xe8\r\n[DIR]\r\nPRMDIR = D:\\" + kKaiinSjis
                      + "\r\n[SIZE]\r\nWIDTH=10\r\n")
        << ProfileEncoding::Cp932;
    // The file's own spellings "Size" and "Width" stay, even though the call used upper case.
    QTest::newRow("replace keeps key spelling")
        << true << QByteArray("[Size]\r\nWidth=1\r\n") << "SIZE" << "WIDTH" << "5"
        << QByteArray("[Size]\r\nWidth=5\r\n") << ProfileEncoding::Cp932;
    // The JUNK line holds a byte that does not decode on its own. The line must be written back
    // unchanged rather than re-encoded.
    QTest::newRow("cp932 undecodable line kept byte for byte")
        << true << QByteArray("[A]\r\nJUNK=\x81\r\nX=1\r\n") << "A" << "X" << "会員"
        << QByteArray("[A]\r\nJUNK=\x81\r\nX=" + kKaiinSjis + "\r\n")
        << ProfileEncoding::Cp932;
    // An ASCII file is saved as CP932, so Windows-only characters are written as CP932 bytes and
    // line ends stay LF.
    QTest::newRow("ascii file takes cp932")
        << true << QByteArray("[A]\nX=1\n") << "A" << "X" << "①～髙㈱"
        << QByteArray("[A]\nX=" + kMarksSjis + "\n") << ProfileEncoding::Cp932;
    // The new key goes straight after the section's last key, before the blank line that separates
    // sections.
    QTest::newRow("utf8 key added after last entry of section")
        << true << QByteArray("[会員]\nNAME=値\n\n[SIZE]\nWIDTH=1\n") << "会員" << "KANA"
        << "ｶﾅ" << QByteArray("[会員]\nNAME=値\nKANA=ｶﾅ\n\n[SIZE]\nWIDTH=1\n")
        << ProfileEncoding::Utf8;
    // A UTF-8 file accepts a character that CP932 cannot hold. Compare the "character cp932 lacks"
    // refusal below, which uses a CP932 file.
    QTest::newRow("utf8 holds what cp932 lacks")
        << true << QByteArray("[A]\nX=値\n") << "A" << "X" << "😀"
        << QByteArray("[A]\nX=😀\n") << ProfileEncoding::Utf8;
    // A new section is appended after a blank line. The BOM and the CRLF line ends are kept.
    QTest::newRow("utf8 bom new section appended")
        << true << QByteArray("\xEF\xBB\xBF[A]\r\nX=1\r\n") << "会員" << "Y" << "値ｶﾅ"
        << QByteArray("\xEF\xBB\xBF[A]\r\nX=1\r\n\r\n[会員]\r\nY=値ｶﾅ\r\n")
        << ProfileEncoding::Utf8WithBom;
    // The comment after X=1 stays below the inserted key, so the key lands directly after the last
    // key line.
    QTest::newRow("key goes before trailing comment")
        << true << QByteArray("[A]\r\nX=1\r\n; note\r\n[B]\r\n") << "A" << "Y" << "2"
        << QByteArray("[A]\r\nX=1\r\nY=2\r\n; note\r\n[B]\r\n") << ProfileEncoding::Cp932;
    QTest::newRow("empty section gets first key")
        << true << QByteArray("[A]\r\n[B]\r\n") << "A" << "X" << "1"
        << QByteArray("[A]\r\nX=1\r\n[B]\r\n") << ProfileEncoding::Cp932;
    // The inserted line is preceded by the file's CRLF, and no line end is added at the very end.
    QTest::newRow("no final line end stays so")
        << true << QByteArray("[A]\r\nX=1") << "A" << "Y" << "2"
        << QByteArray("[A]\r\nX=1\r\nY=2") << ProfileEncoding::Cp932;
    // Loading a missing file fails, but the object still accepts values. The saved file is CP932
    // with CRLF.
    QTest::newRow("new file is cp932 with crlf")
        << false << QByteArray() << "会員" << "NAME" << "値ｶﾅ"
        << QByteArray("[" + kKaiinSjis + "]\r\nNAME=" + kAtaiKanaSjis + "\r\n")
        << ProfileEncoding::Cp932;
}

void TestProfileFile::setValueAndSave()
{
    QFETCH(bool, existing);
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    QFETCH(ProfileEncoding, encoding);

    const QString path = m_dir.filePath(QStringLiteral("save.ini"));
    // The file is removed first because every row reuses the same name in the shared folder.
    QFile::remove(path);
    if (existing) QVERIFY(writeFile(path, before));

    ProfileFile file;
    QCOMPARE(file.load(path), existing);
    QVERIFY(file.setValue(section, key, value));
    // The new value is readable from the object before anything is saved.
    QCOMPARE(file.value(section, key), value);
    QVERIFY(file.save(path));
    QCOMPARE(readFile(path), after);

    // A fresh object reads the saved bytes, proving the encoding is detected from them rather than
    // remembered.
    ProfileFile reread;
    QVERIFY(reread.load(path));
    QCOMPARE(reread.encoding(), encoding);
    QCOMPARE(reread.value(section, key), value);
}

void TestProfileFile::setValueRefuses_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    // A line break in a value would let it add a "[B]" header to the file.
    QTest::newRow("line break in value") << "A" << "X" << "1\r\n[B]";
    // Blanks around a value are trimmed on reading, so such a value could not be read back as
    // given.
    QTest::newRow("leading blank in value") << "A" << "X" << " 1";
    QTest::newRow("trailing tab in value") << "A" << "X" << "1\t";
    QTest::newRow("= in key") << "A" << "X=Y" << "1";
    // A key made only of blanks is empty once trimmed.
    QTest::newRow("empty key") << "A" << "  " << "1";
    QTest::newRow("comment key") << "A" << ";X" << "1";
    QTest::newRow("bracket key") << "A" << "[X" << "1";
    QTest::newRow("line break in key") << "A" << "X\nY" << "1";
    QTest::newRow("] in section") << "A]" << "X" << "1";
    QTest::newRow("empty section") << "" << "X" << "1";
    // The file under test is ASCII and so CP932, which has no byte form for this character.
    QTest::newRow("character cp932 lacks") << "A" << "X" << "😀";
    QTest::newRow("cp932 lacks it in key") << "A" << "K😀" << "1";
}

void TestProfileFile::setValueRefuses()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);

    const QByteArray before("[A]\r\nX=old\r\n");
    const QString path = m_dir.filePath(QStringLiteral("refuse.ini"));
    QVERIFY(writeFile(path, before));
    ProfileFile file;
    QVERIFY(file.load(path));
    QVERIFY(!file.setValue(section, key, value));
    // A refused call leaves both the stored value and the saved bytes exactly as before.
    QCOMPARE(file.value(QStringLiteral("A"), QStringLiteral("X")), QStringLiteral("old"));
    QVERIFY(file.save(path));
    QCOMPARE(readFile(path), before);
}

void TestProfileFile::removeValue_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("removed");
    QTest::addColumn<QByteArray>("after");

    // Section and key match without regard to case. Only that one line goes, and X in [B] stays.
    QTest::newRow("only that line goes")
        << QByteArray("[A]\r\nX=1\r\nY=2\r\n[B]\r\nX=3\r\n") << "a" << "x" << true
        << QByteArray("[A]\r\nY=2\r\n[B]\r\nX=3\r\n");
    QTest::newRow("missing key changes nothing")
        << QByteArray("[A]\nX=1\n") << "A" << "Z" << false << QByteArray("[A]\nX=1\n");
    QTest::newRow("the key in another section is not taken")
        << QByteArray("[A]\nX=1\n") << "B" << "X" << false << QByteArray("[A]\nX=1\n");
}

void TestProfileFile::removeValue()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(bool, removed);
    QFETCH(QByteArray, after);

    const QString path = m_dir.filePath(QStringLiteral("remove.ini"));
    QVERIFY(writeFile(path, before));
    ProfileFile file;
    QVERIFY(file.load(path));
    QCOMPARE(file.removeValue(section, key), removed);
    // The key is absent afterwards whether or not anything was removed.
    QVERIFY(!file.contains(section, key));
    QVERIFY(file.save(path));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), after);
}

void TestProfileFile::saveFailureKeepsNothingHalfWritten()
{
    ProfileFile file;
    QVERIFY(file.setValue(QStringLiteral("A"), QStringLiteral("X"), QStringLiteral("1")));
    const QString inMissingFolder = m_dir.filePath(QStringLiteral("no-folder/x.ini"));
    // Saving into a missing folder fails and leaves no file at the target path.
    QVERIFY(!file.save(inMissingFolder));
    QVERIFY(!QFile::exists(inMissingFolder));
    QVERIFY(!file.save(m_dir.path()));  // a folder cannot be replaced by the file
    // The failed save left the folder in place.
    QVERIFY(QFileInfo(m_dir.path()).isDir());
}

QTEST_APPLESS_MAIN(TestProfileFile)
#include "tst_profile_file.moc"
