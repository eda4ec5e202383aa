/*
 * Tests that table files written by SaveToFile and encodeTable load back through LoadFromFile and
 * decodeTable with the same fields, rows, values, nulls, stored order and generation, and that bad
 * input is refused with a TableError of kind File. Tables are built with fillStatements or by
 * hand, saved into a shared temporary folder, and compared row by row through dumpRows.
 * CraftedFile assembles files byte by byte and adds a matching checksum, so each check the decoder
 * makes after the checksum can be hit on its own. The save tests inject failures through a file
 * size limit and a RecordingStorage override. They then check the old file, its .bak copy and that
 * no .tmp entries are left over.
 */
#include "data/client_table.h"
#include "data/schema.h"
#include "data/table_file.h"
#include "data/table_layouts.h"
#include "platform/sjis.h"
#include "recording_storage.h"
#include "test_support.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <zlib.h>

#include <csignal>
#include <numeric>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <zlib.h>

using namespace krb;

using krb::test::readFile;
using krb::test::writeFile;

namespace {

// Temporary files a save left in folder.
QStringList temporaries(const QString& folder)
{
    // Matches only the .tmp pattern and takes both files and folders, so a temporary of either
    // kind counts; the . and .. entries are left out.
    return QDir(folder).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Dirs
                                                              | QDir::NoDotAndDotDot);
}

// A statement table with a few rows that use every field type, nulls and Japanese text.
void fillStatements(ClientTable& t)
{
    // The fields are declared before CreateDataSet, and the index is set only after all three rows
    // are posted.
    t.SetDeclaredFields(layouts::keisan().fields);
    t.CreateDataSet();
    const QStringList shusai = {QStringLiteral("東京美術倶楽部"), QStringLiteral("大阪交換会"),
                                QStringLiteral("東京美術倶楽部")};
    // Row i gets the date 2026/12/0(3-i), so the dates run 03, 02, 01 against insertion order, and
    // row 1 leaves Suryo null; two rows share the organizer 東京美術倶楽部, so the index meets a repeated
    // leading key.
    for (int i = 0; i < 3; ++i) {
        t.Append();
        t.FieldByName(schema::keisan::ShusaiNM).SetAsString(shusai[i]);
        t.FieldByName(schema::keisan::DempyoBi)
            .SetAsString(QStringLiteral("2026/12/0%1").arg(3 - i));
        t.FieldByName(schema::keisan::DempyoNo).SetAsString(QStringLiteral("00000%1").arg(i + 1));
        t.FieldByName(schema::keisan::KaiinRyakusyo).SetAsString(QStringLiteral("山田"));
        t.FieldByName(schema::keisan::MeisaiKubun).SetAsString(QStringLiteral("K"));
        t.FieldByName(schema::keisan::MeisaiGyoban).SetAsString(QStringLiteral("10%1").arg(i + 1));
        t.FieldByName(schema::keisan::Kingaku).SetAsString(QStringLiteral("10734"));
        t.FieldByName(schema::keisan::ZeiGaku).SetAsString(QStringLiteral("536.7"));
        t.FieldByName(schema::keisan::Suryo).SetAsString(i == 1 ? QString() : QStringLiteral("-2"));
        t.FieldByName(schema::audit::KoshinNichiji)
            .SetAsString(QStringLiteral("2026/12/12 10:11:12"));
        t.FieldByName(schema::work::GyoNo).SetAsInteger(i + 1);
        t.Post();
    }
    // Because the index is set last, the rows sit in index order when a caller saves the table.
    t.SetIndexFieldNames(layouts::keisan().indexNames);
}

// Walks the table from First to Eof, moving its cursor, and renders each row as its field values
// joined by '|'; null fields print as <null>, so they stay distinct from empty text.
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

// A table file built byte by byte: a header of fields, then column blocks as given, then
// the checksum over it all, so the reader's checks past the checksum can be reached.
class CraftedFile
{
public:
    // Writes the header: an 8-byte magic and a 4-byte version. From version 2 on, a 24-byte
    // generation follows (16 zero bytes of id and a zero sequence). Then come the field count,
    // each field as a length-prefixed UTF-8 name, a type byte and a 32-bit size, then the order
    // text and a 64-bit row count. For version 2 the bytes before the field count total 8 + 4 + 24
    // = 36.
    CraftedFile(uint32_t version, const QList<FieldDef>& fields, const QString& order,
                uint64_t rows)
    {
        m_bytes.append("KRBTABLE", 8);
        put(version);
        if (version >= 2) {  // the generation: no journal, sequence 0
            m_bytes.append(16, '\0');
            put(uint64_t(0));
        }
        put(uint32_t(fields.size()));
        for (const FieldDef& f : fields) {
            text(f.name);
            put(uint8_t(f.type));
            put(int32_t(f.size));
        }
        text(order);
        put(rows);
    }
    // Appends the raw bytes of v in host byte order and returns the builder, so calls chain; the
    // width comes from T, so callers cast every value to the exact width the format takes.
    template <typename T> CraftedFile& put(T v)
    {
        m_bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
        return *this;
    }
    // A text column with no null: the dictionary, then ids packed one byte each.
    CraftedFile& textColumn(const QStringList& dictionary, const QList<uint8_t>& ids)
    {
        // Null flag 0, a dictionary count one above the given texts, then a zero length: entry 0
        // is an empty text, so the given texts take ids from 1, and callers pass ids starting at
        // 1.
        put(uint8_t(0)).put(uint32_t(dictionary.size() + 1)).put(uint32_t(0));
        for (const QString& t : dictionary) put(uint32_t(t.size()));
        for (const QString& t : dictionary)
            m_bytes.append(reinterpret_cast<const char*>(t.utf16()), t.size() * 2);
        // Base 0 and width 1, so each following byte is an id as given.
        put(int64_t(0)).put(uint8_t(1));
        for (uint8_t id : ids) put(id);
        return *this;
    }
    // count bytes of the same value (packed values of a large column).
    CraftedFile& fill(qsizetype count, char value)
    {
        m_bytes.append(count, value);
        return *this;
    }
    // Computes CRC-32 over everything built so far and appends it as four host-order bytes, so a
    // crafted file passes the checksum; the builder is left as it was, so bytes() can be called
    // again.
    QByteArray bytes() const
    {
        QByteArray out = m_bytes;
        const uint32_t crc = uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(out.constData()),
                                            uInt(out.size())));
        out.append(reinterpret_cast<const char*>(&crc), 4);
        return out;
    }

