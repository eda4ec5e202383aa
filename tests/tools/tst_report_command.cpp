/*
 * Runs the built krbtool binary as a child process on demo table files, and reads the PDFs it
 * writes through pdftotext. The expected totals come from the demo keisan table, which
 * initTestCase loads into m_lines; sumOf adds up its 金額 over the rows that a filter accepts.
 * Refusals are checked by exit code and stderr text, and by the missing output file. The overflow
 * case writes a second data folder named BIG the first time it runs. The CSV test runs each report
 * twice, once as PDF and once as CSV, and matches each CSV group's totals to a PDF page.
 */
#include "data/client_table.h"
#include "data/csv_codec.h"
#include "data/currency.h"
#include "data/schema.h"
#include "data/table_layouts.h"
#include "pdf_text.h"
#include "tools/demo_data.h"
#include "tools/table_csv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <optional>

using namespace krb;

namespace {

struct Run
{
    // Stays -1 when the process does not end normally, as after a crash.
    int code = -1;
    QString err;
};

// Waits up to 120 seconds and keeps only stderr; the report's stdout is never read.
Run krbtool(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral(KRBTOOL_PATH), args);
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError())};
}

QString amount(const Currency& value)
{
    // Thousands separators match how the PDF prints amounts, so the result can be found in the
    // text as it stands.
    return value.formatThousands();
}

// The rows of one slip or member in a report's CSV: its lines and its totals by caption.
struct CsvGroup
{
    // The row's leading keyCount columns; a change in them starts a new group.
    QStringList keys;
    // Rows whose cells after the keys hold no caption.
    QList<QStringList> lines;
    // Caption to amount, at most one entry per caption.
    QHash<QString, qint64> totals;
};

// The first amount after caption on a line of text; nullopt when no line has both.
std::optional<qint64> amountAfter(const QString& text, const QString& caption)
{
    // Matches the text just after the caption: optional blanks, an optional minus, then digits and
    // commas. For example "売上合計  1,234,500" gives 1234500. Lines where the caption has no number
    // after it are skipped, and the search goes on to the next line.
    static const QRegularExpression number(QStringLiteral("^\\s*(-?[0-9][0-9,]*)"));
    for (const QString& line : text.split(u'\n')) {
        const qsizetype at = line.indexOf(caption);
        if (at < 0) continue;
        const QRegularExpressionMatch m = number.match(QStringView(line).mid(at + caption.size()));
        if (m.hasMatch()) return m.captured(1).remove(u',').toLongLong();
    }
    return std::nullopt;
}

}  // namespace

// krbtool report writes each report as a PDF file from the table files, with the
// conditions the screens pass.
class TestReportCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Each _data function supplies the rows for the test of the same name.
    void writesEachReport_data();
    void writesEachReport();
    void refusesWhatItCannotPrint_data();
    void refusesWhatItCannotPrint();
    void refusesTotalsBeyondTheCurrency_data();
    void refusesTotalsBeyondTheCurrency();
    void csvShowsThePdfLinesAndTotals_data();
    void csvShowsThePdfLinesAndTotals();

private:
    // Sum of 金額 over the demo lines that pass the filter.
    Currency sumOf(const std::function<bool(ClientTable&)>& wanted);

    // Holds DATA, BIG and every PDF or CSV the tests write.
    QTemporaryDir m_dir;
    QString m_data;
    // The demo keisan table, used for expected totals and the report dates.
    ClientTable m_lines;
    QString m_organizer;
    QString m_first;  // the demo's auction days
    QString m_last;
};

void TestReportCommand::initTestCase()
{
    // Skipping in initTestCase skips every test of the class.
    if (!test::havePdfToText()) QSKIP("pdftotext is not installed");
    QVERIFY(m_dir.isValid());
    m_data = m_dir.filePath(QStringLiteral("DATA"));
    QVERIFY(QDir().mkpath(m_data));
    DemoData::write(m_data, QDate(2024, 5, 20));
    TableCsv::loadTableFile(m_lines, QDir(m_data).filePath(layouts::keisan().fileName));
    m_organizer = DemoData::organizerName();
    // Ordering by DempyoBi lets First and Last give the earliest and latest slip dates.
    m_lines.SetIndexFieldNames(schema::keisan::DempyoBi);
    m_lines.First();
    m_first = m_lines.FieldByName(schema::keisan::DempyoBi).AsString();
    m_lines.Last();
    m_last = m_lines.FieldByName(schema::keisan::DempyoBi).AsString();
    // The period and daily rows rely on the demo spanning more than one distinct value.
    QVERIFY(m_first < m_last);
}

