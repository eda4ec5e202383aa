/*
 * Tests cover the error table helpers: the empty module table and its layout, AddError appending
 * rows, AddReturnedErrors merging a returned packet, and ClassifyErrors turning rows into an error
 * class and a message. Rows come from AddError, or from parseRows through test::fillTable, and are
 * read back column by column with test::columnValues. ClassifyErrors also rewrites messages and
 * moves the cursor, so its tests check the stored rows and record position as well as the returned
 * class.
 */
#include "app_core/error_table.h"
#include "data/schema.h"
#include "test_support.h"

#include <QTest>

namespace schema = krb::schema;
using krb::ClientTable;

namespace {

// A row as "code|message"; a side left empty stays null.
QList<QStringList> parseRows(const QStringList& rows)
{
    QList<QStringList> out;
    for (const QString& row : rows) out << row.split(QLatin1Char('|'));
    return out;
}

}  // namespace

class TestErrorTable : public QObject
{
    Q_OBJECT

private slots:
    void moduleStartsEmpty();
    void addError_data();
    void addError();
    void addReturnedErrors();
    void classify_data();
    void classify();
    void classifyWithoutMessageOut();
    void classifyTwiceGivesSameResult();
};

void TestErrorTable::moduleStartsEmpty()
{
    krb::TdmlComERR module;
    // A fresh module's table is already open with no rows, in the layout errorTableFields gives: a
    // text code of size 10 and a text message of size 512.
    QVERIFY(module.cdsError.Active());
    QCOMPARE(module.cdsError.RecordCount(), 0);
    QVERIFY(krb::sameLayout(module.cdsError.ActiveFields(), krb::errorTableFields()));
    const krb::FieldDefs fields = krb::errorTableFields();
    QCOMPARE(fields.size(), 2);
    QCOMPARE(fields[0].name, schema::errors::ErrorCD);
    QCOMPARE(fields[0].type, krb::FieldType::Text);
    QCOMPARE(fields[0].size, 10);
    QCOMPARE(fields[1].name, schema::errors::ErrorMsg);
    QCOMPARE(fields[1].type, krb::FieldType::Text);
    QCOMPARE(fields[1].size, 512);
}

void TestErrorTable::addError_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("storedCodes");
    QTest::addColumn<QStringList>("storedMessages");

    QTest::newRow("one row") << QStringList{"E00001"} << QStringList{"会員名が未入力です。"}
                             << QStringList{"E00001"} << QStringList{"会員名が未入力です。"};
    QTest::newRow("rows keep their order")
        << QStringList{"E00002", "E00001"} << QStringList{"二番目", "一番目"}
        << QStringList{"E00002", "E00001"} << QStringList{"二番目", "一番目"};
    // AddError stores text as given, without trimming; only the code is cut to fit its field.
    QTest::newRow("blanks are kept as given")
        << QStringList{" E00003 "} << QStringList{"  更新処理に失敗しました。  "}
        << QStringList{" E00003 "} << QStringList{"  更新処理に失敗しました。  "};
    // The cut counts bytes. Fourteen ASCII characters keep ten, while five full-width characters
    // of two bytes each fill the same ten, so "エラーコード番号" keeps "エラーコー".
    QTest::newRow("code cut to ten bytes")
        << QStringList{"ORA-0123456789"} << QStringList{"x"}
        << QStringList{"ORA-012345"} << QStringList{"x"};
    QTest::newRow("full-width code cut to ten bytes")
        << QStringList{"エラーコード番号"} << QStringList{"x"}
        << QStringList{"エラーコー"} << QStringList{"x"};
}

void TestErrorTable::addError()
{
    QFETCH(QStringList, codes);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, storedCodes);
    QFETCH(QStringList, storedMessages);

    krb::TdmlComERR module;
    ClientTable& table = module.cdsError;
    for (qsizetype i = 0; i < codes.size(); ++i) krb::AddError(table, codes[i], messages[i]);

    // Each AddError posts its row, leaving the table in Browse with one more record.
    QCOMPARE(table.TableState(), ClientTable::State::Browse);
    QCOMPARE(table.RecordCount(), int(codes.size()));
    QCOMPARE(krb::test::columnValues(table, schema::errors::ErrorCD), storedCodes);
    QCOMPARE(krb::test::columnValues(table, schema::errors::ErrorMsg), storedMessages);
}

// The rows a request returned join the rows already there; a packet of another shape
// adds nothing.
void TestErrorTable::addReturnedErrors()
{
    krb::TdmlComERR server;
    krb::AddError(server.cdsError, QStringLiteral("E00001"), QStringLiteral("一つ目"));
    krb::AddError(server.cdsError, QStringLiteral("SYS00002"), QStringLiteral("二つ目"));
    ClientTable other(QStringLiteral("other"), {krb::FieldDef::text(QStringLiteral("X"), 4)});
    krb::test::fillTable(other, {{QStringLiteral("x")}});

    krb::TdmlComERR module;
    krb::AddError(module.cdsError, QStringLiteral("E00009"), QStringLiteral("前から"));
    // Rows from a packet in the error layout are appended after the existing ones, in their order.
    // A packet whose fields differ, like the one-column "other" table, adds nothing.
    krb::AddReturnedErrors(module.cdsError, server.cdsError.GetData());
    krb::AddReturnedErrors(module.cdsError, other.GetData());

    QCOMPARE(krb::test::columnValues(module.cdsError, schema::errors::ErrorCD),
             QStringList({"E00009", "E00001", "SYS00002"}));
    QCOMPARE(krb::test::columnValues(module.cdsError, schema::errors::ErrorMsg),
             QStringList({"前から", "一つ目", "二つ目"}));
}