private:
    // Length-prefixed UTF-8: a 32-bit byte count, then the bytes.
    void text(const QString& s)
    {
        const QByteArray u = s.toUtf8();
        put(uint32_t(u.size()));
        m_bytes.append(u);
    }
    QByteArray m_bytes;
};

// Builds a field definition; size defaults to 0 for the integer, currency and float fields used
// here.
FieldDef field(const char* name, FieldType type, int size = 0)
{
    FieldDef f;
    f.name = QString::fromUtf8(name);
    f.type = type;
    f.size = size;
    return f;
}

}  // namespace

// Each private slot is one test. QtTest runs the slots in declaration order and feeds each
// name_data slot's rows to the test of the same name.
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
    void saveLeavesAnotherWritersTemporaryAlone();
    void saveMakesTheNewFileDurableBeforeItReplacesTheOld();
    void craftedFilesAreRefused_data();
    void craftedFilesAreRefused();
    void largestValuesRoundTrip();
    void storedOrderIsTrustedOnlyWhenTheRowsKeepIt();
    void orderOfALargeFileIsCheckedThroughout_data();
    void orderOfALargeFileIsCheckedThroughout();
    void largeNullColumnsTakeValuesAfterLoad();
    void whollyNullRowsRoundTrip();
    void failingSaveLeavesTheOldFileIntact_data();
    void failingSaveLeavesTheOldFileIntact();
    void statementIndexOrdersBySixFields();
    void orderOfALoadedFileHoldsOnlyUntilRowsChange();
    void longOrganizerNameKeepsFiftyBytes();

private:
    // Shared folder, removed with the test object; tests that need a folder holding only their own
    // files make a QTemporaryDir of their own.
    QTemporaryDir m_dir;
};

void TstTableFile::initTestCase()
{
    // Every test that saves into m_dir depends on this folder having been created.
    QVERIFY(m_dir.isValid());
}

