/*
 * Tests the krbtool command-line tool and the data code beneath it: the CSV codec, the demo data
 * builder, dump and import of table files, check, recover and the call command that runs program
 * requests on a data folder. initTestCase writes one demo folder; most tests copy files from it
 * into their own temporary directory, so each test changes only its copy. Commands run in-process
 * through runTool, except in endToEnd and the concurrent import test, which start the built
 * program. Many tests keep every file's bytes beforehand and compare afterwards to prove a command
 * changed nothing.
 */
#include "data/client_table.h"
#include "data/csv_codec.h"
#include "data/currency.h"
#include "data/journaled_folder.h"
#include "data/local_data_service.h"
#include "data/schema.h"
#include "data/table_layouts.h"
#include "platform/folder_lock.h"
#include "tool_run.h"
#include "tools/demo_data.h"
#include "tools/table_csv.h"
#include "tools/tool_commands.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace krb;

using krb::test::runTool;
using krb::test::ToolRun;

namespace {

// One fixed day, so the generated dates and the rate period are the same on every run; the query
// test derives its date from it.
const QDate kDemoDay(2024, 5, 20);

// Empty bytes when the file cannot be opened; callers that need content check for that.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// Records a test failure instead of returning false; QVERIFY returns only from this helper, so the
// calling test carries on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Loads a table file and renders it as CSV, the text a dump command's output is compared with.
QByteArray dumpFile(const QString& path)
{
    ClientTable table;
    TableCsv::loadTableFile(table, path);
    return TableCsv::toCsv(table);
}

// Every row in the table's order, as field name → text.
QList<QHash<QString, QString>> rowsOf(ClientTable& table)
{
    // Rows as hashes compare by content regardless of field order, so two tables match when each
    // row has equal texts under equal field names.
    QList<QHash<QString, QString>> rows;
    for (table.First(); !table.Eof(); table.Next()) {
        QHash<QString, QString> row;
        for (int i = 0; i < table.FieldCount(); ++i)
            row.insert(table.Fields(i).FieldName(), table.Fields(i).AsString());
        rows << row;
    }
    return rows;
}

QHash<QString, QHash<QString, QString>> byKey(ClientTable& table, const QString& key)
{
    QHash<QString, QHash<QString, QString>> map;
    // A later row with the same key replaces an earlier one, so the map's size counts distinct
    // keys.
    for (const auto& row : rowsOf(table)) map.insert(row.value(key), row);
    return map;
}

}  // namespace

// Each group of slots below builds its own temporary folder and reads m_demo only.
class TestKrbtool : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void csvRead_data();
    void csvRead();
    void csvWrite_data();
    void csvWrite();

    void demoIsConsistent_data();
    void demoIsConsistent();
    void dumpImportRoundTrip_data();
    void dumpImportRoundTrip();
    void dumpOfUnknownFileName();
    void importAppendsRows();
    void importCreatesMissingFile();
    void importRefusals_data();
    void importRefusals();

    void demoThenCheck();
    void checkReportsBadFiles();
    void checkReportsRowsNoScreenWrites();
    void checkTakesTheNumberingRowOfAnEmptyTable();
    void commandLineErrors_data();
    void commandLineErrors();
    void endToEnd();
    void commandsWhileTheFolderIsHeld_data();
    void commandsWhileTheFolderIsHeld();
    void twoImportsAtOnceKeepWhatTheyAcknowledged();

    void callRegistersAMemberAndSavesOnlyWhatChanged();
    void pendingJournalIsReportedAndRecovered();
    void callQueryPrintsEveryResultTable();
    void callSaysWhenTheServiceRefused();
    void dumpOfAPipeIsRefused();
    void callRefusals_data();
    void callRefusals();
    void callEveryRequest_data();
    void callEveryRequest();

private:
    // A copy of the whole demo folder, with the bytes of every file before the call.
    QHash<QString, QByteArray> copyDemoFolder(const QTemporaryDir& into) const;
    QString demoFile(const QString& fileName) const { return m_demo.filePath(fileName); }
    QString copyOfDemo(const QString& fileName, const QTemporaryDir& into) const;

    // Written once by initTestCase and only copied from afterwards; removed when the test object
    // is destroyed.
    QTemporaryDir m_demo;
};

void TestKrbtool::initTestCase()
{
    // Without a valid directory every later copy would fail, so the run stops here.
    QVERIFY(m_demo.isValid());
    const auto written = DemoData::write(m_demo.path(), kDemoDay);
    // The demo folder must hold six files, one per table.
    QCOMPARE(written.size(), 6);
}

QString TestKrbtool::copyOfDemo(const QString& fileName, const QTemporaryDir& into) const
{
    const QString path = into.filePath(fileName);
    // The copy's result is not checked here; importRefusals checks the copied bytes are non-empty
    // instead.
    QFile::copy(demoFile(fileName), path);
    return path;
}

// ---- CSV codec ---------------------------------------------------------------------------

void TestKrbtool::csvRead_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QList<QStringList>>("records");
    QTest::addColumn<QList<int>>("lines");  // start line of each record
    QTest::addColumn<int>("errorLine");     // 0: read whole

    using L = QList<QStringList>;
    // lines holds the physical line, counted from 1, on which each record starts.
    QTest::newRow("plain LF") << QByteArray("a,b,c\n1,2,3\n")
                              << L{{"a", "b", "c"}, {"1", "2", "3"}} << QList<int>{1, 2} << 0;
    QTest::newRow("CRLF, no final line end")
        << QByteArray("a,b\r\n1,2\r\n3,4") << L{{"a", "b"}, {"1", "2"}, {"3", "4"}}
        << QList<int>{1, 2, 3} << 0;
    QTest::newRow("comma and doubled quotes in quotes")
        << QByteArray("a,b\r\n\"x,y\",\"say \"\"hi\"\"\"\r\n")
        << L{{"a", "b"}, {"x,y", "say \"hi\""}} << QList<int>{1, 2} << 0;
    QTest::newRow("quoted field over lines")
        << QByteArray("a,b\n\"line1\nline2\",z\n\"p\r\nq\",w\r\nlast,row\n")
        << L{{"a", "b"}, {"line1\nline2", "z"}, {"p\r\nq", "w"}, {"last", "row"}}
        << QList<int>{1, 2, 4, 6} << 0;
    QTest::newRow("empty fields, quoted and not")
        << QByteArray("a,b,c\n,,\n\"\",x,\n") << L{{"a", "b", "c"}, {"", "", ""}, {"", "x", ""}}
        << QList<int>{1, 2, 3} << 0;
    // The leading byte-order mark is dropped, and spaces around values are kept as written.
    QTest::newRow("BOM, Japanese, blanks kept")
        << QByteArray("\xEF\xBB\xBF会員名,略称\n 山田商店 ,山田\n")
        << L{{"会員名", "略称"}, {" 山田商店 ", "山田"}} << QList<int>{1, 2} << 0;
    QTest::newRow("blank lines skipped") << QByteArray("\na,b\n\n1,2\r\n\r\n")
                                         << L{{"a", "b"}, {"1", "2"}} << QList<int>{2, 4} << 0;
    // A quoted empty value alone on its line is a record with one empty field, not a blank line.
    QTest::newRow("one column of an empty value") << QByteArray("a\n\"\"\nx\n")
                                                  << L{{"a"}, {""}, {"x"}}
                                                  << QList<int>{1, 2, 3} << 0;
    QTest::newRow("empty input") << QByteArray() << L{} << QList<int>{} << 0;

    // errorLine is where reading stopped; for a quote never closed it is the line the quote opened
    // on, not the end of input.
    QTest::newRow("unterminated quote: its opening line")
        << QByteArray("a,b\n1,2\n\"open,3\n4,5\n") << L{} << QList<int>{} << 3;
    QTest::newRow("quote inside unquoted field") << QByteArray("a,b\n1,x\"y\n") << L{}
                                                 << QList<int>{} << 2;
    QTest::newRow("text after closing quote") << QByteArray("a,b\n1,2\n\"x\"y,1\n") << L{}
                                              << QList<int>{} << 3;
    QTest::newRow("short row after a multi-line field")
        << QByteArray("a,b\n\"1\n2\",3\n4\n") << L{} << QList<int>{} << 4;
    // A record with more fields than the first record is refused as well as one with fewer.
    QTest::newRow("long row") << QByteArray("a,b\r\n1,2,3\r\n") << L{} << QList<int>{} << 2;
    // A lone CR outside quotes is an error, not a line end.
    QTest::newRow("CR without LF") << QByteArray("a,b\n1,2\r3,4\n") << L{} << QList<int>{}
                                   << 2;
    // Bytes that are not valid UTF-8 are refused on the line where they occur.
    QTest::newRow("Shift_JIS bytes") << QByteArray("a,b\n1,2\n\x8E\x52\x93\x63,x\n") << L{}
                                     << QList<int>{} << 3;
}