Currency TestReportCommand::sumOf(const std::function<bool(ClientTable&)>& wanted)
{
    Currency sum;
    // Moves the shared cursor of m_lines through every row in the current index order, and leaves
    // it at the end.
    for (m_lines.First(); !m_lines.Eof(); m_lines.Next())
        if (wanted(m_lines))
            sum = *sum.checkedAdd(m_lines.FieldByName(schema::keisan::Kingaku).AsCurrency());
    return sum;
}

void TestReportCommand::writesEachReport_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("total");  // a total the report must show

    // Reads the named field of the current row as a string.
    const auto field = [](ClientTable& t, const QString& name) {
        return t.FieldByName(name).AsString();
    };
    const QString yamada = QStringLiteral("山田");
    const QString period = QStringLiteral("--from");
    QTest::newRow("period")
        << QStringList{QStringLiteral("period"), period, m_first, QStringLiteral("--to"), m_last}
        << QStringLiteral("交換会計算書") << amount(sumOf([](ClientTable&) { return true; }));
    QTest::newRow("daily, first day")
        << QStringList{QStringLiteral("daily"), QStringLiteral("--date"), m_first}
        << QStringLiteral("交換会計算書") << amount(sumOf([&](ClientTable& t) {
               return field(t, schema::keisan::DempyoBi) == m_first;
           }));
    QTest::newRow("one member's statement")
        << QStringList{QStringLiteral("statement"),
                       QStringLiteral("--member"),
                       yamada,
                       period,
                       m_first,
                       QStringLiteral("--to"),
                       m_last}
        << QStringLiteral("交換会計算書") << amount(sumOf([&](ClientTable& t) {
               // Picks the lines of the member whose short name is 山田.
               return field(t, schema::kaiin::KaiinRyakusyo) == yamada;
           }));
    QTest::newRow("every member's statement")
        << QStringList{QStringLiteral("statements"), period, m_first, QStringLiteral("--to"),
                       m_last}
        << QStringLiteral("交換会計算書") << amount(sumOf([&](ClientTable& t) {
               // The all-members report must still show 山田's own total among the others.
               return field(t, schema::kaiin::KaiinRyakusyo) == yamada;
           }));
    QTest::newRow("one slip") << QStringList{QStringLiteral("slips"),
                                             QStringLiteral("--slip"),
                                             QStringLiteral("000001"),
                                             period,
                                             m_first,
                                             QStringLiteral("--to"),
                                             m_last}
                              << QStringLiteral("売 上 伝 票") << amount(sumOf([&](ClientTable& t) {
                                     // Expects the total of slip 000001's lines.
                                     return field(t, schema::keisan::DempyoNo) == "000001";
                                 }));
}

void TestReportCommand::writesEachReport()
{
    QFETCH(QStringList, args);
    QFETCH(QString, title);
    QFETCH(QString, total);
    // Naming the PDF after the data tag gives each row its own file.
    const QString pdf = m_dir.filePath(QStringLiteral("%1.pdf").arg(QTest::currentDataTag()));

    const Run run = krbtool(QStringList{QStringLiteral("report")} + args
                            + QStringList{QStringLiteral("--data"), m_data,
                                          QStringLiteral("--out"), pdf,
                                          QStringLiteral("--organizer"), m_organizer});

    QVERIFY2(run.code == 0, qPrintable(run.err));
    const QString text = test::pdfText(pdf);
    // pdftotext drops the blanks between spaced-out characters.
    QVERIFY2(QString(text).remove(u' ').contains(QString(title).remove(u' ')),
             qPrintable(text.left(400)));
    QVERIFY2(text.contains(m_organizer), qPrintable(text.left(400)));
    // On failure, prints the whole extracted text so the missing total can be looked for.
    QVERIFY2(text.contains(total), qPrintable(total + QStringLiteral(" in\n") + text));
}