void TstTableFile::writtenFileLoadsAgainIntoTheSameFields()
{
    ClientTable t;
    fillStatements(t);
    const QString path = m_dir.filePath(QStringLiteral("計算書データ.CDS"));
    // The save must leave no temporary behind in the folder.
    t.SaveToFile(path);
    QVERIFY(temporaries(m_dir.path()).isEmpty());

    // Declared with the statement layout, so the file's fields must match it.
    ClientTable back(QStringLiteral("back"), layouts::keisan().fields);
    back.LoadFromFile(path);
    back.SetIndexFieldNames(layouts::keisan().indexNames);
    QCOMPARE(back.ActiveFields().size(), layouts::keisan().fields.size());
    QCOMPARE(dumpRows(back), dumpRows(t));
    back.First();
    // The text 536.7 is held as raw 5367000, a scale of 10,000 per unit.
    QCOMPARE(back.FieldByName(schema::keisan::ZeiGaku).AsCurrency(), Currency::fromRaw(5367000));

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
    // Controls stay disabled for the bulk insert and are enabled again before the save.
    t.DisableControls();
    // Organizers cycle through seven names, DempyoNo is i padded to six digits, and Kingaku runs
    // up from -1000 in steps of 37. ZeiGaku is null on every row where i % 3 is 0, so the file
    // carries repeats, negatives and nulls.
    for (int i = 0; i < 6000; ++i) {
        t.Append();
        t.FieldByName(schema::keisan::ShusaiNM).SetAsString(QStringLiteral("主催%1").arg(i % 7));
        t.FieldByName(schema::keisan::DempyoNo)
            .SetAsString(QString::number(i).rightJustified(6, u'0'));
        t.FieldByName(schema::keisan::Kingaku).SetAsString(QString::number(i * 37 - 1000));
        if (i % 3) t.FieldByName(schema::keisan::ZeiGaku).SetAsString(QStringLiteral("0.5"));
        t.FieldByName(schema::work::GyoNo).SetAsInteger(i);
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
    // Every layout in tableFiles is saved with no rows and must load back with zero rows and its
    // own fields, with its index set.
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
    // A damage spec is a kind, optionally followed by an offset. A number counts from the start, a
    // negative number counts back from the end, and half means the middle of the saved file.
    QTest::addColumn<QString>("damage");
    QTest::newRow("other layout") << "layout";
    // 40 bytes keeps the header exactly up to the field count: 8 magic + 4 version + 24 generation
    // + 4 count, in the layout CraftedFile writes.
    QTest::newRow("truncated after header") << "cut:40";
    QTest::newRow("truncated in the data") << "cut:half";
    QTest::newRow("last byte missing") << "cut:-1";
    QTest::newRow("empty file") << "cut:0";
    // Offset 12 is the first byte after the magic and the version, inside the generation.
    QTest::newRow("byte flipped in header") << "flip:12";
    QTest::newRow("byte flipped in data") << "flip:half";
    QTest::newRow("byte flipped in checksum") << "flip:-1";
    QTest::newRow("not a table file") << "text";
    QTest::newRow("missing") << "missing";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a pipe") << "fifo";
}

void TstTableFile::damagedFilesAreRefusedAndLeftAlone()
{
    QFETCH(QString, damage);
    ClientTable good;
    fillStatements(good);
    // The data tag gives each row its own file.
    const QString path = m_dir.filePath(QStringLiteral("damaged-%1.CDS").arg(QTest::currentDataTag()));
    good.SaveToFile(path);
    QByteArray bytes = readFile(path);
    // Resolves the offset after the colon: for a 1000-byte file, cut:-1 gives 999, half gives 500
    // and cut:0 gives 0, which leaves an empty file.
    const auto at = [&](const QString& spec) {
        const QString n = spec.section(u':', 1);
        if (n == QStringLiteral("half")) return bytes.size() / 2;
        const int v = n.toInt();
        return v < 0 ? bytes.size() + v : qsizetype(v);
    };
    if (damage == QStringLiteral("layout")) {
        // A valid file of the product layout, refused because its fields differ from the statement
        // layout of the table that loads it.
        ClientTable products(QStringLiteral("p"), layouts::syohin().fields);
        products.CreateDataSet();
        products.SaveToFile(path);
    } else if (damage.startsWith(QStringLiteral("cut"))) {
        QVERIFY(writeFile(path, bytes.left(at(damage))));
    } else if (damage.startsWith(QStringLiteral("flip"))) {
        // XOR with 0x10 flips a single bit, which the checksum has to catch.
        bytes[at(damage)] = char(bytes[at(damage)] ^ 0x10);
        QVERIFY(writeFile(path, bytes));
    } else if (damage == QStringLiteral("text")) {
        QVERIFY(writeFile(path, QByteArray("主催名,伝票日付\n東京,2026/12/01\n")));
    } else if (damage == QStringLiteral("missing")) {
        QFile::remove(path);
    } else if (damage == QStringLiteral("fifo")) {
        QFile::remove(path);
        // A named pipe stands in place of the file; its content is never read, because opening a
        // FIFO for reading blocks until a writer opens it.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        QFile::remove(path);
        QVERIFY(QDir().mkdir(path));
    }
    const QByteArray before = damage == QStringLiteral("fifo") ? QByteArray() : readFile(path);

    ClientTable t(QStringLiteral("cdsMainKeisan"), layouts::keisan().fields);
    fillStatements(t);  // the table keeps its rows when a load fails
    // Any exception other than TableError escapes and fails the test; a TableError must be of kind
    // File and must name the path.
    try {
        t.LoadFromFile(path);
        QFAIL("a damaged file was loaded");
    } catch (const TableError& e) {
        QCOMPARE(e.kind(), TableError::Kind::File);
        QVERIFY(e.message().contains(path));
    }
    // The three rows from fillStatements survive the failed load, and the file on disk stays byte
    // for byte unchanged.
    QCOMPARE(t.RecordCount(), 3);
    if (damage != QStringLiteral("fifo")) QCOMPARE(readFile(path), before);
}

void TstTableFile::saveKeepsThePreviousGenerationAsBak()
{
    const QString path = m_dir.filePath(QStringLiteral("gen.CDS"));
    ClientTable t;
    fillStatements(t);
    t.SaveToFile(path);
    const QByteArray first = readFile(path);
    // The first save has nothing to back up, so no .bak exists yet.
    QVERIFY(!QFileInfo::exists(path + QStringLiteral(".bak")));
    // Adds one row, four in all, as the counts below show.
    test::fillTable(t, {{}});
    t.SaveToFile(path);
    // The second save left the first file's exact bytes in .bak, and each file loads with its own
    // row count.
    QCOMPARE(readFile(path + QStringLiteral(".bak")), first);
    ClientTable back(QStringLiteral("b"), layouts::keisan().fields);
    back.LoadFromFile(path);
    QCOMPARE(back.RecordCount(), 4);
    back.LoadFromFile(path + QStringLiteral(".bak"));
    QCOMPARE(back.RecordCount(), 3);
}

void TstTableFile::saveLeavesAnotherWritersTemporaryAlone()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("計算書データ.CDS"));
    const QString other = path + QStringLiteral(".tmp");
    // Another writer's file at path + .tmp; the save must neither overwrite nor remove it.
    QVERIFY(writeFile(other, "another writer's half-written file"));
    ClientTable t;
    fillStatements(t);
    t.SaveToFile(path);
    QCOMPARE(readFile(other), QByteArray("another writer's half-written file"));
    // That file is still the only .tmp entry afterwards, so the save used a temporary of another
    // name and cleaned it up.
    QCOMPARE(temporaries(dir.path()), QStringList{QStringLiteral("計算書データ.CDS.tmp")});
    ClientTable back(QStringLiteral("b"), layouts::keisan().fields);
    back.LoadFromFile(path);
    QCOMPARE(back.RecordCount(), 3);
}

