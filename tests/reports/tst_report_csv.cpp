/*
 * Tests ReportCsv, which turns a paginated ReportDocument into CSV text and writes it to a file.
 * The helpers build a document by hand. band wraps named texts into a PrintedBand. page builds a
 * header showing a member and a total, plus detail lines numbered from 1. document adds the title
 * and a table description saying which items form the key, the columns, the totals row and the
 * line number. The tests cover the row structure, cell quoting and number cleanup, overwriting a
 * file, and the failure messages.
 */
#include "report_model/report_csv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace krb;

namespace {

PrintedBand band(BandKind kind, const QList<QPair<QString, QString>>& texts)
{
    PrintedBand b;
    b.kind = kind;
    for (const auto& [name, text] : texts) {
        PrintedItem item;
        item.name = name;
        item.text = text;
        b.items << item;
    }
    return b;
}

// A page of a small report: its header names the member ("qrdMember") and shows a total;
// each line a product and an amount, "" for a padding line that shows its number only.
PrintedPage page(const QString& member, const QString& total,
                 const QList<QPair<QString, QString>>& lines)
{
    PrintedPage p;
    // The column labels carry blanks, full-width ones included. The CSV heading shows them without
    // blanks, for example "品種名".
    p.header = band(BandKind::PageHeader, {{"qrlMember", "会員名"},
                                           {"qrdMember", member},
                                           {"qrlProduct", "品      種        名"},
                                           {"qrlAmount", "価　　　格"},
                                           {"qrlTotal", "売上合計"},
                                           {"qrdTotal", total}});
    // Numbering restarts at 1 on every page.
    int number = 0;
    for (const auto& [product, amount] : lines)
        p.lines << band(
            BandKind::Detail,
            {{"qrdNo", QString::number(++number)}, {"qrdProduct", product}, {"qrdAmount", amount}});
    return p;
}

ReportDocument document(const QList<PrintedPage>& pages)
{
    ReportDocument d;
    d.title = QStringLiteral("計算書");
    // Each entry pairs a header label with the data item it describes. The member key comes from
    // the page header and is repeated at the start of every row.
    d.table.keys = {{QStringLiteral("qrlMember"), QStringLiteral("qrdMember")}};
    // Only the amount column is marked true, and it is the column whose grouping commas are
    // dropped. The product column keeps commas and gets quoted instead.
    d.table.columns = {{QStringLiteral("qrlProduct"), QStringLiteral("qrdProduct")},
                       {QStringLiteral("qrlAmount"), QStringLiteral("qrdAmount"), true}};
    // The totals row puts the qrlTotal label in the product column and the qrdTotal value in the
    // amount column.
    d.table.totals = {{QStringLiteral("qrlTotal"), QStringLiteral("qrdTotal"),
                       QStringLiteral("qrdProduct"), QStringLiteral("qrdAmount")}};
    // A line whose only text is its number counts as padding and produces no row.
    d.table.lineNumber = QStringLiteral("qrdNo");
    d.pages = pages;
    return d;
}

}  // namespace

// A report's lines and totals as CSV.
class TestReportCsv : public QObject
{
    Q_OBJECT

private slots:
    void linesAndTotalsOfEachMember();
    void cells_data();
    void cells();
    void writesTheFile();
    void refusesWhatItCannotWrite_data();
    void refusesWhatItCannotWrite();
};

// Two members, the second over two pages with padding: each member's lines, then its
// totals once, after its last page.
void TestReportCsv::linesAndTotalsOfEachMember()
{
    // The second member's total is printed on both of its pages, but the CSV writes it once, after
    // that member's last page. The padding lines are omitted.
    const ReportDocument d =
        document({page("山田", "1,500", {{"茶碗", "1,000"}, {"花瓶", "500"}, {"", ""}}),
                  page("田中", "3,000", {{"鉄瓶", "2,000"}}),
                  page("田中", "3,000", {{"香炉", "1,000"}, {"", ""}, {"", ""}})});

    const QByteArray csv = ReportCsv::text(d);

    // The expected text starts with the UTF-8 byte order mark and a heading row built from the
    // labels. Every row ends with CRLF.
    QCOMPARE(csv, QByteArray("\xEF\xBB\xBF"
                             "会員名,品種名,価格\r\n"
                             "山田,茶碗,1000\r\n"
                             "山田,花瓶,500\r\n"
                             "山田,売上合計,1500\r\n"
                             "田中,鉄瓶,2000\r\n"
                             "田中,香炉,1000\r\n"
                             "田中,売上合計,3000\r\n"));
}