void TestReportCommand::refusesWhatItCannotPrint_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    // Each row gives the exit code and the stderr text expected for that refusal.
    QTest::newRow("unknown report") << QStringList{QStringLiteral("weekly")} << 2
                                    << QStringLiteral("知らない帳票 weekly");
    QTest::newRow("statement without member")
        << QStringList{QStringLiteral("statement")} << 1 << QStringLiteral("--member が要ります");
    QTest::newRow("unreadable date")
        << QStringList{QStringLiteral("period"), QStringLiteral("--from"),
                       QStringLiteral("2024/02/30")}
        << 2 << QStringLiteral("--from の日付 2024/02/30 を読めません");
    QTest::newRow("nothing in the period")
        << QStringList{QStringLiteral("period"), QStringLiteral("--from"),
                       QStringLiteral("20300101")}
        << 1 << QStringLiteral("該当するデータがありません");
    QTest::newRow("unknown format")
        << QStringList{QStringLiteral("period"), QStringLiteral("--format"), QStringLiteral("xlsx")}
        << 2 << QStringLiteral("知らない形式 xlsx");
    QTest::newRow("no such slip")
        << QStringList{QStringLiteral("slips"), QStringLiteral("--slip"),
                       QStringLiteral("999999")}
        << 1 << QStringLiteral("該当する伝票がありません");
}

void TestReportCommand::refusesWhatItCannotPrint()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, message);
    // Every row uses the same path, so any row that leaves a file behind also fails the check
    // below.
    const QString pdf = m_dir.filePath(QStringLiteral("refused.pdf"));

    const Run run = krbtool(QStringList{QStringLiteral("report")} + args
                            + QStringList{QStringLiteral("--data"), m_data,
                                          QStringLiteral("--out"), pdf,
                                          QStringLiteral("--organizer"), m_organizer});

    QCOMPARE(run.code, code);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // A refusal must leave no output file.
    QVERIFY(!QFileInfo::exists(pdf));
}

void TestReportCommand::refusesTotalsBeyondTheCurrency_data()
{
    QTest::addColumn<QStringList>("args");
    const QString from = QStringLiteral("--from"), to = QStringLiteral("--to");
    QTest::newRow("period") << QStringList{QStringLiteral("period"), from, m_first, to, m_last};
    QTest::newRow("daily") << QStringList{QStringLiteral("daily"), QStringLiteral("--date"),
                                          m_first};
    QTest::newRow("statements") << QStringList{QStringLiteral("statements"), from, m_first, to,
                                               m_last};
    QTest::newRow("slips") << QStringList{QStringLiteral("slips"), QStringLiteral("--slip"),
                                          QStringLiteral("000901"), from, m_first, to, m_last};
}

// Two lines of 600,000,000,000,000 in one slip: every total over them is beyond the currency,
// and the report says so instead of printing a wrapped total.
void TestReportCommand::refusesTotalsBeyondTheCurrency()
{
    QFETCH(QStringList, args);
    // Written only when the folder is missing, so the first row builds it and later rows reuse it.
    const QString data = m_dir.filePath(QStringLiteral("BIG"));
    if (!QFileInfo::exists(data)) {
        QVERIFY(QDir().mkpath(data));
        DemoData::write(data, QDate(2024, 5, 20));
        const QString file = QDir(data).filePath(layouts::keisan().fileName);
        ClientTable lines;
        TableCsv::loadTableFile(lines, file);
        // The earliest row becomes the template whose field values the two new lines copy.
        lines.SetIndexFieldNames(schema::keisan::DempyoBi);
        lines.First();
        QVector<QString> first;
        for (int i = 0; i < lines.FieldCount(); ++i) first << lines.Fields(i).AsString();
        for (const char* lineNo : {"101", "102"}) {
            lines.Append();
            for (int i = 0; i < lines.FieldCount(); ++i) lines.Fields(i).SetAsString(first[i]);
            lines.FieldByName(schema::keisan::DempyoNo).SetAsString(QStringLiteral("000901"));
            lines.FieldByName(schema::keisan::MeisaiGyoban)
                .SetAsString(QString::fromLatin1(lineNo));
            lines.FieldByName(schema::keisan::Kingaku)
                .SetAsString(QStringLiteral("600000000000000"));
            lines.Post();
        }
        // Overwrites BIG's keisan file and leaves DATA untouched.
        lines.SaveToFile(file);
    }
    const QString pdf = m_dir.filePath(QStringLiteral("beyond.pdf"));

    const Run run = krbtool(QStringList{QStringLiteral("report")} + args
                            + QStringList{QStringLiteral("--data"), data,
                                          QStringLiteral("--out"), pdf,
                                          QStringLiteral("--organizer"), m_organizer});

    QCOMPARE(run.code, 1);
    // stderr must carry the overflow message that the currency code itself defines.
    QVERIFY2(run.err.contains(CurrencyOverflow::message()), qPrintable(run.err));
    QVERIFY(!QFileInfo::exists(pdf));
}