void TestKrbtool::csvRead()
{
    QFETCH(QByteArray, input);
    QFETCH(QList<QStringList>, records);
    QFETCH(QList<int>, lines);
    QFETCH(int, errorLine);

    const CsvCodec::ReadResult r = CsvCodec::read(input);
    if (errorLine > 0) {
        QVERIFY(!r.ok());
        QCOMPARE(r.errorLine, errorLine);
        // The error text starts with the line number as "<n> 行目", the same form importRefusals and
        // callRefusals look for.
        QVERIFY2(r.error.startsWith(QStringLiteral("%1 行目").arg(errorLine)), qPrintable(r.error));
        return;
    }
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.records.size(), records.size());
    // Records and start lines are compared pairwise, so lines needs one entry per record.
    for (qsizetype i = 0; i < records.size(); ++i) {
        QCOMPARE(r.records[i].fields, records[i]);
        QCOMPARE(r.records[i].line, lines[i]);
    }
}

void TestKrbtool::csvWrite_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("written");

    QTest::newRow("plain") << QStringList{"6500", "536.7", "山田"} << "6500,536.7,山田";
    QTest::newRow("comma") << QStringList{"a,b", "c"} << "\"a,b\",c";
    QTest::newRow("quote doubled") << QStringList{"say \"hi\""} << "\"say \"\"hi\"\"\"";
    // Any CR or LF forces quotes, a lone CR included.
    QTest::newRow("line ends") << QStringList{"p\nq", "r\r\ns", "t\ru"}
                               << "\"p\nq\",\"r\r\ns\",\"t\ru\"";
    QTest::newRow("empty values") << QStringList{"", "x", ""} << ",x,";
    // A single empty value is quoted so the line is not blank; read would skip a blank line.
    QTest::newRow("lone empty value") << QStringList{""} << "\"\"";
    // Only commas, quotes and line ends force quotes; spaces, full-width ones included, do not.
    QTest::newRow("blanks not quoted") << QStringList{" a ", "全角　空白"} << " a ,全角　空白";
}

void TestKrbtool::csvWrite()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, written);

    QCOMPARE(CsvCodec::encodeRecord(fields), written);
    const QByteArray line = CsvCodec::encodeLine(fields);
    QVERIFY(line.endsWith("\r\n"));
    // The line is read twice because the first record acts as the header and fixes the field
    // count, so the second record checks the round trip.
    const CsvCodec::ReadResult back = CsvCodec::read(line + line);
    QVERIFY2(back.ok(), qPrintable(back.error));
    QCOMPARE(back.records.size(), 2);
    QCOMPARE(back.records[1].fields, fields);
}

// ---- demo data ---------------------------------------------------------------------------

void TestKrbtool::demoIsConsistent_data()
{
    // The far dates check that the rate row still covers today when today lies outside the usual
    // rate period.
    QTest::addColumn<QDate>("today");
    QTest::newRow("2024") << kDemoDay;
    QTest::newRow("days before the usual rate start") << QDate(2020, 1, 5);
    QTest::newRow("after the usual rate end") << QDate(2100, 3, 1);
}

void TestKrbtool::demoIsConsistent()
{
    QFETCH(QDate, today);
    // The six references below follow the order build returns the tables in; a change there breaks
    // every lookup that follows.
    const auto tables = DemoData::build(today);
    QCOMPARE(tables.size(), size_t(6));
    ClientTable& kaiin = *tables[0];
    ClientTable& tanto = *tables[1];
    ClientTable& syohin = *tables[2];
    ClientTable& zeikn = *tables[3];
    ClientTable& saiban = *tables[4];
    ClientTable& keisan = *tables[5];

    // Maps by code, so the sizes below count distinct codes and a repeated code would lower them.
    const auto members = byKey(kaiin, schema::kaiin::KaiinCD);
    const auto staff = byKey(tanto, schema::tanto::TantoCD);
    const auto products = byKey(syohin, schema::syohin::SyohinCD);
    QCOMPARE(members.size(), 30);
    QVERIFY(members.contains(QStringLiteral("00000001")));
    QVERIFY(members.contains(QStringLiteral("00000030")));
    QCOMPARE(staff.size(), 3);
    QVERIFY(staff.contains(QStringLiteral("0001")));
    QCOMPARE(products.size(), 20);
    QVERIFY(products.contains(QStringLiteral("000001")));
    QCOMPARE(members.value(QStringLiteral("00000001")).value(schema::kaiin::KaiinRyakusyo),
             QStringLiteral("山田"));
    QCOMPARE(members.value(QStringLiteral("00000001")).value(schema::audit::SakujoFlag),
             QStringLiteral("0"));

    // Products with an owner must carry that member's abbreviation, products without one none, and
    // both kinds must occur.
    int owned = 0;
    for (const auto& p : products) {
        const QString owner = p.value(schema::kaiin::KaiinCD);
        // Both counts are compared as integers; an empty value reads as 0.
        QVERIFY(p.value(schema::syohin::NyukoSu).toInt()
                >= p.value(schema::syohin::SyukoSu).toInt());
        QVERIFY(!p.value(schema::syohin::SyohinKana).isEmpty());
        if (owner.isEmpty()) {
            QVERIFY(p.value(schema::kaiin::KaiinRyakusyo).isEmpty());
            continue;
        }
        ++owned;
        QVERIFY(members.contains(owner));
        QCOMPARE(p.value(schema::kaiin::KaiinRyakusyo),
                 members[owner].value(schema::kaiin::KaiinRyakusyo));
    }
    QVERIFY(owned > 0 && owned < products.size());

    QCOMPARE(zeikn.RecordCount(), 1);
    zeikn.First();
    const QString todayText = today.toString(QStringLiteral("yyyy/MM/dd"));
    const QString rateFrom = zeikn.FieldByName(schema::zeiritsu::KaishiBi).AsString();
    const QString rateTo = zeikn.FieldByName(schema::zeiritsu::SyuryoBi).AsString();
    QCOMPARE(zeikn.FieldByName(schema::zeiritsu::ShiyoFlag).AsString(), QStringLiteral("1"));
    // Dates are compared as yyyy/MM/dd text, where text order equals date order.
    QVERIFY(rateFrom <= todayText && todayText <= rateTo);
    const Currency rate =
        *Currency::parse(zeikn.FieldByName(schema::zeiritsu::Zeiritsu).AsString());

    QSet<QString> dates;
    QSet<QString> slipNumbers;
    QString highest;
    // Three digits: first 1–5, then 01–25, so 101 and 525 match but 100 and 126 do not.
    const QRegularExpression lineNo(QStringLiteral("^[1-5](0[1-9]|1[0-9]|2[0-5])$"));
    const QRegularExpression sixDigits(QStringLiteral("^[0-9]{6}$"));
    const auto lines = rowsOf(keisan);
    QVERIFY(lines.size() >= 10);
    for (const auto& l : lines) {
        const QString date = l.value(schema::keisan::DempyoBi);
        dates.insert(date);
        // Every line is dated before today and on or after the rate start, so the single rate
        // applies to each of them.
        QVERIFY(date < todayText && date >= rateFrom);
        QCOMPARE(l.value(schema::keisan::ShusaiNM), DemoData::organizerName());
        QCOMPARE(l.value(schema::keisan::MeisaiKubun), QStringLiteral("K"));
        QVERIFY(lineNo.match(l.value(schema::keisan::MeisaiGyoban)).hasMatch());
        const QString slip = l.value(schema::keisan::DempyoNo);
        QVERIFY(sixDigits.match(slip).hasMatch());
        slipNumbers.insert(slip);
        // On fixed-width six-digit text qMax gives the numerically highest slip, which the
        // numbering row must hold.
        highest = qMax(highest, slip);

        const QString seller = l.value(schema::kaiin::KaiinCD);
        const QString buyer = l.value(schema::keisan::BaibaiCD);
        QVERIFY(members.contains(seller) && members.contains(buyer));
        QVERIFY(seller != buyer);
        QCOMPARE(l.value(schema::kaiin::KaiinNM), members[seller].value(schema::kaiin::KaiinNM));
        QCOMPARE(l.value(schema::keisan::BaibaiRyakusyo),
                 members[buyer].value(schema::kaiin::KaiinRyakusyo));
        const QString staffCode = l.value(schema::tanto::TantoCD);
        QCOMPARE(l.value(schema::tanto::TantoRyakusyo),
                 staff.value(staffCode).value(schema::tanto::TantoRyakusyo));
        const QString product = l.value(schema::syohin::SyohinCD);
        if (!product.isEmpty()) {
            QCOMPARE(l.value(schema::syohin::SyohinNM),
                     products.value(product).value(schema::syohin::SyohinNM));
            const QString owner = products[product].value(schema::kaiin::KaiinCD);
            // A product with an owner may be sold only by that owner.
            QVERIFY(owner.isEmpty() || owner == seller);
        }
        // A line without a product code still carries a product name.
        QVERIFY(!l.value(schema::syohin::SyohinNM).isEmpty());

        const Currency quantity = *Currency::parse(l.value(schema::keisan::Suryo));
        const Currency price = *Currency::parse(l.value(schema::syohin::Tanka));
        const Currency amount = *Currency::parse(l.value(schema::keisan::Kingaku));
        // Amount and tax are recomputed with Currency's checked arithmetic and must equal the
        // stored texts exactly.
        QCOMPARE(amount, price.checkedMultiply(quantity).value());
        QCOMPARE(*Currency::parse(l.value(schema::keisan::ZeiGaku)),
                 amount.checkedPercentOf(rate).value());
        QVERIFY(l.value(schema::keisan::UriageGokei).isEmpty());
        QCOMPARE(l.value(schema::audit::SakujoFlag), QStringLiteral("0"));
        QVERIFY(!l.value(schema::audit::KoshinNichiji).isEmpty());
        QCOMPARE(l.value(schema::audit::KoshinTantoCD), DemoData::userCode());
    }
    // The demo lines fall on exactly two dates.
    QCOMPARE(dates.size(), 2);
    QVERIFY(slipNumbers.size() >= 4);
    QVERIFY(slipNumbers.contains(QStringLiteral("000001")));

    QCOMPARE(saiban.RecordCount(), 1);
    saiban.First();
    QCOMPARE(saiban.FieldByName(schema::saiban::Kubun).AsString(), QStringLiteral("1"));
    // The numbering row must hold the highest slip number the statements use.
    QCOMPARE(saiban.FieldByName(schema::saiban::Bango).AsString(), highest);
}

