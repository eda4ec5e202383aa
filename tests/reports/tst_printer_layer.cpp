/*
 * Tests the printer layer. PrinterList reads printer names from CRLF-ended text, keeps the PDF
 * printer as a list entry, and writes its names back to text. PdfPrinterSettings finds the PDF
 * driver's INI file under a system folder, chooses an output file name, and points the driver at a
 * file for a while before restoring the earlier values. Each data-driven test fills its columns in
 * the _data slot and reads them with QFETCH in the matching slot. Settings and output files are
 * created in a QTemporaryDir; only the system folder variable reaches outside the test.
 */
#include "platform/pdf_printer_settings.h"
#include "platform/printer_list.h"
#include "platform/profile_file.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using krb::PdfPrinterSettings;
using krb::PrinterList;

class TestPrinterLayer : public QObject
{
    Q_OBJECT

private slots:
    void namesFromText_data();
    void namesFromText();
    void listEndsWithPdfPrinter_data();
    void listEndsWithPdfPrinter();
    void settingsPathUnderSystemDirectory();
    void outputFile_data();
    void outputFile();
    void redirectAndRestore_data();
    void redirectAndRestore();
    void redirectFailsWhenFileCannotBeWritten();
};

// A name counts only when CRLF ends it. Trailing text with no line feed is dropped, and a bare
// CRLF gives an empty name. maxNames caps the result, so the "capped" row keeps two of its three
// names.
void TestPrinterLayer::namesFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxNames");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("two names") << "LBP-1\r\nAcrobat PDFWriter\r\n" << 100
                               << QStringList{"LBP-1", "Acrobat PDFWriter"};
    QTest::newRow("empty text") << "" << 100 << QStringList{};
    QTest::newRow("no line feed after the last") << "A\r\nB" << 100 << QStringList{"A"};
    QTest::newRow("empty line") << "\r\nA\r\n" << 100 << QStringList{"", "A"};
    QTest::newRow("Japanese names") << QStringLiteral("事務所 複合機\r\n") << 100
                                    << QStringList{QStringLiteral("事務所 複合機")};
    QTest::newRow("capped") << "A\r\nB\r\nC\r\n" << 2 << QStringList{"A", "B"};
}

void TestPrinterLayer::namesFromText()
{
    QFETCH(QString, text);
    QFETCH(int, maxNames);
    QFETCH(QStringList, names);

    QCOMPARE(PrinterList::namesFromText(text, maxNames), names);
}

// The PDF printer is appended after the system's printers, even when there are none. If it is
// already in the list, it keeps its place and is not added a second time.
void TestPrinterLayer::listEndsWithPdfPrinter_data()
{
    QTest::addColumn<QStringList>("system");
    QTest::addColumn<QStringList>("names");

    const QString pdf = PrinterList::pdfPrinterName();
    QTest::newRow("no printers installed") << QStringList{} << QStringList{pdf};
    QTest::newRow("two printers") << QStringList{"LBP-1", "事務所"}
                                  << QStringList{"LBP-1", "事務所", pdf};
    QTest::newRow("already listed") << QStringList{pdf, "LBP-1"} << QStringList{pdf, "LBP-1"};
}

void TestPrinterLayer::listEndsWithPdfPrinter()
{
    QFETCH(QStringList, system);
    QFETCH(QStringList, names);

    const PrinterList list(system);
    QCOMPARE(list.names(), names);
    // The PDF printer's name is fixed text. The expected lists above and the INI-based tests
    // depend on that name.
    QCOMPARE(PrinterList::pdfPrinterName(), QStringLiteral("Acrobat PDFWriter"));
    // The PDF printer's index must be its position in the expected list: last when appended, first
    // in the "already listed" row. isPdfPrinter must recognise it at that index.
    const int pdf = list.indexOf(PrinterList::pdfPrinterName());
    QCOMPARE(pdf, int(names.indexOf(PrinterList::pdfPrinterName())));
    QVERIFY(list.isPdfPrinter(pdf));
    // Lookups outside the list give neutral values rather than failing: -1 for an unknown name, an
    // empty string for an index below 0 or at count(), and false from isPdfPrinter(-1).
    QCOMPARE(list.indexOf(QStringLiteral("撤去したプリンター")), -1);
    QCOMPARE(list.nameAt(-1), QString());
    QCOMPARE(list.nameAt(list.count()), QString());
    QVERIFY(!list.isPdfPrinter(-1));
    // The text form reads back into the same names.
    QCOMPARE(PrinterList::namesFromText(list.toText()), names);
    // toText ends every name with CRLF, including the last. That is what lets namesFromText keep
    // the last name (compare the "no line feed after the last" row).
    QVERIFY(list.toText().endsWith(QStringLiteral("\r\n")));
}