void TestReportCommand::csvShowsThePdfLinesAndTotals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("header");    // the CSV's first row
    QTest::addColumn<int>("keyCount");          // leading columns naming the slip or member
    QTest::addColumn<QStringList>("captions");  // the totals of each slip or member
    // "column=caption": the lines' amounts in that column add up to that total
    QTest::addColumn<QStringList>("sums");

    const QString from = QStringLiteral("--from"), to = QStringLiteral("--to");
    // Summary reports have no key columns, so the whole CSV forms one group.
    const QStringList summaryHeader{"売買者名", "売り", "買い", "歩金"};
    const QStringList summaryTotals{"売上総合計", "買上総合計", "売上総歩金", "差引総売上金額",
                                    "荷主への差引総支払金額"};
    // For example, "1=売上総合計" means the 売り cells of all the lines must add up to 売上総合計.
    const QStringList summarySums{"1=売上総合計", "2=買上総合計", "3=売上総歩金"};
    const QStringList statementHeader{"会員名", "品種名", "価格", "買主名",
                                      "売主名", "品種名", "価格"};
    const QStringList statementTotals{"売上合計", "売上歩金", "差引売上金額",
                                      "荷主への差引支払金額", "買上合計"};
    // Column 2 is the sale-side 価格 and column 6 the buy-side 価格.
    const QStringList statementSums{"2=売上合計", "6=買上合計"};

    QTest::newRow("period") << QStringList{QStringLiteral("period"), from, m_first, to, m_last}
                            << summaryHeader << 0 << summaryTotals << summarySums;
    QTest::newRow("daily") << QStringList{QStringLiteral("daily"), QStringLiteral("--date"), m_last}
                           << summaryHeader << 0 << summaryTotals << summarySums;
    QTest::newRow("statement") << QStringList{QStringLiteral("statement"),
                                              QStringLiteral("--member"),
                                              QStringLiteral("山田"),
                                              from,
                                              m_first,
                                              to,
                                              m_last}
                               << statementHeader << 1 << statementTotals << statementSums;
    QTest::newRow("statements") << QStringList{QStringLiteral("statements"), from, m_first, to,
                                               m_last}
                                << statementHeader << 1 << statementTotals << statementSums;
    // A slip's group is keyed by its date, number, member code and member name, and column 9 is
    // 金額.
    QTest::newRow("slips") << QStringList{QStringLiteral("slips"), from, m_first, to, m_last}
                           << QStringList{"伝票日付", "伝票番号", "会員コード", "会員名",
                                          "No",       "コード",   "品種名",     "数量",
                                          "単価",     "金額",     "買主コード", "買主名略称"}
                           << 4
                           << QStringList{"売上合計", "売上歩金", "差引売上金額",
                                          "荷主への差引支払金額"}
                           << QStringList{"9=売上合計"};
}