void TestReportCsv::cells_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QByteArray>("row");

    // Grouping commas are removed from amounts while the sign is kept. Texts containing a comma or
    // a quote are quoted, with inner quotes doubled. Blanks around both kinds of value are
    // trimmed. A missing amount leaves an empty last cell.
    QTest::newRow("grouped amount")
        << QStringLiteral("仏像") << QStringLiteral("1,234,567") << QByteArray("山田,仏像,1234567");
    QTest::newRow("negative amount")
        << QStringLiteral("返品") << QStringLiteral("-73,962") << QByteArray("山田,返品,-73962");
    QTest::newRow("comma in a text")
        << QStringLiteral("皿,小鉢") << QStringLiteral("800") << QByteArray("山田,\"皿,小鉢\",800");
    QTest::newRow("quote in a text") << QStringLiteral("\"古\"伊万里") << QStringLiteral("900")
                                     << QByteArray("山田,\"\"\"古\"\"伊万里\",900");
    QTest::newRow("blanks around a value")
        << QStringLiteral("  掛軸 ") << QStringLiteral(" 85,000") << QByteArray("山田,掛軸,85000");
    QTest::newRow("a line without amount")
        << QStringLiteral("古道具一式") << QString() << QByteArray("山田,古道具一式,");
}

void TestReportCsv::cells()
{
    QFETCH(QString, product);
    QFETCH(QString, amount);
    QFETCH(QByteArray, row);

    const QByteArray csv = ReportCsv::text(document({page("山田", "0", {{product, amount}})}));

    // Splitting on '\n' leaves the '\r' at the end of each row. Row 0 is the heading and row 1 the
    // single line.
    const QList<QByteArray> rows = csv.split('\n');
    QCOMPARE(rows.value(1), row + '\r');
}

// The file already holds other text. After the write it must equal text(d) exactly, so it is
// replaced rather than appended to.
void TestReportCsv::writesTheFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("計算書.csv"));
    const ReportDocument d = document({page("山田", "1,000", {{"茶碗", "1,000"}})});
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("an older file\n");
    old.close();

    QString why;
    // On failure, why carries the message, and QVERIFY2 prints it.
    QVERIFY2(ReportCsv::write(d, path, &why), qPrintable(why));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), ReportCsv::text(d));
}

// A document without a table description is refused with a message naming its title. A path whose
// folder is an ordinary file cannot be written. Only the start of each message is compared.
void TestReportCsv::refusesWhatItCannotWrite_data()
{
    QTest::addColumn<bool>("withTable");
    QTest::addColumn<QString>("folder");  // under the temporary folder
    QTest::addColumn<QString>("message");

    QTest::newRow("a report without table")
        << false << QString() << QStringLiteral("この帳票は CSV に出力できません：計算書");
    QTest::newRow("a folder that is a file")
        << true << QStringLiteral("file") << QStringLiteral("CSVファイルを書き込めません：");
}

void TestReportCsv::refusesWhatItCannotWrite()
{
    QFETCH(bool, withTable);
    QFETCH(QString, folder);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile blocker(dir.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ReportDocument d = document({page("山田", "1,000", {{"茶碗", "1,000"}})});
    // An empty table description is what makes a report unexportable.
    if (!withTable) d.table = {};
    // With an empty folder the path lies directly in the writable temporary folder. In the first
    // row, the missing table is then the only reason to refuse.
    const QString path = QDir(dir.filePath(folder)).filePath(QStringLiteral("out.csv"));

    QString why;
    QVERIFY(!ReportCsv::write(d, path, &why));

    QVERIFY2(why.startsWith(message), qPrintable(why));
    // Neither failure may leave a file behind.
    QVERIFY(!QFile::exists(path));
}

QTEST_GUILESS_MAIN(TestReportCsv)
#include "tst_report_csv.moc"
