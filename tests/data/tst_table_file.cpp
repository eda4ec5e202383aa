#include "data/client_table.h"
#include "data/table_file.h"
#include "data/table_layouts.h"
#include "platform/sjis.h"
#include "test_support.h"

#include <QtTest>

#include <zlib.h>

#include <csignal>
#include <sys/resource.h>

using namespace krb;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A statement table with a few rows that use every field type, nulls and Japanese text.
void fillStatements(ClientTable& t)
{
    t.SetDeclaredFields(layouts::keisan().fields);
    t.CreateDataSet();
    const QStringList shusai = {QStringLiteral("東京美術倶楽部"), QStringLiteral("大阪交換会"),
                                QStringLiteral("東京美術倶楽部")};
    for (int i = 0; i < 3; ++i) {
        t.Append();
        t.FieldByName(QStringLiteral("主催名")).SetAsString(shusai[i]);
        t.FieldByName(QStringLiteral("伝票日付")).SetAsString(QStringLiteral("2026/12/0%1").arg(3 - i));
        t.FieldByName(QStringLiteral("伝票番号")).SetAsString(QStringLiteral("00000%1").arg(i + 1));
        t.FieldByName(QStringLiteral("会員名略称")).SetAsString(QStringLiteral("山田"));
        t.FieldByName(QStringLiteral("明細区分")).SetAsString(QStringLiteral("K"));
        t.FieldByName(QStringLiteral("明細行番")).SetAsString(QStringLiteral("10%1").arg(i + 1));
        t.FieldByName(QStringLiteral("金額")).SetAsString(QStringLiteral("10734"));
        t.FieldByName(QStringLiteral("消費税額")).SetAsString(QStringLiteral("536.7"));
        t.FieldByName(QStringLiteral("数量")).SetAsString(i == 1 ? QString() : QStringLiteral("-2"));
        t.FieldByName(QStringLiteral("更新日時")).SetAsString(QStringLiteral("2026/12/12 10:11:12"));
        t.FieldByName(QStringLiteral("_GYONO")).SetAsInteger(i + 1);
        t.Post();
    }
    t.SetIndexFieldNames(layouts::keisan().indexNames);
}

QStringList dumpRows(ClientTable& t)
{
    QStringList rows;
    for (t.First(); !t.Eof(); t.Next()) {
        QStringList values;
        for (int f = 0; f < t.FieldCount(); ++f)
            values << (t.Fields(f).IsNull() ? QStringLiteral("<null>") : t.Fields(f).AsString());
        rows << values.join(u'|');
    }
    return rows;
}

}  // namespace

class TstTableFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void generationTravelsWithTheFile();
    void versionOneFileLoadsWithoutGeneration();
    void writtenFileLoadsAgainIntoTheSameFields();
    void everyLayoutRoundTripsEmpty();
    void largeTableRoundTrips();
    void damagedFilesAreRefusedAndLeftAlone_data();
    void damagedFilesAreRefusedAndLeftAlone();
    void saveKeepsThePreviousGenerationAsBak();
    void failingSaveLeavesTheOldFileIntact_data();
    void failingSaveLeavesTheOldFileIntact();
    void statementIndexOrdersBySixFields();
    void orderOfALoadedFileHoldsOnlyUntilRowsChange();
    void longOrganizerNameKeepsFiftyBytes();

private:
    QTemporaryDir m_dir;
};

void TstTableFile::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TstTableFile::writtenFileLoadsAgainIntoTheSameFields()
{
    ClientTable t;
    fillStatements(t);
    const QString path = m_dir.filePath(QStringLiteral("計算書データ.CDS"));
    t.SaveToFile(path);
    QVERIFY(!QFileInfo::exists(path + QStringLiteral(".tmp")));

    ClientTable back(QStringLiteral("back"), layouts::keisan().fields);
    back.LoadFromFile(path);
    back.SetIndexFieldNames(layouts::keisan().indexNames);
    QCOMPARE(back.ActiveFields().size(), layouts::keisan().fields.size());
    QCOMPARE(dumpRows(back), dumpRows(t));
    back.First();
    QCOMPARE(back.FieldByName(QStringLiteral("消費税額")).AsCurrency(), Currency::fromRaw(5367000));

    // A table with no declared fields takes the file's.
    ClientTable any;
    any.LoadFromFile(path);
    QVERIFY(sameLayout(any.ActiveFields(), layouts::keisan().fields));
}