void TstTableFile::craftedFilesAreRefused_data()
{
    QTest::addColumn<QByteArray>("file");
    // One field each (text of size 4, an integer, a currency), so each row below damages a single
    // column block.
    const QList<FieldDef> text{field("C", FieldType::Text, 4)};
    const QList<FieldDef> integer{field("I", FieldType::Integer)};
    const QList<FieldDef> money{field("M", FieldType::Currency)};
    // A dictionary count near 2^32 with no entries after it; it must be refused.
    QTest::newRow("dictionary count 0xFFFFFFF0")
        << CraftedFile(2, text, "", 1).put(uint8_t(0)).put(uint32_t(0xFFFFFFF0)).bytes();
    // Two texts for a single row, more dictionary than the rows can use.
    QTest::newRow("dictionary larger than the rows need")
        << CraftedFile(2, text, "", 1).textColumn({"a", "b"}, {1}).bytes();
    // 2^30 rows with only one byte of column data after the header.
    QTest::newRow("more rows than bytes")
        << CraftedFile(2, integer, "", 1u << 30).put(uint8_t(2)).bytes();
    // 2^33 rows, a count that does not fit in 32 bits.
    QTest::newRow("row count past 32 bits")
        << CraftedFile(2, integer, "", uint64_t(1) << 33).put(uint8_t(2)).bytes();
    // Base INT64_MAX, width 1 and offsets 0 and 1, so the second row's value would be INT64_MAX +
    // 1.
    QTest::newRow("base INT64_MAX plus one")
        << CraftedFile(2, money, "", 2)
               .put(uint8_t(0)).put(INT64_MAX).put(uint8_t(1)).put(uint8_t(0)).put(uint8_t(1))
               .bytes();
    // Width 8 holding 2^32, outside the range of a 32-bit Integer field.
    QTest::newRow("64-bit value in a 32-bit field")
        << CraftedFile(2, integer, "", 1)
               .put(uint8_t(0)).put(int64_t(0)).put(uint8_t(8)).put(uint64_t(1) << 32).bytes();
    // A dictionary with only the empty entry 0, then an 8-byte id of 2^32.
    QTest::newRow("text id past 32 bits")
        << CraftedFile(2, text, "", 1)
               .put(uint8_t(0)).put(uint32_t(1)).put(uint32_t(0))
               .put(int64_t(0)).put(uint8_t(8)).put(uint64_t(1) << 32).bytes();
    // Field size 4 against three kanji, which take six bytes in Shift JIS.
    QTest::newRow("text longer than its field")
        << CraftedFile(2, text, "", 1).textColumn({"山田太"}, {1}).bytes();
    // Null flag 1 and a 64-bit word of 2; its set bit 1 marks row index 1 as null in a table of
    // one row.
    QTest::newRow("null bit past the last row")
        << CraftedFile(2, integer, "", 1)
               .put(uint8_t(1)).put(uint64_t(2)).put(int64_t(0)).put(uint8_t(1)).put(uint8_t(0))
               .bytes();
    // Width 3 must be refused.
    QTest::newRow("unknown width")
        << CraftedFile(2, integer, "", 1)
               .put(uint8_t(0)).put(int64_t(0)).put(uint8_t(3)).put(uint8_t(0)).bytes();
    // Large enough for the second column to be decoded on its own thread.
    const QList<FieldDef> twoIntegers{field("I", FieldType::Integer),
                                      field("J", FieldType::Integer)};
    // The first column is valid: 5000 one-byte values. The second claims width 3 and supplies 5000
    // × 3 = 15000 bytes, so only the width is wrong, and the error must still reach the caller
    // from the other thread.
    QTest::newRow("bad width in a column decoded beside another")
        << CraftedFile(2, twoIntegers, "", 5000)
               .put(uint8_t(0))
               .put(int64_t(0))
               .put(uint8_t(1))
               .fill(5000, 0)
               .put(uint8_t(0))
               .put(int64_t(0))
               .put(uint8_t(3))
               .fill(15000, 0)
               .bytes();
    // Width 2 for 5000 rows needs 10000 bytes, but 9999 are given.
    QTest::newRow("column block shorter than its rows") << CraftedFile(2, twoIntegers, "", 5000)
                                                               .put(uint8_t(0))
                                                               .put(int64_t(0))
                                                               .put(uint8_t(1))
                                                               .fill(5000, 0)
                                                               .put(uint8_t(0))
                                                               .put(int64_t(0))
                                                               .put(uint8_t(2))
                                                               .fill(9999, 0)
                                                               .bytes();
    // A text field whose declared size is -1, with no rows.
    QTest::newRow("negative field size")
        << CraftedFile(2, {field("C", FieldType::Text, -1)}, "", 0).put(uint8_t(0))
               .put(uint32_t(1)).put(uint32_t(0)).put(int64_t(0)).put(uint8_t(1)).bytes();
}