// defaultPath is the system folder from KARUNEDA_SYSTEM_DIR followed by a fixed spool path. The
// variable is unset again afterwards so that it cannot affect later tests.
void TestPrinterLayer::settingsPathUnderSystemDirectory()
{
    QTemporaryDir dir;
    qputenv("KARUNEDA_SYSTEM_DIR", dir.path().toUtf8());
    QCOMPARE(PdfPrinterSettings::defaultPath(),
             dir.path() + QStringLiteral("/spool/drivers/w32x86/2/__PDF.INI"));
    qunsetenv("KARUNEDA_SYSTEM_DIR");
    // With the variable unset, the path falls back to a folder ending in SYSTEM.
    QVERIFY(PdfPrinterSettings::defaultPath().endsWith(
        QStringLiteral("/SYSTEM/spool/drivers/w32x86/2/__PDF.INI")));
}

// A PDFFileName set in the INI file is used as it stands, with backslashes turned into slashes. If
// that file already exists, the first free _2, _3… suffix goes before the extension: a.pdf and
// a_2.pdf are taken, so the result is a_3.pdf. With nothing configured, the name is title, date
// and optional subject joined by '_' in binFolder, with '/' and ':' replaced by '_'. An empty
// binFolder and no configured file give an empty result.
void TestPrinterLayer::outputFile_data()
{
    // "$T" stands for a temporary folder.
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QString>("binFolder");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("expected");

    QTest::newRow("configured file wins") << "$T/out/計算書(本)山田.pdf" << "$T/bin" << "計算書"
                                          << "山田" << QStringList{}
                                          << "$T/out/計算書(本)山田.pdf";
    QTest::newRow("configured file taken")
        << "$T/out/a.pdf" << "$T/bin" << "計算書" << "" << QStringList{"a.pdf", "a_2.pdf"}
        << "$T/out/a_3.pdf";
    QTest::newRow("configured with backslashes") << "C:\\PDF\\a.pdf" << "/bin" << "計算書" << ""
                                                 << QStringList{} << "C:/PDF/a.pdf";
    QTest::newRow("title and date in BINDIR") << "" << "$T/bin" << "計算書" << ""
                                              << QStringList{} << "$T/bin/計算書_20240102.pdf";
    QTest::newRow("with the slip") << "" << "$T/bin" << "売上伝票" << "20240401_000012_山田"
                                   << QStringList{}
                                   << "$T/bin/売上伝票_20240102_20240401_000012_山田.pdf";
    QTest::newRow("name taken") << "" << "$T/bin" << "計算書" << "山田"
                                << QStringList{"計算書_20240102_山田.pdf"}
                                << "$T/bin/計算書_20240102_山田_2.pdf";
    QTest::newRow("unsafe characters") << "" << "$T/bin" << "日計表/期間:A" << "山田/B"
                                       << QStringList{} << "$T/bin/日計表_期間_A_20240102_山田_B.pdf";
    QTest::newRow("nowhere to write") << "" << "" << "計算書" << "" << QStringList{} << "";
}