// ---- dump and import ---------------------------------------------------------------------

void TestKrbtool::dumpImportRoundTrip_data()
{
    QTest::addColumn<QString>("fileName");
    // One data row per table file layout, named by its table name.
    for (const TableLayout& l : layouts::tableFiles())
        QTest::newRow(qPrintable(l.tableName)) << l.fileName;
}

void TestKrbtool::dumpImportRoundTrip()
{
    QFETCH(QString, fileName);
    ClientTable original;
    TableCsv::loadTableFile(original, demoFile(fileName));
    const QByteArray csv = TableCsv::toCsv(original);

    QTemporaryDir dir;
    const QString copy = dir.filePath(fileName);
    // The target does not exist yet, so import creates it; r.rows > 0 requires every demo table to
    // have rows.
    const TableCsv::ImportResult r = TableCsv::importFile(copy, csv);
    QVERIFY2(r.ok(), qPrintable(r.error));
    QVERIFY(r.rows > 0);
    QCOMPARE(r.rows, original.RecordCount());

    ClientTable again;
    TableCsv::loadTableFile(again, copy);
    QCOMPARE(again.RecordCount(), original.RecordCount());
    QCOMPARE(rowsOf(again), rowsOf(original));
    // Dumping the reloaded file must give the same bytes, so dump and import are exact inverses
    // here.
    QCOMPARE(TableCsv::toCsv(again), csv);
}

void TestKrbtool::dumpOfUnknownFileName()
{
    QTemporaryDir dir;
    // A name no layout is registered under: dump has to work from the file's own content and give
    // the same CSV as the original.
    const QString renamed = dir.filePath(QStringLiteral("控え.CDS"));
    QVERIFY(QFile::copy(demoFile(QStringLiteral("会員マスタ.CDS")), renamed));
    const ToolRun run = runTool({QStringLiteral("dump"), renamed});
    QCOMPARE(run.code, 0);
    QCOMPARE(run.out.toUtf8(), dumpFile(demoFile(QStringLiteral("会員マスタ.CDS"))));
}

void TestKrbtool::importAppendsRows()
{
    QTemporaryDir dir;
    const QString members = copyOfDemo(QStringLiteral("会員マスタ.CDS"), dir);
    // Columns in an order unlike the table's, a comma kept inside a quoted value, and an empty
    // last value that leaves the field null.
    const QByteArray memberCsv =
        "会員名略称,会員コード,会員名\r\n"
        "ABCDEFGHIJ,00000031,\"大野商店, 本店\"\r\n"
        "大野,00000032,\r\n";
    const TableCsv::ImportResult r = TableCsv::importFile(members, memberCsv);
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.rows, 2);

    ClientTable kaiin;
    TableCsv::loadTableFile(kaiin, members);
    // 30 demo members plus the 2 imported.
    QCOMPARE(kaiin.RecordCount(), 32);
    QVERIFY(kaiin.Locate(schema::kaiin::KaiinCD, QStringLiteral("00000031")));
    QCOMPARE(kaiin.FieldByName(schema::kaiin::KaiinNM).AsString(),
             QStringLiteral("大野商店, 本店"));
    QCOMPARE(kaiin.FieldByName(schema::kaiin::KaiinRyakusyo).AsString(),
             QStringLiteral("ABCDEFGHIJ"));
    // Fields absent from the CSV, the audit fields included, stay null; import fills nothing in.
    QVERIFY(kaiin.FieldByName(schema::audit::KoshinNichiji).IsNull());
    QVERIFY(kaiin.FieldByName(schema::audit::SakujoFlag).IsNull());
    QVERIFY(kaiin.Locate(schema::kaiin::KaiinCD, QStringLiteral("00000032")));
    QVERIFY(kaiin.FieldByName(schema::kaiin::KaiinNM).IsNull());

    const QString statements = copyOfDemo(QStringLiteral("計算書データ.CDS"), dir);
    // Typed fields: a currency with a thousands comma, a decimal tax, a date-time and an integer
    // work column; 数量 is absent and stays null.
    const QByteArray slipCsv =
        "伝票番号,伝票日付,明細区分,明細行番,主催名,金額,消費税額,更新日時,_GYONO\n"
        "000099,2024/05/01,K,101,テスト交換会,\"10,734\",536.7,2024/05/01 09:30:00,7\n";
    const TableCsv::ImportResult s = TableCsv::importFile(statements, slipCsv);
    QVERIFY2(s.ok(), qPrintable(s.error));
    ClientTable keisan;
    TableCsv::loadTableFile(keisan, statements);
    QVERIFY(keisan.Locate(schema::keisan::DempyoNo, QStringLiteral("000099")));
    // "10,734" is quoted for its comma and reads as 10734.
    QCOMPARE(keisan.FieldByName(schema::keisan::Kingaku).AsCurrency(), Currency::fromInt(10734));
    QCOMPARE(keisan.FieldByName(schema::keisan::ZeiGaku).AsString(), QStringLiteral("536.7"));
    QCOMPARE(keisan.FieldByName(schema::audit::KoshinNichiji).AsDateTime(),
             QDateTime(QDate(2024, 5, 1), QTime(9, 30)));
    QCOMPARE(keisan.FieldByName(schema::work::GyoNo).AsInteger(), 7);
    QVERIFY(keisan.FieldByName(schema::keisan::Suryo).IsNull());
}