// Calls decodeTable directly on the bytes. Only a TableError of kind File counts as a refusal, and
// any other exception escapes to QtTest as a failure.
void TstTableFile::craftedFilesAreRefused()
{
    QFETCH(QByteArray, file);
    bool refused = false;
    try {
        decodeTable(file, QStringLiteral("crafted"));
    } catch (const TableError& e) {
        refused = e.kind() == TableError::Kind::File;
    }
    QVERIFY(refused);
}

void TstTableFile::largestValuesRoundTrip()
{
    const QList<FieldDef> fields{field("M", FieldType::Currency), field("I", FieldType::Integer)};
    ClientTable t(QStringLiteral("t"), fields);
    t.CreateDataSet();
    // One row at each extreme, INT64_MAX with INT32_MAX and INT64_MIN with INT32_MIN, so each
    // column spans its full width.
    for (const auto& [m, i] : {std::pair{INT64_MAX, INT32_MAX}, std::pair{INT64_MIN, INT32_MIN}}) {
        t.Append();
        t.Fields(0).SetAsCurrency(Currency::fromRaw(m));
        t.Fields(1).SetAsInteger(i);
        t.Post();
    }
    // encodeTable writes the rows in the order this list gives; an empty order string records no
    // ordering.
    std::vector<uint32_t> rows{0, 1};
    ColumnStore back = decodeTable(encodeTable(t.Store(), rows, {}), QStringLiteral("t"));
    QCOMPARE(back.column(0).longs()[0], INT64_MAX);
    QCOMPARE(back.column(0).longs()[1], INT64_MIN);
    QCOMPARE(back.column(1).ints()[0], INT32_MAX);
    QCOMPARE(back.column(1).ints()[1], INT32_MIN);
    // Only one of the two: a base of INT64_MAX with a zero offset.
    rows = {0};
    back = decodeTable(encodeTable(t.Store(), rows, {}), QStringLiteral("t"));
    QCOMPARE(back.column(0).longs()[0], INT64_MAX);
}

void TstTableFile::storedOrderIsTrustedOnlyWhenTheRowsKeepIt()
{
    const QList<FieldDef> fields{field("C", FieldType::Text, 8)};
    const QString path = m_dir.filePath(QStringLiteral("order.CDS"));
    // Claims order by C, rows listed b, a, c.
    QVERIFY(writeFile(path, CraftedFile(2, fields, "C", 3).textColumn({"b", "a", "c"}, {1, 2, 3}).bytes()));
    ClientTable t(QStringLiteral("t"), fields);
    t.LoadFromFile(path);
    // The stored claim is dropped because the rows break it, and an explicit index then sorts them
    // a, b, c.
    QVERIFY(t.Store().orderedBy().isEmpty());
    t.SetIndexFieldNames(QStringLiteral("C"));
    QCOMPARE(dumpRows(t), (QStringList{"a", "b", "c"}));

    // The same claim, now with rows a, b, c that keep it, so the loaded store reports order by C.
    QVERIFY(writeFile(path, CraftedFile(2, fields, "C", 3).textColumn({"a", "b", "c"}, {1, 2, 3}).bytes()));
    t.LoadFromFile(path);
    QCOMPARE(t.Store().orderedBy(), QStringList{"C"});

    // Version 1 recorded the order of UTF-16 codes: read, the order not taken.
    QVERIFY(writeFile(
        path, CraftedFile(1, fields, "C", 3).textColumn({"佐藤", "吉田", "高橋"}, {1, 2, 3}).bytes()));
    // These rows follow UTF-16 code order, yet sorting by C gives 吉田, 高橋, 佐藤, so the table's
    // comparison differs from code order.
    t.LoadFromFile(path);
    QVERIFY(t.Store().orderedBy().isEmpty());
    t.SetIndexFieldNames(QStringLiteral("C"));
    QCOMPARE(dumpRows(t), (QStringList{"吉田", "高橋", "佐藤"}));
    // Saved again, the file records the new order and vouches for it.
    t.SaveToFile(path);
    t.LoadFromFile(path);
    QCOMPARE(t.Store().orderedBy(), QStringList{"C"});
    QCOMPARE(dumpRows(t), (QStringList{"吉田", "高橋", "佐藤"}));
}

void TstTableFile::orderOfALargeFileIsCheckedThroughout_data()
{
    QTest::addColumn<int>("swapAt");  // rows swapAt - 1 and swapAt trade places; -1: none
    // The swaps sit at row 5 near the start, at n / 2 = 35000 where the second half begins, and at
    // the last row, 69999.
    constexpr int n = 70000;
    QTest::newRow("in order") << -1;
    QTest::newRow("near the start") << 5;
    QTest::newRow("first row of the second half") << n / 2;
    QTest::newRow("last row") << n - 1;
}