void TestPrinterLayer::outputFile()
{
    QFETCH(QString, configured);
    QFETCH(QString, binFolder);
    QFETCH(QString, title);
    QFETCH(QString, subject);
    QFETCH(QStringList, existing);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    // The rows use $T so that they can name paths before the temporary folder exists. real() swaps
    // in the actual folder.
    const auto real = [&dir](QString path) { return path.replace("$T", dir.path()); };
    const QString path = dir.filePath(QStringLiteral("__PDF.INI"));
    // The INI file is written only when a file is configured. Otherwise settings reads a path that
    // was never created, and the name comes from binFolder.
    if (!configured.isEmpty()) {
        krb::ProfileFile file;
        QVERIFY(file.setValue(PdfPrinterSettings::sectionName(), QStringLiteral("PDFFileName"),
                              real(configured)));
        QVERIFY(file.save(path));
    }
    // This is the folder the result would land in: the configured file's folder, or binFolder
    // itself. For binFolder, "/x" is a placeholder file name so that absolutePath returns
    // binFolder rather than its parent.
    const QString taken = QFileInfo(real(configured.isEmpty() ? binFolder + "/x" : configured))
                              .absolutePath();
    // Existing files are created empty to occupy names, with the folder created first. Rows
    // without existing files create no folder at all.
    for (const QString& name : existing) {
        QVERIFY(QDir().mkpath(taken));
        QFile file(QDir(taken).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const PdfPrinterSettings settings(path);
    // A fixed date keeps the date part of each expected name stable.
    QCOMPARE(settings.outputFile(real(binFolder), title, subject, QDate(2024, 1, 2)),
             real(expected));
}

// "before" is the INI content ahead of the redirect, and "restored" is what redirect and restore
// leave behind. A bDocInfo of "2" comes back as "1", so restore writes on/off values rather than
// the original text. Absent keys stay absent. With no file before, every key reads back as absent.
void TestPrinterLayer::redirectAndRestore_data()
{
    // PDFFileName, bDocInfo, bExecViewer; "-": the key is absent, no list: no file
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("restored");

    QTest::newRow("switches on") << QStringList{"C:\\old.pdf", "1", "1"}
                                 << QStringList{"C:\\old.pdf", "1", "1"};
    QTest::newRow("switches off") << QStringList{"", "0", "0"} << QStringList{"", "0", "0"};
    QTest::newRow("other values count as on") << QStringList{"x.pdf", "2", "0"}
                                              << QStringList{"x.pdf", "1", "0"};
    QTest::newRow("switches absent stay absent") << QStringList{"C:\\old.pdf", "-", "-"}
                                                 << QStringList{"C:\\old.pdf", "-", "-"};
    QTest::newRow("no file name stays without") << QStringList{"-", "1", "0"}
                                                << QStringList{"-", "1", "0"};
    QTest::newRow("no settings file yet") << QStringList{} << QStringList{"-", "-", "-"};
}

void TestPrinterLayer::redirectAndRestore()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, restored);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("spool/drivers/w32x86/2/__PDF.INI"));
    const QString section = PdfPrinterSettings::sectionName();
    // The key order matches the three entries of each row.
    const QStringList keys{"PDFFileName", "bDocInfo", "bExecViewer"};
    if (!before.isEmpty()) {
        krb::ProfileFile file;
        for (int i = 0; i < keys.size(); ++i)
            if (before[i] != u'-') QVERIFY(file.setValue(section, keys[i], before[i]));
        // Parent folders are created first so that the nested spool path can be saved.
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QVERIFY(file.save(path));
    }
    const auto current = [&] {
        QStringList values;
        // "-" is the default, so an absent key reads back as "-", the same notation the rows use.
        for (const QString& key : keys) values << krb::readProfileString(path, section, key, "-");
        return values;
    };
    const PdfPrinterSettings settings(path);

    PdfPrinterSettings::Saved saved;
    // redirectTo records the previous values in saved. It then writes the new file name and turns
    // both switches off, which the next lines confirm in the file and through the accessors.
    QVERIFY(settings.redirectTo(QStringLiteral("/tmp/計算書.pdf"), &saved));
    QCOMPARE(current(), (QStringList{QStringLiteral("/tmp/計算書.pdf"), "0", "0"}));
    QCOMPARE(settings.pdfFileName(), QStringLiteral("/tmp/計算書.pdf"));
    QVERIFY(!settings.docInfo());
    QVERIFY(!settings.execViewer());

    QVERIFY(settings.restore(saved));
    QCOMPARE(current(), restored);
    // The file exists after restore only if it existed before. A file created by the redirect does
    // not survive the restore.
    QCOMPARE(QFileInfo::exists(path), !before.isEmpty());
}

void TestPrinterLayer::redirectFailsWhenFileCannotBeWritten()
{
    QTemporaryDir dir;
    // A folder where the settings file should be.
    const QString path = dir.filePath(QStringLiteral("__PDF.INI"));
    // A folder standing at the INI path cannot be saved over, so redirectTo must report failure.
    QVERIFY(QDir().mkpath(path));
    PdfPrinterSettings::Saved saved;
    QVERIFY(!PdfPrinterSettings(path).redirectTo(QStringLiteral("/tmp/a.pdf"), &saved));
}

QTEST_MAIN(TestPrinterLayer)
#include "tst_printer_layer.moc"