void TestKrbtool::importCreatesMissingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("担当者マスタ.CDS"));
    // No file yet: import creates it in the layout its file name is registered for.
    const TableCsv::ImportResult r =
        TableCsv::importFile(path, "担当者コード,担当者名\n0002,乙\n0001,甲\n");
    QVERIFY2(r.ok(), qPrintable(r.error));
    ClientTable tanto(QString(), layouts::tanto().fields);
    tanto.LoadFromFile(path);  // loads with the declared layout
    QCOMPARE(tanto.RecordCount(), 2);

    const QString unknown = dir.filePath(QStringLiteral("不明.CDS"));
    // A file name without a layout is refused and no file is created.
    const TableCsv::ImportResult u = TableCsv::importFile(unknown, "a\n1\n");
    QVERIFY(!u.ok());
    QVERIFY(!QFile::exists(unknown));
}

void TestKrbtool::importRefusals_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("field");  // empty: the CSV itself is malformed

    const QString kaiin = QStringLiteral("会員マスタ.CDS");
    const QString keisan = QStringLiteral("計算書データ.CDS");
    QTest::newRow("unknown field") << kaiin << QByteArray("会員コード,電話番号\n00000099,03\n")
                                   << 1 << "電話番号";
    QTest::newRow("field named twice") << kaiin << QByteArray("会員名,会員名\nx,y\n") << 1
                                       << "会員名";
    // Row 2 is good and row 3 bad; the whole import fails and none of it is written, as
    // importRefusals checks byte for byte.
    QTest::newRow("currency not a number, after a good row")
        << keisan << QByteArray("伝票番号,金額\n000099,100\n000099,abc\n") << 3 << "金額";
    QTest::newRow("text longer than its field")
        << kaiin << QByteArray("会員コード,会員名略称\n00000099,長すぎる略称です\n") << 2
        << "会員名略称";
    // Ten half-width letters fit, as importAppendsRows shows; eleven do not.
    QTest::newRow("one byte too many, half-width")
        << kaiin << QByteArray("会員コード,会員名略称\n00000099,ABCDEFGHIJK\n") << 2
        << "会員名略称";
    QTest::newRow("no such date")
        << keisan << QByteArray("伝票番号,更新日時\n000099,2024/13/45 10:00:00\n") << 2
        << "更新日時";
    QTest::newRow("integer field") << kaiin
                                   << QByteArray("会員コード,レコード削除フラグ\n00000099,x\n")
                                   << 2 << "レコード削除フラグ";
    QTest::newRow("line counted over a multi-line value")
        << kaiin
        << QByteArray("会員コード,会員名,会員名略称\n00000099,\"複数\n行\",x\n00000100,y,ＡＢＣＤＥＦ\n")
        << 4 << "会員名略称";
    // The file reads well, but a line break inside a name is refused, on the line where the value
    // starts.
    QTest::newRow("line break inside a value")
        << kaiin << QByteArray("会員コード,会員名,会員名略称\n00000099,\"複数\n行\",x\n") << 2
        << "会員名";
    const QString zeiritsu = QStringLiteral("消費税マスタ.CDS");
    const QString saiban = QStringLiteral("採番データ.CDS");
    const QByteArray member = "会員コード,会員名,会員名略称\n";
    // Member codes must be new to the table, unique within the file and not empty; a repeat is
    // reported on its second line.
    QTest::newRow("member code already in the table")
        << kaiin << QByteArray(member + "00000001,新,新規略称\n") << 2 << "会員コード";
    QTest::newRow("member code twice in the file")
        << kaiin << QByteArray(member + "00000099,新,略一\n00000099,新,略二\n") << 3 << "会員コード";
    QTest::newRow("empty member code") << kaiin << QByteArray(member + ",新,略一\n") << 2
                                       << "会員コード";
    // Short names must be unique within the file too.
    QTest::newRow("short name twice in the file")
        << kaiin << QByteArray(member + "00000098,新,同名\n00000099,新,同名\n") << 3 << "会員名略称";
    // A tab inside a value counts as a control character.
    QTest::newRow("control character")
        << kaiin << QByteArray(member + "00000099,新\t名,略\n") << 2 << "会員名";
    QTest::newRow("NUL character")
        << kaiin << QByteArray(member + "00000099,新,略") + QByteArray(1, '\0') + "\n" << 2
        << "会員名略称";
    // Text that CP932 cannot hold is refused.
    QTest::newRow("character outside CP932")
        << kaiin << QByteArray(member + "00000099,\xF0\x9F\x98\x80,略\n") << 2 << "会員名";
    const QByteArray slipLine = "伝票番号,伝票日付,明細区分,明細行番\n";
    QTest::newRow("no 30 February") << keisan << QByteArray(slipLine + "000099,2026/02/30,K,101\n")
                                    << 2 << "伝票日付";
    QTest::newRow("date with dashes")
        << keisan << QByteArray(slipLine + "000099,2026-12-01,K,101\n") << 2 << "伝票日付";
    QTest::newRow("date not a date") << keisan << QByteArray(slipLine + "000099,abc,K,101\n") << 2
                                     << "伝票日付";
    QTest::newRow("unknown line kind")
        << keisan << QByteArray(slipLine + "000099,2026/12/01,Z,101\n") << 2 << "明細区分";
    // The same slip, date, kind and line number twice: the second row is reported against 明細行番.
    QTest::newRow("line key twice")
        << keisan
        << QByteArray(slipLine + "000099,2026/12/01,K,101\n000099,2026/12/01,K,101\n") << 3
        << "明細行番";
    const QByteArray rate = "行番号,使用フラグ,消費税率,開始日,終了日\n";
    QTest::newRow("rate not a number")
        << zeiritsu << QByteArray(rate + "99,1,abc,2026/01/01,2026/12/31\n") << 2 << "消費税率";
    // A fractional rate and a rate of 100, both refused by the rate screen, are refused here too.
    QTest::newRow("rate the screen refuses: not whole")
        << zeiritsu << QByteArray(rate + "99,1,8.125,2026/01/01,2026/12/31\n") << 2 << "消費税率";
    QTest::newRow("rate the screen refuses: 100")
        << zeiritsu << QByteArray(rate + "99,1,100,2026/01/01,2026/12/31\n") << 2 << "消費税率";
    QTest::newRow("end before start")
        << zeiritsu << QByteArray(rate + "99,1,8,2026/12/31,2026/01/01\n") << 2 << "終了日";
    QTest::newRow("unknown use flag")
        << zeiritsu << QByteArray(rate + "99,2,8,2026/01/01,2026/12/31\n") << 2 << "使用フラグ";
    QTest::newRow("numbering date")
        << saiban << QByteArray("区分,日付,番号\nZ,2026/13/01,000001\n") << 2 << "日付";
    // When the CSV cannot be read only the line is checked; with no header at all the line is 0
    // and neither check runs.
    QTest::newRow("malformed CSV") << kaiin << QByteArray("会員コード,会員名\n00000099,\"山田\n")
                                   << 2 << "";
    QTest::newRow("no header") << kaiin << QByteArray("") << 0 << "";
}