void TstTableFile::largeTableRoundTrips()
{
    // Large enough for the columns to be encoded on two threads.
    ClientTable t(QStringLiteral("k"), layouts::keisan().fields);
    t.CreateDataSet();
    t.DisableControls();
    for (int i = 0; i < 6000; ++i) {
        t.Append();
        t.FieldByName(QStringLiteral("主催名")).SetAsString(QStringLiteral("主催%1").arg(i % 7));
        t.FieldByName(QStringLiteral("伝票番号")).SetAsString(QString::number(i).rightJustified(6, u'0'));
        t.FieldByName(QStringLiteral("金額")).SetAsString(QString::number(i * 37 - 1000));
        if (i % 3) t.FieldByName(QStringLiteral("消費税額")).SetAsString(QStringLiteral("0.5"));
        t.FieldByName(QStringLiteral("_GYONO")).SetAsInteger(i);
        t.Post();
    }
    t.EnableControls();
    const QString path = m_dir.filePath(QStringLiteral("large.CDS"));
    t.SaveToFile(path);
    ClientTable back(QStringLiteral("k"), layouts::keisan().fields);
    back.LoadFromFile(path);
    QCOMPARE(dumpRows(back), dumpRows(t));
}

void TstTableFile::everyLayoutRoundTripsEmpty()
{
    for (const TableLayout& l : layouts::tableFiles()) {
        ClientTable t(l.tableName, l.fields);
        t.CreateDataSet();
        const QString path = m_dir.filePath(l.fileName);
        t.SaveToFile(path);
        ClientTable back(l.tableName, l.fields);
        back.LoadFromFile(path);
        back.SetIndexFieldNames(l.indexNames);
        QCOMPARE(back.RecordCount(), 0);
        QVERIFY(sameLayout(back.ActiveFields(), l.fields));
    }
}

void TstTableFile::damagedFilesAreRefusedAndLeftAlone_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("other layout") << "layout";
    QTest::newRow("truncated after header") << "cut:40";
    QTest::newRow("truncated in the data") << "cut:half";
    QTest::newRow("last byte missing") << "cut:-1";
    QTest::newRow("empty file") << "cut:0";
    QTest::newRow("byte flipped in header") << "flip:12";
    QTest::newRow("byte flipped in data") << "flip:half";
    QTest::newRow("byte flipped in checksum") << "flip:-1";
    QTest::newRow("not a table file") << "text";
    QTest::newRow("missing") << "missing";
    QTest::newRow("a folder") << "folder";
}

void TstTableFile::damagedFilesAreRefusedAndLeftAlone()
{
    QFETCH(QString, damage);
    ClientTable good;
    fillStatements(good);
    const QString path = m_dir.filePath(QStringLiteral("damaged-%1.CDS").arg(QTest::currentDataTag()));
    good.SaveToFile(path);
    QByteArray bytes = readAll(path);
    const auto at = [&](const QString& spec) {
        const QString n = spec.section(u':', 1);
        if (n == QStringLiteral("half")) return bytes.size() / 2;
        const int v = n.toInt();
        return v < 0 ? bytes.size() + v : qsizetype(v);
    };
    if (damage == QStringLiteral("layout")) {
        ClientTable products(QStringLiteral("p"), layouts::syohin().fields);
        products.CreateDataSet();
        products.SaveToFile(path);
    } else if (damage.startsWith(QStringLiteral("cut"))) {
        writeAll(path, bytes.left(at(damage)));
    } else if (damage.startsWith(QStringLiteral("flip"))) {
        bytes[at(damage)] = char(bytes[at(damage)] ^ 0x10);
        writeAll(path, bytes);
    } else if (damage == QStringLiteral("text")) {
        writeAll(path, QByteArray("主催名,伝票日付\n東京,2026/12/01\n"));
    } else if (damage == QStringLiteral("missing")) {
        QFile::remove(path);
    } else {
        QFile::remove(path);
        QVERIFY(QDir().mkdir(path));
    }
    const QByteArray before = readAll(path);

    ClientTable t(QStringLiteral("cdsMainKeisan"), layouts::keisan().fields);
    fillStatements(t);  // the table keeps its rows when a load fails
    try {
        t.LoadFromFile(path);
        QFAIL("a damaged file was loaded");
    } catch (const TableError& e) {
        QCOMPARE(e.kind(), TableError::Kind::File);
        QVERIFY(e.message().contains(path));
    }
    QCOMPARE(t.RecordCount(), 3);
    QCOMPARE(readAll(path), before);
}