void TstTableFile::orderOfALargeFileIsCheckedThroughout()
{
    // Large enough for the order to be checked in two halves side by side.
    QFETCH(int, swapAt);
    constexpr uint32_t n = 70000;
    ColumnStore store({field("D", FieldType::Text, 10), field("G", FieldType::Integer)});
    store.resizeRows(n);
    for (uint32_t r = 0; r < n; ++r) {
        // For swapAt = 5, row 4 gets key 5 and row 5 gets key 4, and every other row keeps its own
        // number; a swapAt of -1 matches no row.
        const uint32_t key = swapAt > 0 && r == uint32_t(swapAt) ? r - 1
                             : swapAt > 0 && r == uint32_t(swapAt) - 1 ? r + 1
                                                                        : r;
        // Keys padded to six digits make text order equal numeric order for all 70000 rows; G is 7
        // in every row, so only D decides the order.
        store.column(0).set(r, CellValue::ofText(QString::number(key).rightJustified(6, u'0')));
        store.column(1).set(r, CellValue::ofInt(7));
    }
    std::vector<uint32_t> rows(n);
    std::iota(rows.begin(), rows.end(), 0u);
    const ColumnStore back =
        decodeTable(encodeTable(store, rows, QStringLiteral("D;G")), QStringLiteral("t"));
    QCOMPARE(back.rowCount(), n);
    // The stored order D;G survives only when every row keeps it, and one swapped pair anywhere
    // clears it.
    QCOMPARE(back.orderedBy().isEmpty(), swapAt >= 0);
}

void TstTableFile::largeNullColumnsTakeValuesAfterLoad()
{
    // Enough rows for every value array to be mapped memory, where a column with no value in
    // any row is loaded as untouched zero pages.
    constexpr uint32_t n = 300000;
    // Only N gets values; M, T and F stay null in every row.
    ColumnStore store({field("N", FieldType::Integer), field("M", FieldType::Currency),
                       field("T", FieldType::Text, 8), field("F", FieldType::Float)});
    store.resizeRows(n);
    for (uint32_t r = 0; r < n; ++r) store.column(0).set(r, CellValue::ofInt(r));
    std::vector<uint32_t> rows(n);
    std::iota(rows.begin(), rows.end(), 0u);
    ColumnStore back = decodeTable(encodeTable(store, rows, {}), QStringLiteral("t"));
    // Rows at the start, at 4096, in the middle and at the end: each null cell reads as zero, with
    // text as id 0.
    for (uint32_t r : {0u, 4096u, n / 2, n - 1}) {
        for (int c = 1; c < 4; ++c) QVERIFY(back.column(c).isNull(r));
        QCOMPARE(back.column(1).longs()[r], int64_t(0));
        QCOMPARE(back.column(2).ids()[r], 0u);
        QCOMPARE(back.column(3).doubles()[r], 0.0);
    }
    // Writes into columns that were wholly null must take effect, as must a row appended after the
    // load.
    back.column(1).set(n - 1, CellValue::ofInt(42));
    back.column(2).set(7, CellValue::ofText(QStringLiteral("山田")));
    // appendRow returns the new row's index, here n; all its cells start null and read as zero.
    const uint32_t added = back.appendRow();
    for (int c = 0; c < 4; ++c) QVERIFY(back.column(c).isNull(added));
    QCOMPARE(back.column(1).longs()[added], int64_t(0));
    back.column(0).set(added, CellValue::ofInt(-1));
    back.column(3).set(added, CellValue::ofFloat(0.25));
    rows.push_back(added);

    // A second round trip with row n last: each written value comes back, and the cells beside
    // them stay null.
    const ColumnStore again = decodeTable(encodeTable(back, rows, {}), QStringLiteral("t"));
    QCOMPARE(again.rowCount(), n + 1);
    QCOMPARE(again.column(0).get(n / 2).i, int64_t(n / 2));
    QCOMPARE(again.column(0).get(n).i, int64_t(-1));
    QCOMPARE(again.column(1).get(n - 1).i, int64_t(42));
    QVERIFY(again.column(1).isNull(n - 2));
    QVERIFY(again.column(1).isNull(n));
    QCOMPARE(again.column(2).get(7).s, QStringLiteral("山田"));
    QVERIFY(again.column(2).isNull(8));
    QCOMPARE(again.column(3).get(n).f, 0.25);
    QVERIFY(again.column(3).isNull(0));
}

void TstTableFile::whollyNullRowsRoundTrip()
{
    ClientTable t(QStringLiteral("t"), layouts::kaiin().fields);
    t.CreateDataSet();
    // 300 rows posted with no field set, so every cell is null.
    for (int i = 0; i < 300; ++i) {
        t.Append();
        t.Post();
    }
    const QString path = m_dir.filePath(QStringLiteral("nulls.CDS"));
    t.SaveToFile(path);
    ClientTable back(QStringLiteral("b"), layouts::kaiin().fields);
    back.LoadFromFile(path);
    QCOMPARE(back.RecordCount(), 300);
    QVERIFY(back.Fields(0).IsNull());
}