void TestKrbtool::importRefusals()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, csv);
    QFETCH(int, line);
    QFETCH(QString, field);

    QTemporaryDir dir;
    // Goes through the import command, so the exit code and error stream are checked as well.
    const QString table = copyOfDemo(fileName, dir);
    const QByteArray before = fileBytes(table);
    QVERIFY(!before.isEmpty());
    const QString csvPath = dir.filePath(QStringLiteral("in.csv"));
    writeFile(csvPath, csv);

    const ToolRun run = runTool({QStringLiteral("import"), table, csvPath});
    QCOMPARE(run.code, int(ToolCommands::Failure));
    if (line > 0) {
        QVERIFY2(run.err.contains(QStringLiteral("%1 行目").arg(line)), qPrintable(run.err));
    }
    if (!field.isEmpty()) QVERIFY2(run.err.contains(field), qPrintable(run.err));
    // A refused import leaves the table byte for byte as it was and writes no .bak backup.
    QCOMPARE(fileBytes(table), before);
    QVERIFY(!QFile::exists(table + QStringLiteral(".bak")));
}

// ---- commands ----------------------------------------------------------------------------

void TestKrbtool::demoThenCheck()
{
    QTemporaryDir dir;
    // A nested folder that does not exist yet: demo creates the path.
    const QString folder = dir.filePath(QStringLiteral("新しい/データ"));
    const ToolRun demo = runTool({QStringLiteral("demo"), folder});
    QCOMPARE(demo.code, 0);
    // One output line per written file.
    QCOMPARE(demo.out.count(u'\n'), 6);

    const ToolRun check = runTool({QStringLiteral("check"), folder});
    QCOMPARE(check.code, 0);
    QStringList lines = check.out.split(u'\n', Qt::SkipEmptyParts);
    // Six table lines, then the journal line reporting none.
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines.takeLast(), QStringLiteral("KRB.JNL: なし"));
    for (const QString& l : lines) QVERIFY2(l.contains(QStringLiteral(": OK ")), qPrintable(l));
    QVERIFY(lines[0].startsWith(QStringLiteral("会員マスタ.CDS: OK 30 行")));

    const QString members = QDir(folder).filePath(QStringLiteral("会員マスタ.CDS"));
    const QByteArray before = fileBytes(members);
    // A second demo into a filled folder is refused without --force and touches no file.
    const ToolRun again = runTool({QStringLiteral("demo"), folder});
    QCOMPARE(again.code, int(ToolCommands::Failure));
    QVERIFY(again.err.contains(QStringLiteral("--force")));
    QCOMPARE(fileBytes(members), before);
    QVERIFY(!QFile::exists(members + QStringLiteral(".bak")));

    const ToolRun forced = runTool({QStringLiteral("demo"), QStringLiteral("--force"), folder});
    QCOMPARE(forced.code, 0);
    // With --force the members file is kept as a .bak backup before being rewritten.
    QVERIFY(QFile::exists(members + QStringLiteral(".bak")));
}

void TestKrbtool::checkReportsBadFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    DemoData::write(dir.path(), kDemoDay);
    // Three faults: a missing file, a file with one byte flipped, and a file of another layout
    // under a known name.
    QVERIFY(QFile::remove(dir.filePath(QStringLiteral("担当者マスタ.CDS"))));

    const QString products = dir.filePath(QStringLiteral("商品マスタ.CDS"));
    QByteArray damaged = fileBytes(products);
    // XOR with 0x55 always changes the byte, so the middle of the file differs from what was
    // saved.
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x55);
    writeFile(products, damaged);

    // A well-formed file of another layout under the rate table's name.
    QVERIFY(QFile::remove(dir.filePath(QStringLiteral("消費税マスタ.CDS"))));
    QVERIFY(QFile::copy(dir.filePath(QStringLiteral("採番データ.CDS")),
                        dir.filePath(QStringLiteral("消費税マスタ.CDS"))));

    const ToolRun run = runTool({QStringLiteral("check"), dir.path()});
    QCOMPARE(run.code, int(ToolCommands::Failure));
    QVERIFY(!run.err.isEmpty());
    const QHash<QString, QString> expected = {
        {QStringLiteral("会員マスタ.CDS"), QStringLiteral("OK")},
        {QStringLiteral("担当者マスタ.CDS"), QStringLiteral("MISSING")},
        {QStringLiteral("商品マスタ.CDS"), QStringLiteral("REFUSED")},
        {QStringLiteral("消費税マスタ.CDS"), QStringLiteral("REFUSED")},
        {QStringLiteral("採番データ.CDS"), QStringLiteral("OK")},
        {QStringLiteral("計算書データ.CDS"), QStringLiteral("OK")},
    };
    QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    // A report line for each table even when files are missing, then the journal line; the exit
    // code and error stream report the failure.
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines.takeLast(), QStringLiteral("KRB.JNL: なし"));
    for (const QString& l : lines) {
        // Each line reads "file: STATUS ..."; the status is the first word after the first ": ".
        const QString file = l.section(QStringLiteral(": "), 0, 0);
        const QString status = l.section(QStringLiteral(": "), 1).section(u' ', 0, 0);
        QVERIFY2(expected.contains(file), qPrintable(l));
        QCOMPARE(status, expected.value(file));
    }
}

void TestKrbtool::checkReportsRowsNoScreenWrites()
{
    QTemporaryDir dir;
    DemoData::write(dir.path(), kDemoDay);
    // What an earlier import let in: rows appended past the rules, saved straight.
    const QString members = dir.filePath(QStringLiteral("会員マスタ.CDS"));
    ClientTable kaiin;
    TableCsv::loadTableFile(kaiin, members);
    const QString firstAbbr = [&] {
        kaiin.First();
        return kaiin.FieldByName(schema::kaiin::KaiinRyakusyo).AsString();
    }();
    // The appended rows break three member rules: an existing code, an empty code, and the first
    // member's short name reused.
    QVERIFY(TableCsv::append(kaiin, QStringLiteral("会員コード,会員名,会員名略称\n"
                                                  "00000001,重複,重複略称\n"
                                                  ",空,空コード\n"
                                                  "00000097,同名,%1\n").arg(firstAbbr).toUtf8())
                .ok());
    // Saved straight to the file, so import's checks never run on these rows.
    kaiin.SaveToFile(members);
    const QString statements = dir.filePath(QStringLiteral("計算書データ.CDS"));
    ClientTable keisan;
    TableCsv::loadTableFile(keisan, statements);
    // A 30 February date that only check can catch now.
    QVERIFY(TableCsv::append(keisan, "伝票番号,伝票日付,明細区分,明細行番\n"
                                     "000099,2026/02/30,K,101\n").ok());
    keisan.SaveToFile(statements);

    const ToolRun run = runTool({QStringLiteral("check"), dir.path()});
    QCOMPARE(run.code, int(ToolCommands::Failure));
    const QStringList rules = run.out.split(u'\n').filter(QStringLiteral(": RULE "));
    // Four RULE lines: two naming the member code, one the short name and one the impossible date.
    QCOMPARE(rules.size(), 4);
    QVERIFY2(rules.filter(QStringLiteral("会員マスタ.CDS: RULE")).filter("'会員コード'").size() == 2,
             qPrintable(run.out));
    QCOMPARE(rules.filter(QStringLiteral("'会員名略称'")).size(), 1);
    QCOMPARE(rules.filter(QStringLiteral("計算書データ.CDS: RULE")).filter("2026/02/30").size(), 1);
    // The numbering table is untouched and still OK.
    QVERIFY(run.out.contains(QStringLiteral("採番データ.CDS: OK")));
}