void TstTableFile::saveKeepsThePreviousGenerationAsBak()
{
    const QString path = m_dir.filePath(QStringLiteral("gen.CDS"));
    ClientTable t;
    fillStatements(t);
    t.SaveToFile(path);
    const QByteArray first = readAll(path);
    QVERIFY(!QFileInfo::exists(path + QStringLiteral(".bak")));
    test::fillTable(t, {{}});
    t.SaveToFile(path);
    QCOMPARE(readAll(path + QStringLiteral(".bak")), first);
    ClientTable back(QStringLiteral("b"), layouts::keisan().fields);
    back.LoadFromFile(path);
    QCOMPARE(back.RecordCount(), 4);
    back.LoadFromFile(path + QStringLiteral(".bak"));
    QCOMPARE(back.RecordCount(), 3);
}

void TstTableFile::failingSaveLeavesTheOldFileIntact_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("temporary file cannot be created") << "tmp-blocked";
    QTest::newRow("disk full while writing") << "disk-full";
    QTest::newRow("folder missing") << "no-folder";
}

void TstTableFile::failingSaveLeavesTheOldFileIntact()
{
    QFETCH(QString, failure);
    QString path = m_dir.filePath(QStringLiteral("fail-%1.CDS").arg(failure));
    ClientTable t;
    fillStatements(t);
    if (failure == QStringLiteral("no-folder")) path = m_dir.filePath(QStringLiteral("nope/x.CDS"));
    else t.SaveToFile(path);
    const QByteArray before = readAll(path);
    test::fillTable(t, {{QStringLiteral("0")}});

    rlimit saved{};
    if (failure == QStringLiteral("tmp-blocked")) {
        QVERIFY(QDir().mkdir(path + QStringLiteral(".tmp")));
    } else if (failure == QStringLiteral("disk-full")) {
        // A file size limit makes write() fail the way a full disk does, even as root.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        small.rlim_cur = 200;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    bool failed = false;
    try {
        t.SaveToFile(path);
    } catch (const TableError& e) {
        failed = e.kind() == TableError::Kind::File;
    }
    if (failure == QStringLiteral("disk-full")) setrlimit(RLIMIT_FSIZE, &saved);
    QVERIFY(failed);
    QCOMPARE(readAll(path), before);
    if (failure == QStringLiteral("disk-full")) QVERIFY(!QFileInfo::exists(path + ".tmp"));
    if (!before.isEmpty()) {
        ClientTable back(QStringLiteral("b"), layouts::keisan().fields);
        back.LoadFromFile(path);
        QCOMPARE(back.RecordCount(), 3);
    }
}

void TstTableFile::statementIndexOrdersBySixFields()
{
    const TableLayout l = layouts::keisan();
    QVERIFY(l.indexNames.endsWith(u';'));
    ClientTable t(l.tableName, l.fields);
    t.CreateDataSet();
    // organizer, date, member, number, kind, line
    const QList<QStringList> rows = {
        {"B", "2026/01/01", "a", "000001", "K", "101"}, {"A", "2026/01/02", "a", "000001", "K", "101"},
        {"A", "2026/01/01", "b", "000001", "K", "101"}, {"A", "2026/01/01", "a", "000002", "K", "101"},
        {"A", "2026/01/01", "a", "000001", "K", "102"}, {"A", "2026/01/01", "a", "000001", "J", "103"},
    };
    const QStringList names = {"主催名", "伝票日付", "会員名略称", "伝票番号", "明細区分", "明細行番"};
    for (const QStringList& r : rows) {
        t.Append();
        for (int i = 0; i < names.size(); ++i) t.FieldByName(names[i]).SetAsString(r[i]);
        t.Post();
    }
    t.SetIndexFieldNames(l.indexNames);
    QStringList keys;
    for (t.First(); !t.Eof(); t.Next()) {
        QString k;
        for (const QString& n : names) k += t.FieldByName(n).AsString() + u' ';
        keys << k.trimmed();
    }
    QCOMPARE(keys, QStringList({"A 2026/01/01 a 000001 J 103", "A 2026/01/01 a 000001 K 102",
                                "A 2026/01/01 a 000002 K 101", "A 2026/01/01 b 000001 K 101",
                                "A 2026/01/02 a 000001 K 101", "B 2026/01/01 a 000001 K 101"}));
}

void TstTableFile::orderOfALoadedFileHoldsOnlyUntilRowsChange()
{
    ClientTable t;
    fillStatements(t);  // indexed; saved in index order
    const QString path = m_dir.filePath(QStringLiteral("order.CDS"));
    t.SaveToFile(path);
    const QStringList saved = dumpRows(t);

    ClientTable plain(QStringLiteral("p"), layouts::keisan().fields);
    plain.LoadFromFile(path);
    plain.SetIndexFieldNames(QStringLiteral("主催名"));
    QCOMPARE(dumpRows(plain), saved);

    // A row added before the index is set must still find its place.
    ClientTable changed(QStringLiteral("c"), layouts::keisan().fields);
    changed.LoadFromFile(path);
    changed.Append();
    changed.FieldByName(QStringLiteral("主催名")).SetAsString(QStringLiteral("あ"));
    changed.Post();
    changed.SetIndexFieldNames(layouts::keisan().indexNames);
    changed.First();
    QCOMPARE(changed.FieldByName(QStringLiteral("主催名")).AsString(), QStringLiteral("あ"));
    QCOMPARE(changed.RecordCount(), 4);
}

void TstTableFile::longOrganizerNameKeepsFiftyBytes()
{
    ClientTable t(QStringLiteral("k"), layouts::keisan().fields);
    t.CreateDataSet();
    t.Append();
    const QString sixty = QString(30, QChar(0x6771));  // 30 × 東 = 60 bytes
    t.FieldByName(QStringLiteral("主催名")).SetAsString(sixty);
    t.Post();
    const QString path = m_dir.filePath(QStringLiteral("long.CDS"));
    t.SaveToFile(path);
    ClientTable back(QStringLiteral("k"), layouts::keisan().fields);
    back.LoadFromFile(path);
    back.First();
    QCOMPARE(back.FieldByName(QStringLiteral("主催名")).AsString(), sixty.left(25));
    QCOMPARE(sjisByteLength(back.FieldByName(QStringLiteral("主催名")).AsString()), 50);
}

void TstTableFile::generationTravelsWithTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("担当者マスタ.CDS"));
    ClientTable t(QStringLiteral("cdsMainTanto"), layouts::tanto().fields);
    t.CreateDataSet();
    test::fillTable(t, {{QStringLiteral("0001")}});
    const TableGeneration generation{QUuid::createUuid(), 42};
    t.SaveToFile(path, generation);
    ClientTable loaded(QStringLiteral("cdsMainTanto"), layouts::tanto().fields);
    loaded.LoadFromFile(path);
    QCOMPARE(loaded.LoadedGeneration(), generation);
    QCOMPARE(test::columnValues(loaded, layouts::tanto().fields.first().name),
             QStringList{QStringLiteral("0001")});
}

void TstTableFile::versionOneFileLoadsWithoutGeneration()
{
    ClientTable t(QStringLiteral("cdsMainTanto"), layouts::tanto().fields);
    t.CreateDataSet();
    test::fillTable(t, {{QStringLiteral("0001")}, {QStringLiteral("0002")}});
    const ColumnStore& store = t.Store();
    // A version 1 file: the same bytes without the generation, with its own checksum.
    QByteArray v1 = encodeTable(store, t.Order(), QString());
    v1.remove(12, 24);
    v1[8] = 1;
    v1.chop(4);
    const uint32_t crc = uint32_t(crc32_z(0L, reinterpret_cast<const Bytef*>(v1.constData()),
                                          size_t(v1.size())));
    v1.append(reinterpret_cast<const char*>(&crc), 4);
    const ColumnStore decoded = decodeTable(v1, QStringLiteral("v1"));
    QCOMPARE(decoded.rowCount(), 2u);
    QCOMPARE(decoded.generation(), TableGeneration());
    QCOMPARE(decoded.column(0).text(1), QStringLiteral("0002"));
}

QTEST_APPLESS_MAIN(TstTableFile)
#include "tst_table_file.moc"