void TstTableFile::failingSaveLeavesTheOldFileIntact_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("temporary file cannot be created") << "tmp-too-long";
    QTest::newRow("disk full while writing") << "disk-full";
    QTest::newRow("folder missing") << "no-folder";
    QTest::newRow("device fails at the sync") << "sync-eio";
}

void TstTableFile::failingSaveLeavesTheOldFileIntact()
{
    QFETCH(QString, failure);
    QString path = m_dir.filePath(QStringLiteral("fail-%1.CDS").arg(failure));
    ClientTable t;
    fillStatements(t);
    // A name the file system just takes, too long once the temporary suffix is added.
    if (failure == QStringLiteral("tmp-too-long")) {
        // The table is saved under a short name and renamed, so the long path holds a valid table
        // without a save having to build a temporary beside it.
        path = m_dir.filePath(QString(240, u'x'));
        const QString shortPath = m_dir.filePath(QStringLiteral("short.CDS"));
        t.SaveToFile(shortPath);
        QVERIFY(QFile::rename(shortPath, path));
        QFile::remove(shortPath + QStringLiteral(".bak"));
    } else if (failure == QStringLiteral("no-folder")) {
        // The folder nope does not exist, so before is empty and the final load is skipped.
        path = m_dir.filePath(QStringLiteral("nope/x.CDS"));
    } else {
        t.SaveToFile(path);
    }
    const QByteArray before = readFile(path);
    // The table gains a row, so any save that went through would change the file.
    test::fillTable(t, {{QStringLiteral("0")}});

    rlimit saved{};
    if (failure == QStringLiteral("disk-full")) {
        // A file size limit makes write() fail the way a full disk does, even as root.
        std::signal(SIGXFSZ, SIG_IGN);
        // The previous limit is kept so it can be restored right after the save.
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        // Caps the size of files this process writes at 200 bytes.
        small.rlim_cur = 200;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    test::RecordingStorage storage;
    std::optional<StorageOverride> injected;
    if (failure == QStringLiteral("sync-eio")) {
        // Routes the save's storage calls through storage until injected is reset.
        injected.emplace(storage);
        // The syncAll call on the temporary fails with an I/O error.
        storage.failAt(QStringLiteral("syncAll"), QStringLiteral(".tmp"), 1, std::errc::io_error);
    }
    bool failed = false;
    QString message;
    try {
        t.SaveToFile(path);
    } catch (const TableError& e) {
        failed = e.kind() == TableError::Kind::File;
        message = e.message();
    }
    // The limit and the override are undone before any check, so a failed check cannot leave them
    // in force for later tests.
    if (failure == QStringLiteral("disk-full")) setrlimit(RLIMIT_FSIZE, &saved);
    injected.reset();
    QVERIFY(failed);
    if (failure == QStringLiteral("sync-eio"))
        QVERIFY2(message.contains(QStringLiteral("入出力エラー")), qPrintable(message));
    // Whatever failed, the target keeps its old bytes and no .tmp is left in the folder.
    QCOMPARE(readFile(path), before);
    QVERIFY(temporaries(m_dir.path()).isEmpty());
    if (!before.isEmpty()) {
        ClientTable back(QStringLiteral("b"), layouts::keisan().fields);
        back.LoadFromFile(path);
        QCOMPARE(back.RecordCount(), 3);
    }
}

void TstTableFile::saveMakesTheNewFileDurableBeforeItReplacesTheOld()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("計算書データ.CDS"));
    ClientTable t;
    fillStatements(t);
    t.SaveToFile(path);
    test::fillTable(t, {{}});
    test::RecordingStorage storage;
    {
        StorageOverride use(storage);
        t.SaveToFile(path);
    }
    // The file is written in one or more pieces.
    QStringList calls;
    // Calls come back with the temporary's name reduced to the plain .tmp form; equal neighbours
    // are merged, so several write calls count as one.
    for (const QString& call : test::withPlainTemporaryNames(storage.take()))
        if (calls.isEmpty() || call != calls.last()) calls << call;
    const QString folder = QFileInfo(dir.path()).fileName();
    // The new file is synced and closed before the old one is linked or copied to .bak and
    // replaced, and the folder is synced last so the replacement reaches the disk.
    QCOMPARE(calls, (QStringList{
                        QStringLiteral("createNew 計算書データ.CDS.tmp"),
                        QStringLiteral("write 計算書データ.CDS.tmp"),
                        QStringLiteral("syncAll 計算書データ.CDS.tmp"),
                        QStringLiteral("close 計算書データ.CDS.tmp"),
                        QStringLiteral("remove 計算書データ.CDS.bak"),
                        QStringLiteral("linkOrCopy 計算書データ.CDS 計算書データ.CDS.bak"),
                        QStringLiteral("replace 計算書データ.CDS.tmp 計算書データ.CDS"),
                        QStringLiteral("syncFolder ") + folder,
                    }));
    ClientTable back(QStringLiteral("b"), layouts::keisan().fields);
    back.LoadFromFile(path);
    QCOMPARE(back.RecordCount(), 4);
}