void TestKrbtool::checkTakesTheNumberingRowOfAnEmptyTable()
{
    // Slip numbering on an empty numbering table adds a row with only its 番号 set.
    QTemporaryDir dir;
    DemoData::write(dir.path(), kDemoDay);
    const QString numbering = dir.filePath(QStringLiteral("採番データ.CDS"));
    ClientTable saiban;
    TableCsv::loadTableFile(saiban, numbering);
    saiban.EmptyDataSet();
    // A numbering row with empty kind and date and only a number, which check must accept.
    QVERIFY(TableCsv::append(saiban, "区分,日付,番号\n,,000042\n").ok());
    saiban.SaveToFile(numbering);

    const ToolRun run = runTool({QStringLiteral("check"), dir.path()});
    QVERIFY2(run.out.contains(QStringLiteral("採番データ.CDS: OK 1 行")), qPrintable(run.out));
    QCOMPARE(run.code, 0);
}

void TestKrbtool::commandLineErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");

    // BadUsage for malformed command lines; Failure for well-formed ones whose files or folder are
    // missing.
    QTest::newRow("no command") << QStringList{} << int(ToolCommands::BadUsage);
    QTest::newRow("unknown command") << QStringList{"restore", "x"} << int(ToolCommands::BadUsage);
    QTest::newRow("dump without file") << QStringList{"dump"} << int(ToolCommands::BadUsage);
    QTest::newRow("import, one argument") << QStringList{"import", "a.CDS"}
                                          << int(ToolCommands::BadUsage);
    QTest::newRow("demo, unknown option") << QStringList{"demo", "--fast", "d"}
                                          << int(ToolCommands::BadUsage);
    QTest::newRow("dump of a missing file") << QStringList{"dump", "/nonexistent/会員マスタ.CDS"}
                                            << int(ToolCommands::Failure);
    QTest::newRow("import of a missing CSV")
        << QStringList{"import", "/nonexistent/会員マスタ.CDS", "/nonexistent/in.csv"}
        << int(ToolCommands::Failure);
    QTest::newRow("check of a missing folder") << QStringList{"check", "/nonexistent/folder"}
                                               << int(ToolCommands::Failure);
}

void TestKrbtool::commandLineErrors()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    const ToolRun run = runTool(args);
    QCOMPARE(run.code, code);
    QVERIFY(!run.err.isEmpty());
    // Usage errors also print the usage text.
    if (code == ToolCommands::BadUsage) QVERIFY(run.err.contains(QStringLiteral("使い方")));
}

void TestKrbtool::endToEnd()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("demo"));
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));  // output stays UTF-8 anyway
    tool.setProcessEnvironment(env);
    // waitForFinished(-1) waits with no timeout; a crash ends with CrashExit and fails the step.
    const auto runProgram = [&](const QStringList& args) {
        tool.start(QStringLiteral(KRBTOOL_PATH), args);
        return tool.waitForFinished(-1) && tool.exitStatus() == QProcess::NormalExit;
    };

    QVERIFY(runProgram({QStringLiteral("demo"), folder}));
    QCOMPARE(tool.exitCode(), 0);
    QVERIFY(runProgram({QStringLiteral("check"), folder}));
    QCOMPARE(tool.exitCode(), 0);
    // One ": OK " per table file.
    QCOMPARE(QString::fromUtf8(tool.readAllStandardOutput()).count(QStringLiteral(": OK ")), 6);

    const QString statements = QDir(folder).filePath(QStringLiteral("計算書データ.CDS"));
    QVERIFY(runProgram({QStringLiteral("dump"), statements}));
    QCOMPARE(tool.exitCode(), 0);
    const QByteArray out = tool.readAllStandardOutput();
    QVERIFY(out.startsWith("消費税額,伝票日付,会員コード,伝票番号,"));
    QVERIFY(out.contains(DemoData::organizerName().toUtf8()));
    // The program's output must equal the in-process dumpFile byte for byte.
    QCOMPARE(out, dumpFile(statements));

    // No arguments: usage on standard error with the BadUsage exit code.
    QVERIFY(runProgram({}));
    QCOMPARE(tool.exitCode(), int(ToolCommands::BadUsage));
    const QString usage = QString::fromUtf8(tool.readAllStandardError());
    QVERIFY(usage.contains(QStringLiteral("krbtool dump")));
}

void TestKrbtool::commandsWhileTheFolderIsHeld_data()
{
    QTest::addColumn<FolderLock::Mode>("held");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("refused");
    const auto writer = FolderLock::Mode::Exclusive;
    const auto reader = FolderLock::Mode::Shared;
    // A writer's lock refuses every command; a reader's lock refuses only import here, while dump
    // and check just read.
    QTest::newRow("import, held by a writer") << writer << "import" << true;
    QTest::newRow("demo, held by a writer") << writer << "demo" << true;
    QTest::newRow("call that writes, held by a writer") << writer << "call" << true;
    QTest::newRow("dump, held by a writer") << writer << "dump" << true;
    QTest::newRow("check, held by a writer") << writer << "check" << true;
    QTest::newRow("import, held by a reader") << reader << "import" << true;
    QTest::newRow("dump, held by a reader") << reader << "dump" << false;
    QTest::newRow("check, held by a reader") << reader << "check" << false;
}

void TestKrbtool::commandsWhileTheFolderIsHeld()
{
    QFETCH(FolderLock::Mode, held);
    QFETCH(QString, command);
    QFETCH(bool, refused);
    QTemporaryDir dir;
    const QHash<QString, QByteArray> before = copyDemoFolder(dir);
    const QString members = dir.filePath(QStringLiteral("会員マスタ.CDS"));
    const QString csv = dir.filePath(QStringLiteral("in.csv"));
    writeFile(csv, "会員コード,会員名,会員名略称\n00000099,新会員,シンカイ\n");
    // The test holds the folder lock itself, under the name refused commands must report.
    FolderLock program(dir.path(), QStringLiteral("カルネダ"));
    QCOMPARE(program.acquire(held), FolderLock::Result::Acquired);

    QStringList args{command};
    QByteArray input;
    if (command == "import") args << members << csv;
    else if (command == "demo") args << "--force" << dir.path();
    else if (command == "dump") args << members;
    else if (command == "check") args << dir.path();
    else {
        // call runs the member find-or-add request, which writes when the short name is new.
        args << "GTN1100" << "0120" << "--data" << dir.path();
        input = "会員名略称\n新顔美術\n";
    }
    const ToolRun run = runTool(args, input);
    QCOMPARE(run.code, refused ? int(ToolCommands::Failure) : 0);
    QCOMPARE(run.err.contains(QStringLiteral("使用中")), refused);
    // Only an exclusive holder's name is checked in the message.
    if (refused && held == FolderLock::Mode::Exclusive)
        QVERIFY2(run.err.contains(QStringLiteral("使用中: カルネダ")), qPrintable(run.err));
    // Refused or not, no file changes: dump and check only read.
    for (auto it = before.begin(); it != before.end(); ++it)
        QCOMPARE(fileBytes(dir.filePath(it.key())), it.value());
}

void TestKrbtool::twoImportsAtOnceKeepWhatTheyAcknowledged()
{
    QTemporaryDir dir;
    const QString members = copyOfDemo(QStringLiteral("会員マスタ.CDS"), dir);
    int acknowledged = 0;
    for (int round = 0; round < 4; ++round) {
        QList<QString> codes;
        std::vector<std::unique_ptr<QProcess>> runs;
        for (int i = 0; i < 2; ++i) {
            // Eight-digit codes unique across rounds: round 0 gives 00000100 and 00000101, round 3
            // gives 00000106 and 00000107.
            const QString code =
                QStringLiteral("%1").arg(100 + round * 2 + i, 8, 10, QLatin1Char('0'));
            codes << code;
            const QString csv = dir.filePath(code + QStringLiteral(".csv"));
            // The short name takes the last four digits, so rows never share one.
            writeFile(csv, "会員コード,会員名,会員名略称\n" + code.toUtf8() + ",並行" + code.toUtf8()
                               + ",H" + code.right(4).toUtf8() + "\n");
            // Both processes start before either is waited on, so they contend for the folder
            // lock.
            auto p = std::make_unique<QProcess>();
            p->start(QStringLiteral(KRBTOOL_PATH), {QStringLiteral("import"), members, csv});
            runs.push_back(std::move(p));
        }
        ClientTable table;
        for (int i = 0; i < 2; ++i) {
            QVERIFY(runs[size_t(i)]->waitForFinished(-1));
            const int code = runs[size_t(i)]->exitCode();
            const QString err = QString::fromUtf8(runs[size_t(i)]->readAllStandardError());
            // A loser has to say the folder is in use; any other failure fails the test.
            QVERIFY2(code == 0 || err.contains(QStringLiteral("使用中")), qPrintable(err));
        }
        TableCsv::loadTableFile(table, members);
        for (int i = 0; i < 2; ++i) {
            const bool ok = runs[size_t(i)]->exitCode() == 0;
            acknowledged += ok ? 1 : 0;
            // Each exit code 0 must have its row in the file, and each refused import must have
            // left none.
            QCOMPARE(table.Locate(schema::kaiin::KaiinCD, codes[i]), ok);
        }
    }
    QVERIFY(acknowledged >= 4);  // each round at least one of the two gets in
}