// The CSV of a report has the PDF's lines and totals: each slip's or member's totals in
// the CSV are the ones a page of the PDF shows for it, and its lines add up to them.
void TestReportCommand::csvShowsThePdfLinesAndTotals()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, header);
    QFETCH(int, keyCount);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, sums);
    // Each row writes a PDF and a CSV with the same base name.
    const QString base = m_dir.filePath(QStringLiteral("both_%1").arg(QTest::currentDataTag()));
    const QStringList common{QStringLiteral("--data"), m_data, QStringLiteral("--organizer"),
                             m_organizer};

    const Run pdfRun = krbtool(QStringList{QStringLiteral("report")} + args + common
                               + QStringList{QStringLiteral("--out"), base + ".pdf"});
    const Run csvRun = krbtool(QStringList{QStringLiteral("report")} + args + common
                               + QStringList{QStringLiteral("--out"), base + ".csv",
                                             QStringLiteral("--format"), QStringLiteral("csv")});
    QVERIFY2(pdfRun.code == 0, qPrintable(pdfRun.err));
    QVERIFY2(csvRun.code == 0, qPrintable(csvRun.err));

    QFile file(base + ".csv");
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The byte-order mark is checked on the raw bytes, before the CSV is parsed.
    QVERIFY2(bytes.startsWith("\xEF\xBB\xBF"), "the CSV starts with a UTF-8 byte-order mark");
    const CsvCodec::ReadResult csv = CsvCodec::read(bytes);
    QVERIFY2(csv.ok(), qPrintable(csv.error));
    // The header row and at least one data row are both needed.
    QVERIFY(csv.records.size() > 1);
    QCOMPARE(csv.records.front().fields, header);

    QList<CsvGroup> groups;
    // Only consecutive rows with equal keys join one group, so the CSV must keep each slip's or
    // member's rows together.
    for (qsizetype r = 1; r < csv.records.size(); ++r) {
        const QStringList& row = csv.records[r].fields;
        const QStringList keys = row.mid(0, keyCount);
        if (groups.isEmpty() || groups.back().keys != keys) groups.append({keys, {}, {}});
        CsvGroup& group = groups.back();
        // The first cell after the keys that equals one of the captions marks this row as a totals
        // row.
        qsizetype captionAt = -1;
        for (qsizetype i = keyCount; i < row.size() && captionAt < 0; ++i)
            if (captions.contains(row[i])) captionAt = i;
        if (captionAt < 0) {
            group.lines.append(row);
            continue;
        }
        // A caption seen twice in one group fails the test.
        QVERIFY2(!group.totals.contains(row[captionAt]), qPrintable(row.join(u',')));
        // The amount is the first non-empty cell after the caption; for example, "売上合計,,,123456"
        // gives 123456.
        qsizetype valueAt = captionAt + 1;
        while (valueAt < row.size() && row[valueAt].isEmpty()) ++valueAt;
        QVERIFY2(valueAt < row.size(), qPrintable(row.join(u',')));
        bool isNumber = false;
        // Parsing with toLongLong means CSV totals must be plain digits without separators.
        group.totals.insert(row[captionAt], row[valueAt].toLongLong(&isNumber));
        QVERIFY2(isNumber, qPrintable(row.join(u',')));
    }
    QVERIFY(!groups.isEmpty());

    // pdftotext separates pages with form feeds.
    const QStringList pages = test::pdfText(base + ".pdf").split(u'\f', Qt::SkipEmptyParts);
    QVERIFY(!pages.isEmpty());
    for (const CsvGroup& group : groups) {
        const QString name = group.keys.join(u' ');
        QVERIFY2(!group.lines.isEmpty(), qPrintable(name));
        // Every caption must have a total in every group.
        QCOMPARE(group.totals.size(), captions.size());
        for (const QString& sum : sums) {
            const QString caption = sum.section(u'=', 1);
            const int column = sum.section(u'=', 0, 0).toInt();
            qint64 total = 0;
            // A missing or non-numeric cell counts as 0.
            for (const QStringList& line : group.lines) total += line.value(column).toLongLong();
            QVERIFY2(total == group.totals.value(caption),
                     qPrintable(QStringLiteral("%1 %2: lines %3, total %4")
                                    .arg(name, caption)
                                    .arg(total)
                                    .arg(group.totals.value(caption))));
        }
        // A page matches when it shows every key and, after every caption, the same amount as the
        // CSV; with no keys, the totals alone decide.
        const auto showsTheGroup = [&](const QString& page) {
            for (const QString& key : group.keys)
                if (!page.contains(key)) return false;
            for (const QString& caption : captions)
                if (amountAfter(page, caption) != group.totals.value(caption)) return false;
            return true;
        };
        // At least one page of the PDF must match each group.
        QVERIFY2(std::any_of(pages.begin(), pages.end(), showsTheGroup),
                 qPrintable(QStringLiteral("no page of the PDF shows %1 with the totals of the "
                                           "CSV")
                                .arg(name)));
    }
}

QTEST_GUILESS_MAIN(TestReportCommand)
#include "tst_report_command.moc"