void TstTableFile::statementIndexOrdersBySixFields()
{
    const TableLayout l = layouts::keisan();
    // The statement index string ends with ';', and the sort must still use all six fields.
    QVERIFY(l.indexNames.endsWith(u';'));
    ClientTable t(l.tableName, l.fields);
    t.CreateDataSet();
    // organizer, date, member, number, kind, line
    const QList<QStringList> rows = {
        {"B", "2026/01/01", "a", "000001", "K", "101"}, {"A", "2026/01/02", "a", "000001", "K", "101"},
        {"A", "2026/01/01", "b", "000001", "K", "101"}, {"A", "2026/01/01", "a", "000002", "K", "101"},
        {"A", "2026/01/01", "a", "000001", "K", "102"}, {"A", "2026/01/01", "a", "000001", "J", "103"},
    };
    const QStringList names = {schema::keisan::ShusaiNM,      schema::keisan::DempyoBi,
                               schema::keisan::KaiinRyakusyo, schema::keisan::DempyoNo,
                               schema::keisan::MeisaiKubun,   schema::keisan::MeisaiGyoban};
    // Each row differs from A, 2026/01/01, a, 000001, K, 101 in one field, except the last, which
    // changes both kind (J) and line (103).
    for (const QStringList& r : rows) {
        t.Append();
        for (int i = 0; i < names.size(); ++i) t.FieldByName(names[i]).SetAsString(r[i]);
        t.Post();
    }
    t.SetIndexFieldNames(l.indexNames);
    QStringList keys;
    for (t.First(); !t.Eof(); t.Next()) {
        QString k;
        // The key text is the six values joined by spaces.
        for (const QString& n : names) k += t.FieldByName(n).AsString() + u' ';
        keys << k.trimmed();
    }
    // J 103 sorts ahead of K 102, so kind is compared before line, and each earlier field outranks
    // every later one.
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
    // The file was saved in index order; indexed here by organizer alone, the rows come out in the
    // saved order.
    plain.SetIndexFieldNames(schema::keisan::ShusaiNM);
    QCOMPARE(dumpRows(plain), saved);

    // A row added before the index is set must still find its place.
    ClientTable changed(QStringLiteral("c"), layouts::keisan().fields);
    changed.LoadFromFile(path);
    // Appending changes the rows, so the order read from the file no longer holds; setting the
    // index must put the new row あ first among the four.
    changed.Append();
    changed.FieldByName(schema::keisan::ShusaiNM).SetAsString(QStringLiteral("あ"));
    changed.Post();
    changed.SetIndexFieldNames(layouts::keisan().indexNames);
    changed.First();
    QCOMPARE(changed.FieldByName(schema::keisan::ShusaiNM).AsString(), QStringLiteral("あ"));
    QCOMPARE(changed.RecordCount(), 4);
}

void TstTableFile::longOrganizerNameKeepsFiftyBytes()
{
    ClientTable t(QStringLiteral("k"), layouts::keisan().fields);
    t.CreateDataSet();
    t.Append();
    const QString sixty = QString(30, QChar(0x6771));  // 30 × 東 = 60 bytes
    t.FieldByName(schema::keisan::ShusaiNM).SetAsString(sixty);
    t.Post();
    const QString path = m_dir.filePath(QStringLiteral("long.CDS"));
    t.SaveToFile(path);
    ClientTable back(QStringLiteral("k"), layouts::keisan().fields);
    back.LoadFromFile(path);
    back.First();
    // The field keeps 50 bytes: 25 characters of two bytes each, with the rest cut off.
    QCOMPARE(back.FieldByName(schema::keisan::ShusaiNM).AsString(), sixty.left(25));
    QCOMPARE(sjisByteLength(back.FieldByName(schema::keisan::ShusaiNM).AsString()), 50);
}

void TstTableFile::generationTravelsWithTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("担当者マスタ.CDS"));
    ClientTable t(QStringLiteral("cdsMainTanto"), layouts::tanto().fields);
    t.CreateDataSet();
    test::fillTable(t, {{QStringLiteral("0001")}});
    // A fresh id with sequence 42, saved with the file and expected back unchanged from
    // LoadedGeneration.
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
    // Drops the 24 generation bytes at offset 12: a 16-byte id and an 8-byte sequence.
    v1.remove(12, 24);
    // Byte 8 is the first byte of the 32-bit version field.
    v1[8] = 1;
    // Drops the old checksum so that a new one over the shortened bytes can be appended.
    v1.chop(4);
    const uint32_t crc = uint32_t(crc32_z(0L, reinterpret_cast<const Bytef*>(v1.constData()),
                                          size_t(v1.size())));
    v1.append(reinterpret_cast<const char*>(&crc), 4);
    const ColumnStore decoded = decodeTable(v1, QStringLiteral("v1"));
    QCOMPARE(decoded.rowCount(), 2u);
    // A version 1 file loads with an empty generation.
    QCOMPARE(decoded.generation(), TableGeneration());
    QCOMPARE(decoded.column(0).text(1), QStringLiteral("0002"));
}

// Runs the tests without creating an application object.
QTEST_APPLESS_MAIN(TstTableFile)
#include "tst_table_file.moc"