// ---- call ------------------------------------------------------------------------------

QHash<QString, QByteArray> TestKrbtool::copyDemoFolder(const QTemporaryDir& into) const
{
    // Copies every table file and maps its name to the copy's bytes for later comparison.
    QHash<QString, QByteArray> bytes;
    for (const TableLayout& l : layouts::tableFiles())
        bytes.insert(l.fileName, fileBytes(copyOfDemo(l.fileName, into)));
    return bytes;
}

void TestKrbtool::callRegistersAMemberAndSavesOnlyWhatChanged()
{
    QTemporaryDir dir;
    const auto before = copyDemoFolder(dir);
    const QStringList args = {QStringLiteral("call"), QStringLiteral("GTN1100"),
                              QStringLiteral("0120"), QStringLiteral("--data"), dir.path()};
    // CSV on standard input: the header, then one row asking for this short name.
    const ToolRun run = runTool(args, QStringLiteral("会員名略称\r\n新顔美術\r\n").toUtf8());
    QCOMPARE(run.code, 0);
    // Output is CR LF text: the integer result, a blank line, then the result table as CSV.
    const QStringList lines = run.out.split(QStringLiteral("\r\n"));
    QCOMPARE(lines[0], QStringLiteral("1"));
    QCOMPARE(lines[1], QString());
    QVERIFY(lines[2].startsWith(QStringLiteral("会員コード,会員名,会員名略称,")));
    // The new code follows the 30 demo members, and the given text serves as both name and short
    // name.
    QVERIFY2(lines[3].startsWith(QStringLiteral("00000031,新顔美術,新顔美術,0,")), qPrintable(lines[3]));
    QVERIFY(lines[3].contains(QStringLiteral("ZENKEN,SERVER")));

    const QString members = dir.filePath(QStringLiteral("会員マスタ.CDS"));
    ClientTable kaiin;
    TableCsv::loadTableFile(kaiin, members);
    QCOMPARE(kaiin.RecordCount(), 31);
    QVERIFY(QFile::exists(members + QStringLiteral(".bak")));
    // Only the member file is rewritten; every other file keeps its bytes.
    for (const TableLayout& l : layouts::tableFiles()) {
        if (l.fileName == QStringLiteral("会員マスタ.CDS")) continue;
        QCOMPARE(fileBytes(dir.filePath(l.fileName)), before.value(l.fileName));
    }
    // Found again the second time: nothing is registered or saved.
    const QByteArray saved = fileBytes(members);
    // LF line ends are accepted too; a second call finds the member and returns 1 without writing.
    const ToolRun again = runTool(args, QStringLiteral("会員名略称\n新顔美術\n").toUtf8());
    QCOMPARE(again.out.section(QStringLiteral("\r\n"), 0, 0), QStringLiteral("1"));
    QCOMPARE(fileBytes(members), saved);
}

namespace {

// Registers a buyer through the journaled data service and ends without saving.
void registerWithoutSaving(const QString& folder, const QString& abbr)
{
    // The changes go to the folder's journal through the change sink; the tables are never saved.
    JournaledFolder opened(folder, QStringLiteral("test"));
    QString error;
    QVERIFY2(opened.open(&error), qPrintable(error));
    LocalDataService service(opened.tables());
    service.setChangeSink(&opened.journal());
    ClientTable in(QStringLiteral("cdsIn"), layouts::kaiin().fields);
    in.CreateDataSet();
    in.Append();
    in.FieldByName(schema::kaiin::KaiinRyakusyo).SetAsString(abbr);
    in.Post();
    QList<DataPacket> results;
    DataPacket errors;
    // The request returns 1, as the call command prints for it.
    QCOMPARE(service.call(krb::requests::FindOrAddKaiin, in.GetData(), results, errors), 1);
}

int memberRows(const QString& folder)
{
    ClientTable kaiin;
    TableCsv::loadTableFile(kaiin, QDir(folder).filePath(QStringLiteral("会員マスタ.CDS")));
    return kaiin.RecordCount();
}

}  // namespace

void TestKrbtool::pendingJournalIsReportedAndRecovered()
{
    QTemporaryDir dir;
    copyDemoFolder(dir);
    registerWithoutSaving(dir.path(), QStringLiteral("新顔美術"));
    registerWithoutSaving(dir.path(), QStringLiteral("古美術二号"));
    // Both registrations sit only in the journal, so the member file still has 30 rows.
    QCOMPARE(memberRows(dir.path()), 30);

    const ToolRun check = runTool({QStringLiteral("check"), dir.path()});
    QCOMPARE(check.code, 0);
    const QString journalLine = check.out.split(u'\n', Qt::SkipEmptyParts).last();
    // Two pending updates, followed by the time span they cover.
    const QRegularExpression pending(QStringLiteral(
        "^KRB\\.JNL: PENDING 未反映の更新 2 件（\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d 〜 "
        "\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d）"));
    QVERIFY2(pending.match(journalLine).hasMatch(), qPrintable(journalLine));

    // Rows added to a file now would not fit the records waiting for it.
    const QString csv = dir.filePath(QStringLiteral("new.csv"));
    QFile csvFile(csv);
    QVERIFY(csvFile.open(QIODevice::WriteOnly));
    csvFile.write(QStringLiteral("会員コード,会員名,会員名略称\r\n00000099,別口,別口\r\n").toUtf8());
    csvFile.close();
    const QString members = dir.filePath(QStringLiteral("会員マスタ.CDS"));
    const ToolRun import = runTool({QStringLiteral("import"), members, csv});
    // Import is refused while records are pending and points to krbtool recover.
    QCOMPARE(import.code, int(ToolCommands::Failure));
    QVERIFY2(import.err.contains(QStringLiteral("krbtool recover")), qPrintable(import.err));
    QCOMPARE(memberRows(dir.path()), 30);

    const ToolRun recover = runTool({QStringLiteral("recover"), dir.path()});
    QCOMPARE(recover.code, 0);
    QVERIFY2(recover.out.contains(QStringLiteral("2 件の更新を表ファイルに反映しました")),
             qPrintable(recover.out));
    // recover applies both pending updates: 30 + 2 = 32.
    QCOMPARE(memberRows(dir.path()), 32);
    const ToolRun after = runTool({QStringLiteral("check"), dir.path()});
    QCOMPARE(after.out.split(u'\n', Qt::SkipEmptyParts).last(),
             QStringLiteral("KRB.JNL: OK 未反映の更新はありません"));

    // call replays a pending journal like the program, journals its own request and saves.
    registerWithoutSaving(dir.path(), QStringLiteral("三人目"));
    const ToolRun call = runTool({QStringLiteral("call"), QStringLiteral("GTN1100"),
                                  QStringLiteral("0120"), QStringLiteral("--data"), dir.path()},
                                 QStringLiteral("会員名略称\r\n四人目\r\n").toUtf8());
    QCOMPARE(call.code, 0);
    // call replays the pending registration and adds its own: 32 + 2 = 34.
    QCOMPARE(memberRows(dir.path()), 34);
    QCOMPARE(runTool({QStringLiteral("check"), dir.path()}).out.split(u'\n', Qt::SkipEmptyParts)
                 .last(), QStringLiteral("KRB.JNL: OK 未反映の更新はありません"));
    // With nothing pending the import goes through and the file keeps fitting the journal.
    QCOMPARE(runTool({QStringLiteral("import"), members, csv}).code, 0);
    registerWithoutSaving(dir.path(), QStringLiteral("五人目"));
    QCOMPARE(runTool({QStringLiteral("recover"), dir.path()}).code, 0);
    // The import adds 00000099 (35) and recover applies the fifth registration (36).
    QCOMPARE(memberRows(dir.path()), 36);
}

