#include "data/client_table.h"
#include "data/currency.h"
#include "data/schema.h"
#include "data/table_layouts.h"
#include "pdf_text.h"
#include "tools/demo_data.h"
#include "tools/table_csv.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace krb;

namespace {

struct Run
{
    int code = -1;
    QString err;
};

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
    return value.formatThousands();
}

}  // namespace

// krbtool report writes each report as a PDF file from the table files, with the
// conditions the screens pass.
class TestReportCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void writesEachReport_data();
    void writesEachReport();
    void refusesWhatItCannotPrint_data();
    void refusesWhatItCannotPrint();
    void refusesTotalsBeyondTheCurrency_data();
    void refusesTotalsBeyondTheCurrency();

private:
    // Sum of 金額 over the demo lines that pass the filter.
    Currency sumOf(const std::function<bool(ClientTable&)>& wanted);

    QTemporaryDir m_dir;
    QString m_data;
    ClientTable m_lines;
    QString m_organizer;
    QString m_first;  // the demo's auction days
    QString m_last;
};

void TestReportCommand::initTestCase()
{
    if (!test::havePdfToText()) QSKIP("pdftotext is not installed");
    QVERIFY(m_dir.isValid());
    m_data = m_dir.filePath(QStringLiteral("DATA"));
    QVERIFY(QDir().mkpath(m_data));
    DemoData::write(m_data, QDate(2024, 5, 20));
    TableCsv::loadTableFile(m_lines, QDir(m_data).filePath(layouts::keisan().fileName));
    m_organizer = DemoData::organizerName();
    m_lines.SetIndexFieldNames(schema::keisan::DempyoBi);
    m_lines.First();
    m_first = m_lines.FieldByName(schema::keisan::DempyoBi).AsString();
    m_lines.Last();
    m_last = m_lines.FieldByName(schema::keisan::DempyoBi).AsString();
    QVERIFY(m_first < m_last);
}

Currency TestReportCommand::sumOf(const std::function<bool(ClientTable&)>& wanted)
{
    Currency sum;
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
               return field(t, schema::kaiin::KaiinRyakusyo) == yamada;
           }));
    QTest::newRow("every member's statement")
        << QStringList{QStringLiteral("statements"), period, m_first, QStringLiteral("--to"),
                       m_last}
        << QStringLiteral("交換会計算書") << amount(sumOf([&](ClientTable& t) {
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
                                     return field(t, schema::keisan::DempyoNo) == "000001";
                                 }));
}

void TestReportCommand::writesEachReport()
{
    QFETCH(QStringList, args);
    QFETCH(QString, title);
    QFETCH(QString, total);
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
    QVERIFY2(text.contains(total), qPrintable(total + QStringLiteral(" in\n") + text));
}

void TestReportCommand::refusesWhatItCannotPrint_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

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
    const QString pdf = m_dir.filePath(QStringLiteral("refused.pdf"));

    const Run run = krbtool(QStringList{QStringLiteral("report")} + args
                            + QStringList{QStringLiteral("--data"), m_data,
                                          QStringLiteral("--out"), pdf,
                                          QStringLiteral("--organizer"), m_organizer});

    QCOMPARE(run.code, code);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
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
    const QString data = m_dir.filePath(QStringLiteral("BIG"));
    if (!QFileInfo::exists(data)) {
        QVERIFY(QDir().mkpath(data));
        DemoData::write(data, QDate(2024, 5, 20));
        const QString file = QDir(data).filePath(layouts::keisan().fileName);
        ClientTable lines;
        TableCsv::loadTableFile(lines, file);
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
        lines.SaveToFile(file);
    }
    const QString pdf = m_dir.filePath(QStringLiteral("beyond.pdf"));

    const Run run = krbtool(QStringList{QStringLiteral("report")} + args
                            + QStringList{QStringLiteral("--data"), data,
                                          QStringLiteral("--out"), pdf,
                                          QStringLiteral("--organizer"), m_organizer});

    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains(CurrencyOverflow::message()), qPrintable(run.err));
    QVERIFY(!QFileInfo::exists(pdf));
}

QTEST_GUILESS_MAIN(TestReportCommand)
#include "tst_report_command.moc"