void TestErrorTable::classify_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("errorClass");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("storedMessages");

    // This is the message ClassifyErrors hands back when the table has no rows.
    const QString none = QStringLiteral("エラーメッセージ内容がセットされていない。");

    // ClassifyErrors walks the rows from the first. A trimmed code starting with "ORA" in any case
    // gives class "3" and one starting with "SYS" gives "2"; the walk stops there and hands back
    // that row's trimmed message. If no row stops the walk, the class is "1" with an empty
    // message. Rows passed over as ordinary have their stored message trimmed, while the stopping
    // row and the rows after it keep theirs.
    QTest::newRow("two ordinary errors")
        << QStringList{"E00001|  会員名が未入力です。 ", "E00002|伝票日付が不正です。"}
        << "1" << ""
        << QStringList{"会員名が未入力です。", "伝票日付が不正です。"};
    QTest::newRow("database error in lower case")
        << QStringList{"ora-00942|  表またはビューが存在しません  "}
        << "3" << "表またはビューが存在しません"
        << QStringList{"  表またはビューが存在しません  "};
    QTest::newRow("system error after an ordinary one")
        << QStringList{"E00001|  入力してください  ", "SYS0001| サーバーが停止しています "}
        << "2" << "サーバーが停止しています"
        << QStringList{"入力してください", " サーバーが停止しています "};
    // With no rows the class is empty, and the fixed message above replaces whatever the caller
    // passed in.
    QTest::newRow("empty table") << QStringList{} << "" << none << QStringList{};
    QTest::newRow("walk stops at the database error")
        << QStringList{"ORA-1|  接続できません ", "E00002|  後ろの行  ", "SYS1|後ろ"}
        << "3" << "接続できません"
        << QStringList{"  接続できません ", "  後ろの行  ", "後ろ"};
    QTest::newRow("first of system and database errors wins")
        << QStringList{"Sys9|システム ", "ORA-1|データベース"}
        << "2" << "システム" << QStringList{"システム ", "データベース"};
    // Prefixes are checked only at the start of the trimmed code. So "  OrA-1" is a database
    // error, while "EORA1", "E_SYS" and the two-letter "OR" are ordinary.
    QTest::newRow("code trimmed before its prefix is read")
        << QStringList{"  OrA-1|x"} << "3" << "x" << QStringList{"x"};
    QTest::newRow("prefix only at the start")
        << QStringList{"EORA1| a", "E_SYS| b"} << "1" << ""
        << QStringList{"a", "b"};
    QTest::newRow("code shorter than three characters")
        << QStringList{"OR| a "} << "1" << "" << QStringList{"a"};
    QTest::newRow("empty message")
        << QStringList{"SYS|"} << "2" << "" << QStringList{""};
    QTest::newRow("rows without code or message are ordinary")
        << QStringList{"|", "|   "} << "1" << "" << QStringList{"", ""};
    // The trim drops tab, CR and LF but keeps the full-width space U+3000 at both ends.
    QTest::newRow("control characters go, full-width spaces stay")
        << QStringList{"E1|\t\r\n　全角で囲む　\r\n"} << "1" << ""
        << QStringList{"　全角で囲む　"};
}

void TestErrorTable::classify()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, errorClass);
    QFETCH(QString, message);
    QFETCH(QStringList, storedMessages);

    krb::TdmlComERR module;
    ClientTable& table = module.cdsError;
    krb::test::fillTable(table, parseRows(rows));
    // Starting on the last record shows that ClassifyErrors repositions the cursor itself.
    // Afterwards it is on record 1, or 0 for an empty table.
    table.Last();

    // A non-empty starting text proves that ordinary rows overwrite the message with an empty
    // string rather than leaving it.
    QString shown = QStringLiteral("not set");
    QCOMPARE(krb::ClassifyErrors(table, &shown), errorClass);
    QCOMPARE(shown, message);
    QCOMPARE(table.TableState(), ClientTable::State::Browse);
    QCOMPARE(table.RecNo(), rows.isEmpty() ? 0 : 1);
    QCOMPARE(table.RecordCount(), int(rows.size()));
    QCOMPARE(krb::test::columnValues(table, schema::errors::ErrorMsg), storedMessages);
}

void TestErrorTable::classifyWithoutMessageOut()
{
    krb::TdmlComERR module;
    krb::AddError(module.cdsError, QStringLiteral("SYS01"), QStringLiteral(" 停止 "));
    // A null message pointer is accepted, and only the class is returned.
    QCOMPARE(krb::ClassifyErrors(module.cdsError, nullptr), QStringLiteral("2"));
}

void TestErrorTable::classifyTwiceGivesSameResult()
{
    krb::TdmlComERR module;
    ClientTable& table = module.cdsError;
    krb::AddError(table, QStringLiteral("E00001"), QStringLiteral(" 一 "));
    krb::AddError(table, QStringLiteral("E00002"), QStringLiteral("二 "));
    QString message;
    QCOMPARE(krb::ClassifyErrors(table, &message), QStringLiteral("1"));
    // A second pass finds the messages already trimmed and gives the same class and the same rows.
    QCOMPARE(krb::ClassifyErrors(table, &message), QStringLiteral("1"));
    QCOMPARE(krb::test::columnValues(table, schema::errors::ErrorMsg),
             (QStringList{QStringLiteral("一"), QStringLiteral("二")}));

    table.EmptyDataSet();
    // After EmptyDataSet the class is a null string and the message is the fixed no-rows text.
    QCOMPARE(krb::ClassifyErrors(table, &message), QString());
    QCOMPARE(message, QStringLiteral("エラーメッセージ内容がセットされていない。"));
}

QTEST_GUILESS_MAIN(TestErrorTable)
#include "tst_error_table.moc"