void TestKrbtool::callQueryPrintsEveryResultTable()
{
    QTemporaryDir dir;
    const auto before = copyDemoFolder(dir);
    // rc > 0 below needs demo statement lines on this date.
    const QString day = kDemoDay.addDays(-7).toString(QStringLiteral("yyyy/MM/dd"));
    const QByteArray conditions =
        QStringLiteral("主催名,伝票日付\n%1,%2\n").arg(DemoData::organizerName(), day).toUtf8();
    const ToolRun run = runTool({QStringLiteral("call"), QStringLiteral("GTN1000"),
                                 QStringLiteral("1530"), QStringLiteral("--data"), dir.path()},
                                conditions);
    QCOMPARE(run.code, 0);
    // Blocks are separated by an empty CR LF line.
    const QStringList blocks = run.out.split(QStringLiteral("\r\n\r\n"));
    QCOMPARE(blocks.size(), 3);  // the integer, the sales totals, the purchase totals
    const int rc = blocks[0].toInt();
    QVERIFY(rc > 0);
    QVERIFY(blocks[1].startsWith(QStringLiteral("主催名,伝票日付,担当者コード,担当者名,会員コード,")));
    QVERIFY(blocks[2].startsWith(QStringLiteral("主催名,伝票日付,担当者コード,担当者名,売買先コード,")));
    const auto dataLines = [](const QString& block) {
        return int(block.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).size()) - 1;
    };
    // The integer equals the data rows of both tables together, header lines excluded.
    QCOMPARE(dataLines(blocks[1]) + dataLines(blocks[2]), rc);
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QCOMPARE(fileBytes(dir.filePath(it.key())), it.value());
}

void TestKrbtool::callSaysWhenTheServiceRefused()
{
    QTemporaryDir dir;
    const auto before = copyDemoFolder(dir);
    ClientTable kaiin;
    TableCsv::loadTableFile(kaiin, dir.filePath(QStringLiteral("会員マスタ.CDS")));
    kaiin.First();
    const QString taken = kaiin.FieldByName(schema::kaiin::KaiinRyakusyo).AsString();
    const ToolRun run = runTool({QStringLiteral("call"), QStringLiteral("GTN1100"),
                                 QStringLiteral("0200"), QStringLiteral("--data"), dir.path()},
                                QStringLiteral("会員コード,会員名,会員名略称,_INSERTKB\n"
                                               "00000099,新,%1,1\n").arg(taken).toUtf8());
    // The tool exits with 1, while the first output line holds the service's -9.
    QCOMPARE(run.code, 1);
    QCOMPARE(run.out.section(QStringLiteral("\r\n"), 0, 0), QStringLiteral("-9"));
    QVERIFY2(run.err.contains(QStringLiteral("要求は拒否されました")), qPrintable(run.err));
    for (auto it = before.begin(); it != before.end(); ++it)
        QCOMPARE(fileBytes(dir.filePath(it.key())), it.value());
}

void TestKrbtool::dumpOfAPipeIsRefused()
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("会員マスタ.CDS"));
    // A FIFO under a table's name; dump must refuse it rather than read from it.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const ToolRun run = runTool({QStringLiteral("dump"), pipe});
    QCOMPARE(run.code, int(ToolCommands::Failure));
    QVERIFY2(run.err.contains(QStringLiteral("通常のファイルではありません")), qPrintable(run.err));
}

void TestKrbtool::callRefusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("message");
    const QStringList update = {QStringLiteral("GTN1100"), QStringLiteral("0200")};
    QTest::newRow("malformed line") << update << QByteArray("会員コード,会員名\n\"x,y\n")
                                    << QStringLiteral("2 行目");
    QTest::newRow("unknown field") << update << QByteArray("会員コード,色\n1,赤\n")
                                   << QStringLiteral("色");
    QTest::newRow("value that does not fit") << update
                                             << QByteArray("会員コード,_GYONO\n1,abc\n")
                                             << QStringLiteral("_GYONO");
    QTest::newRow("unknown request") << QStringList{QStringLiteral("GTN1100"), QStringLiteral("0999")}
                                     << QByteArray() << QStringLiteral("0999");
    // A request that takes no input refuses any rows given to it.
    QTest::newRow("rows for a request without input")
        << QStringList{QStringLiteral("GTN1900"), QStringLiteral("1910")}
        << QByteArray("会員コード\n1\n") << QStringLiteral("入力行");
}

void TestKrbtool::callRefusals()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const auto before = copyDemoFolder(dir);
    const ToolRun run = runTool(QStringList{QStringLiteral("call")} << args << QStringLiteral("--data")
                                                                    << dir.path(),
                                input);
    QVERIFY(run.code != 0);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // Refusals print nothing on standard output and leave no backup.
    QVERIFY(run.out.isEmpty());
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        QCOMPARE(fileBytes(dir.filePath(it.key())), it.value());
        QVERIFY(!QFile::exists(dir.filePath(it.key()) + QStringLiteral(".bak")));
    }
}

void TestKrbtool::callEveryRequest_data()
{
    QTest::addColumn<QString>("programId");
    QTest::addColumn<QString>("code");
    namespace r = krb::requests;
    const krb::Request requests[] = {
        r::GetKaiinMaster,     r::FindKaiin,
        r::FindOrAddKaiin,     r::UpdateKaiin,
        r::GetTantoMaster,     r::UpdateTanto,
        r::FindSyohin,         r::UpdateSyohin,
        r::GetZeiritsuMaster,  r::UpdateZeiritsu,
        r::GetZeiritsuInUse,   r::GetShusaiIchiran,
        r::GetDempyoNoIchiran, r::GetUriageMeisai,
        r::UpdateDempyo,       r::GetDempyoIchiran,
        r::GetKaiinIchiran,    r::GetDempyoMeisai,
        r::GetKeisanSyoMeisai, r::GetKeisanSyoMeisaiForList,
        r::GetNichiSyukei,     r::GetKikanSyukei,
        r::ClearKaiin,         r::ClearTanto,
        r::ClearSyohin,        r::ClearZeiritsu,
        r::ClearKeisansyo,     r::ClearSaiban,
    };
    for (const krb::Request& request : requests)
        QTest::addRow("%s %s", request.programId.data(), request.code.data())
            << QString(request.programId) << QString(request.code);
}

void TestKrbtool::callEveryRequest()
{
    // Every request the program knows runs from the command line on the demo data with
    // an empty input and answers with an integer, never with error rows.
    QFETCH(QString, programId);
    QFETCH(QString, code);
    QTemporaryDir dir;
    copyDemoFolder(dir);
    const ToolRun run = runTool({QStringLiteral("call"), programId, code,
                                 QStringLiteral("--data"), dir.path()});
    QCOMPARE(run.code, 0);
    bool isNumber = false;
    // Only the first CR LF line is read as the result.
    const int rc = run.out.section(QStringLiteral("\r\n"), 0, 0).toInt(&isNumber);
    QVERIFY2(isNumber, qPrintable(run.out.left(200)));
    // -1 passes; lower codes fail, such as the -9 callSaysWhenTheServiceRefused gets for a refused
    // request.
    QVERIFY2(rc >= -1, qPrintable(QString::number(rc) + run.err));
}

// Runs the tests without a GUI application; these tests create no widgets.
QTEST_GUILESS_MAIN(TestKrbtool)
#include "tst_krbtool.moc"
