/*
 * Tests how TMainForm starts and exits. Each test builds a throwaway installation with Environment
 * (KRB.INI settings, demo tables and a parameter file), makes the form with a scripted message
 * layer, calls FormShow and checks the messages shown, whether startup completed, the AppState
 * read from the settings, and what changed on disk. Exit tests close the form in different ways
 * and look for .bak copies, the rewritten parameter file and the journal. Server-mode tests plug
 * in a TdmlP100C built by ServerStub, whose StubLink forwards each request to a FakeDataService
 * over tables of its own. cleanup runs after every test and checks that the message script was
 * used up.
 */
#include "fake_data_service.h"
#include "refusal_texts.h"
#include "screen_test.h"
#include "scripted_messages.h"
#include "test_support.h"
#include "table_requests.h"

#include "app_core/app_server_connection.h"
#include "app_core/error_table.h"
#include "app_core/exit_save_question.h"
#include "app_core/main_table_files.h"
#include "app_core/param_file.h"
#include "app_core/request_failure.h"
#include "data/client_table.h"
#include "data/journal.h"
#include "data/journal_file.h"
#include "data/local_data_service.h"
#include "data/schema.h"
#include "data/table_layouts.h"
#include "platform/folder_lock.h"
#include "platform/password_hash.h"
#include "platform/sjis.h"
#include "service/client_settings.h"
#include "shell/main_form.h"
#include "shell/main_menu.h"
#include "shell/messages.h"
#include "shell/password_dialog.h"
#include "tools/demo_data.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

namespace schema = krb::schema;
using krb::TMainForm;
using krb::test::ScriptedMessages;
using Kind = ScriptedMessages::Kind;
using Answer = krb::MessageLayer::Answer;
using FileStatus = krb::MainTableFiles::Status;

using krb::test::readFile;
using krb::test::verifyMessages;
using krb::test::writeFile;

namespace {

// The default parameter file. Its comma fields before the first ':' become HyojiSettei, so
// value(1) is "02". Its colon fields give PrnMode "1", CurShusaiNM "A" and CurTantoRyakusyo "C",
// as allSixLoaded checks, and the record ends in '\r'.
const QByteArray kParamRecord = "00,02,01,03,04,05,06,07,08,09,10,:1:P1:A:0001:B:C:\r";

// Every file under folder, by relative path, with its bytes.
QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    // Files only, recursively. Comparing two snapshots with QCOMPARE shows any file that was
    // created, removed or changed under folder.
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).fileName() == krb::FolderLock::fileName()) continue;  // not data
        files.insert(QDir(folder).relativeFilePath(path), readFile(path));
    }
    return files;
}

// A temporary installation: ENV/KRB.INI, the demo tables and a parameter file in DATA.
class Environment
{
public:
    // Only the settings list is filled here, and ENV/KRB.INI is not written until writeIni. A test
    // can therefore set or remove keys first, or delete the file after writing it.
    Environment()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("ENV"));
        QDir(m_dir.path()).mkpath(QStringLiteral("DATA"));
        krb::DemoData::write(data(), QDate(2015, 3, 10));
        writeFile(prm(), kParamRecord);
        // PRMDIR names the parameter file itself and BUPDIR names the table folder. The PDF folder
        // is never created. Tests override entries with set and remove.
        m_settings = {
            {"SIZE/WIDTH", "12"},       {"SIZE/HEIGTH", "8"},
            {"DIR/PRMDIR", prm()},      {"DIR/BUPDIR", data()},
            {"DIR/BINDIR", path("PDF")}, {"LOCK/PROTECT", "000000000000"},
            {"LOCK/CDSONOFF", "ON"},    {"USERNAME/USER", "ZENKEN"},
        };
    }

    QString path(const QString& relative) const { return m_dir.filePath(relative); }
    QString ini() const { return path(QStringLiteral("ENV/KRB.INI")); }
    QString data() const { return path(QStringLiteral("DATA")); }
    QString prm() const { return path(QStringLiteral("DATA/KRB.PRM")); }
    QString table(const QString& fileName) const { return data() + '/' + fileName; }

    // An existing key keeps its place. A new key is appended, so one for a section already written
    // earlier gets its header again: set("DIR/X", ...) after USERNAME/USER writes a second
    // "[DIR]".
    void set(const QString& sectionKey, const QString& value)
    {
        for (auto& s : m_settings)
            if (s.first == sectionKey) {
                s.second = value;
                return;
            }
        m_settings.append({sectionKey, value});
    }
    void remove(const QString& sectionKey)
    {
        // Every entry with that key goes; an absent key leaves the list as it is.
        m_settings.removeIf([&](const auto& s) { return s.first == sectionKey; });
    }
    // Writes in list order with CRLF line ends, opening a section whenever it differs from the
    // previous entry's. {"SIZE/WIDTH", "12"} becomes "[SIZE]\r\nWIDTH=12\r\n". The result is
    // writeFile's.
    bool writeIni() const
    {
        QByteArray text;
        QString section;
        for (const auto& [sectionKey, value] : m_settings) {
            const QString s = sectionKey.section('/', 0, 0);
            if (s != section) text += "[" + s.toUtf8() + "]\r\n";
            section = s;
            // Everything after the first '/' is the key, so only the first slash separates section
            // from key.
            text += sectionKey.section('/', 1).toUtf8() + "=" + value.toUtf8() + "\r\n";
        }
        return writeFile(ini(), text);
    }

private:
    // The whole installation is deleted when the Environment is destroyed.
    QTemporaryDir m_dir;
    QList<std::pair<QString, QString>> m_settings;
};

// Answers the password dialog by typing text into its Password field and ending with key.
ScriptedMessages::DialogHandler typing(const QString& text, Qt::Key key = Qt::Key_Return)
{
    // Without a Password field the dialog is rejected untouched. Otherwise the result is the
    // dialog's own after the key: Return accepts or refuses by the text, and Escape cancels, as
    // the password tests expect.
    return [text, key](QDialog& dialog) {
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("Password"));
        if (!edit) return int(QDialog::Rejected);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, key);
        return dialog.result();
    };
}

// Counts the rows saved in a table file by loading it into a fresh ClientTable with the layout
// chosen by the file's name.
int rowsIn(const QString& path)
{
    const auto layout = krb::layouts::layoutForFile(path);
    krb::ClientTable table(layout->tableName, layout->fields);
    table.LoadFromFile(path);
    return table.RecordCount();
}

}  // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void allSixLoaded();
    void missingSetting_data();
    void missingSetting();
    void sizeNotAnInteger_data();
    void sizeNotAnInteger();
    void laterFailuresStopTheStart_data();
    void laterFailuresStopTheStart();
    void cdsOnOff_data();
    void cdsOnOff();
    void missingTableFile_data();
    void missingTableFile();
    void corruptedTableFileIsLeftAlone();
    void noRateInUse();
    void password_data();
    void password();
    void malformedPasswordSetting();
    void closingWithAScreenOpenIsRefused();
    void exitSavesParameterFileAndTables_data();
    void exitSavesParameterFileAndTables();
    void failedSaveKeepsTheWindowOpen_data();
    void failedSaveKeepsTheWindowOpen();
    void unwritableParameterFileCanEndWithoutIt();
    void folderHeldByAnotherWriterStopsTheStart();
    void folderStaysLockedUntilTheExitSave();
    void failedSaveCanEndWithoutSaving();
    void unsavedRequestsAreRestoredAtStart();
    void unreadableTableKeepsTheJournal();
    void serverModeWorksThroughTheServer_data();
    void serverModeWorksThroughTheServer();
    void serverConnectionFails_data();
    void serverConnectionFails();
    void refusedUsageEntryIsADatabaseError();
    void ratesFromTheServerFail_data();
    void ratesFromTheServerFail();
    void usageLogIsSentToTheServer_data();
    void usageLogIsSentToTheServer();

private:
    TMainForm& makeForm(const Environment& env, std::function<QString()> pcName = {});
    // Starts with the password typed right; the form is then ready.
    bool startReady(const Environment& env);
    // startReady with a parameter file of env's own (ENV/KRB.PRM); gives its path, empty
    // when the start failed.
    QString startWithParameterFile(Environment& env);

    // Holds the scripted answers and records every message and dialog shown. It is shared by all
    // tests and reset in cleanup.
    ScriptedMessages m_messages;
    krb::TdmlComERR m_errors;
    // Not owned here: each test keeps the module in a local unique_ptr, and cleanup clears this
    // pointer.
    krb::TdmlP100C* m_serverModule = nullptr;  // set by a test before making the form
    krb::ScreenRegistry m_screens;             // likewise
    // Owned here so a test can destroy the form with reset, skipping its exit as a killed process
    // would.
    std::unique_ptr<TMainForm> m_form;
};

// The default computer name is "KAIJO-PC". startOnFirstShow is false, so show() does not start the
// program; each test scripts its messages and then calls FormShow itself. Assigning m_form
// destroys any earlier form.
TMainForm& TestStartup::makeForm(const Environment& env, std::function<QString()> pcName)
{
    TMainForm::Setup setup;
    setup.iniPath = env.ini();
    setup.pcName = pcName ? pcName : [] { return QStringLiteral("KAIJO-PC"); };
    setup.startOnFirstShow = false;
    setup.serverModule = m_serverModule;
    setup.screens = m_screens;
    m_form = std::make_unique<TMainForm>(m_messages, m_errors, std::move(setup));
    m_form->show();
    return *m_form;
}

bool TestStartup::startReady(const Environment& env)
{
    TMainForm& form = makeForm(env);
    // The handler is bound to the dialog title, so a dialog with another caption does not match
    // it.
    m_messages.onDialog(typing(QStringLiteral("8093")), QStringLiteral("パスワードダイアログ"));
    form.FormShow();
    // True only when startup completed and every scripted message was used.
    return form.startupCompleted() && m_messages.verifyDone();
}

QString TestStartup::startWithParameterFile(Environment& env)
{
    // A parameter file of its own in ENV, so a test can block it without touching the table
    // folder.
    const QString prm = env.path(QStringLiteral("ENV/KRB.PRM"));
    if (!writeFile(prm, kParamRecord)) return {};
    env.set(QStringLiteral("DIR/PRMDIR"), prm);
    if (!env.writeIni() || !startReady(env)) return {};
    return prm;
}

void TestStartup::cleanup()
{
    // Checked before the reset, so an unused or unexpected message fails the test that scripted
    // it.
    verifyMessages(m_messages);
    m_messages.reset();
    m_form.reset();
    m_serverModule = nullptr;
    // The server module pointer and screens are cleared so the next test starts in local mode with
    // no screens.
    m_screens = {};
}

void TestStartup::allSixLoaded()
{
    Environment env;
    // A blocking code and an administrator that the checks below read back from AppState and the
    // menu.
    env.set(QStringLiteral("LOCK/PROTECT"), QStringLiteral("00011"));
    env.set(QStringLiteral("ADMIN/USER"), QStringLiteral("KANRI"));
    QVERIFY(env.writeIni());
    TMainForm& form = makeForm(env);
    QString seenCaption;
    bool passwordHidden = false;
    bool inputMethodOff = false;
    // Records the caption, echo mode and input-method state before typing the password.
    m_messages.onDialog([&](QDialog& d) {
        seenCaption = d.windowTitle();
        auto* edit = d.findChild<QLineEdit*>(QStringLiteral("Password"));
        passwordHidden = edit->echoMode() == QLineEdit::Password;
        inputMethodOff = !edit->testAttribute(Qt::WA_InputMethodEnabled);
        return typing(QStringLiteral("8093"))(d);
    });
    form.FormShow();
    verifyMessages(m_messages);
    QVERIFY(form.startupCompleted());
    QVERIFY(form.isVisible());
    QCOMPARE(seenCaption, QStringLiteral("パスワードダイアログ"));
    QVERIFY(passwordHidden);
    QVERIFY(inputMethodOff);
    QCOMPARE(form.passwordDialog()->findChild<QLabel*>()->text(),
             QStringLiteral("パスワードの入力 :"));

    const krb::AppState& s = form.state();
    QCOMPARE(s.WidthAllowance, 12);
    QCOMPARE(s.HeightAllowance, 8);
    QCOMPARE(s.TableFolder, env.data());
    QCOMPARE(s.ParamFilePath, env.prm());
    QCOMPARE(s.BinFolder, env.path(QStringLiteral("PDF")));
    QCOMPARE(s.AdminUserCD, QStringLiteral("KANRI"));
    QCOMPARE(s.UserCD, QStringLiteral("ZENKEN"));
    QCOMPARE(s.PcName, QStringLiteral("KAIJO-PC"));
    QVERIFY(!s.ServerMode);
    QVERIFY(!s.NoSaveOnExit);
    // All six table files loaded; each table is open, has rows and has an index.
    QCOMPARE(s.LoadedTableCount, 6);
    for (krb::ClientTable* t : form.tables().fileTables()) {
        QVERIFY2(t->Active() && t->RecordCount() > 0, qPrintable(t->Name()));
        QVERIFY(!t->IndexFieldNames().isEmpty());
    }
    // The parameter file was read.
    QCOMPARE(s.HyojiSettei.value(1), QStringLiteral("02"));
    QCOMPARE(s.PrnMode, QStringLiteral("1"));
    QCOMPARE(s.CurShusaiNM, QStringLiteral("A"));
    QCOMPARE(s.CurTantoRyakusyo, QStringLiteral("C"));
    // The rates in force are the rate rows in use.
    int inUse = 0;
    krb::ClientTable& rates = form.tables().cdsMainZeikn;
    for (rates.First(); !rates.Eof(); rates.Next())
        inUse += rates.FieldByName(schema::zeiritsu::ShiyoFlag).AsString() == "1" ? 1 : 0;
    QVERIFY(inUse > 0);
    QCOMPARE(form.tables().cdsSZEI.RecordCount(), inUse);
    // Loading the rates leaves CurZeiritsu at a default CommissionRate.
    QCOMPARE(s.CurZeiritsu, krb::CommissionRate());
    // The operator stamped into new rows, and the blocked groups.
    auto& service = dynamic_cast<krb::LocalDataService&>(form.dataService());
    QCOMPARE(service.op().userCd, QStringLiteral("ZENKEN"));
    QCOMPARE(service.op().pcName, QStringLiteral("KAIJO-PC"));
    // With PROTECT "00011", GTN100IF stays enabled while GTN400IF and GTN500IF are disabled.
    QVERIFY(form.menu().action(QStringLiteral("GTN100IF"))->isEnabled());
    QVERIFY(!form.menu().action(QStringLiteral("GTN400IF"))->isEnabled());
    QVERIFY(!form.menu().action(QStringLiteral("GTN500IF"))->isEnabled());
}

void TestStartup::missingSetting_data()
{
    QTest::addColumn<QString>("key");     // removed; "*" removes the whole file
    QTest::addColumn<QString>("value");   // when not empty: written instead of removing
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("noSaveOnExit");
    const QString size = QStringLiteral("フォームサイズ設定セクションが見つかりません。");
    // The size, directory and lock keys stop the start with NoSaveOnExit set. A missing USER stops
    // it without that flag.
    QTest::newRow("WIDTH") << "SIZE/WIDTH" << "" << size << true;
    QTest::newRow("HEIGTH") << "SIZE/HEIGTH" << "" << size << true;
    QTest::newRow("PRMDIR") << "DIR/PRMDIR" << ""
                            << "パス設定ファイル(KRB.INI)が\\ENV ホルダーに見つかりません。" << true;
    QTest::newRow("BUPDIR") << "DIR/BUPDIR" << ""
                            << "バックアップパス設定セクションが見つかりません。" << true;
    QTest::newRow("PROTECT") << "LOCK/PROTECT" << ""
                             << "ブロックコード設定セクションが見つかりません。" << true;
    QTest::newRow("CDSONOFF") << "LOCK/CDSONOFF" << ""
                              << "データベースコード設定セクションが見つかりません。" << true;
    // BUPDIR present but with the value USERERROR gives the same message as a missing BUPDIR.
    QTest::newRow("BUPDIR is USERERROR") << "DIR/BUPDIR" << "USERERROR"
                                         << "バックアップパス設定セクションが見つかりません。"
                                         << true;
    // With no KRB.INI the first check to fail is the size section, and the message goes on with
    // the path searched.
    QTest::newRow("no KRB.INI") << "*" << "" << size << true;
    QTest::newRow("USER") << "USERNAME/USER" << "" << "設定ファイルがありません。" << false;
}

void TestStartup::missingSetting()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, message);
    QFETCH(bool, noSaveOnExit);
    Environment env;
    // For "*", remove finds no such key, so the full settings are written and the file is deleted
    // just below.
    if (value.isEmpty()) env.remove(key);
    else env.set(key, value);
    QVERIFY(env.writeIni());
    if (key == "*") QVERIFY(QFile::remove(env.ini()));
    // Nothing in the table folder may change when the start stops.
    const auto before = snapshot(env.data());

    TMainForm& form = makeForm(env);
    m_messages.expect(Kind::Error, message);
    form.FormShow();
    verifyMessages(m_messages);
    QCOMPARE(m_messages.shown().size(), 1);
    // Without the file, the message goes on to say where it was looked for.
    const QString shown = m_messages.shown().first().text;
    // The native path of KRB.INI appears only when the file itself is missing.
    QCOMPARE(shown.contains(QDir::toNativeSeparators(env.ini())), key == "*");
    if (key == "*") QVERIFY(shown.startsWith(message));
    QVERIFY(!form.startupCompleted());
    QCOMPARE(form.state().NoSaveOnExit, noSaveOnExit);
    QVERIFY(!form.isVisible());
    QCOMPARE(snapshot(env.data()), before);
}

void TestStartup::sizeNotAnInteger_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("WIDTH letters") << "SIZE/WIDTH" << "abc";
    QTest::newRow("HEIGTH decimal") << "SIZE/HEIGTH" << "1.5";
    // An empty written value ("WIDTH=") differs from a removed key: it reaches the integer check
    // and gives "'' は整数値ではありません" instead of the missing-section message.
    QTest::newRow("WIDTH empty") << "SIZE/WIDTH" << "";
}

void TestStartup::sizeNotAnInteger()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    Environment env;
    env.set(key, value);
    QVERIFY(env.writeIni());
    const auto before = snapshot(env.data());

    TMainForm& form = makeForm(env);
    m_messages.expect(Kind::Error, QStringLiteral("'%1' は整数値ではありません").arg(value));
    form.FormShow();
    verifyMessages(m_messages);
    // The start stops before the tables load and before the password dialog exists, and
    // NoSaveOnExit stays false.
    QVERIFY(!form.state().NoSaveOnExit);
    QCOMPARE(form.state().LoadedTableCount, 0);
    QCOMPARE(form.tables().cdsMainKaiin.RecordCount(), 0);
    QVERIFY(!form.passwordDialog());
    QVERIFY(!form.isVisible());
    QCOMPARE(snapshot(env.data()), before);
}

void TestStartup::laterFailuresStopTheStart_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("message");
    // The computer name "000000" counts as a failure to get the name. PRMDIR naming a folder, or a
    // file in a folder that doesn't exist, fails the parameter-file access.
    QTest::newRow("no computer name") << "pc" << "コンピュータ名取得に失敗しています。";
    QTest::newRow("parameter file is a folder") << "prm" << "パラメータ設定ファイルアクセス失敗。";
    QTest::newRow("parameter folder missing") << "prmdir" << "パラメータ設定ファイルアクセス失敗。";
}

void TestStartup::laterFailuresStopTheStart()
{
    QFETCH(QString, failure);
    QFETCH(QString, message);
    Environment env;
    if (failure == "prm") env.set(QStringLiteral("DIR/PRMDIR"), env.path(QStringLiteral("ENV")));
    if (failure == "prmdir")
        env.set(QStringLiteral("DIR/PRMDIR"), env.path(QStringLiteral("NONE/KRB.PRM")));
    QVERIFY(env.writeIni());
    // The whole installation, ENV included, is compared, since PRMDIR may point into ENV.
    const auto before = snapshot(env.path(QString()));

    TMainForm& form = makeForm(env, [failure] {
        return failure == "pc" ? QStringLiteral("000000") : QStringLiteral("PC");
    });
    m_messages.expect(Kind::Error, message);
    form.FormShow();
    verifyMessages(m_messages);
    QVERIFY(!form.startupCompleted());
    QVERIFY(!form.state().NoSaveOnExit);
    // These failures come after the tables are loaded: all six are in, yet the start stops.
    QCOMPARE(form.state().LoadedTableCount, 6);
    QVERIFY(!form.isVisible());
    QCOMPARE(snapshot(env.path(QString())), before);
}

void TestStartup::cdsOnOff_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("serverMode");
    // Only "OFF" in upper case selects the server mode; "off", "Y" and any other value stay local.
    QTest::newRow("ON") << "ON" << false;
    QTest::newRow("on") << "on" << false;
    QTest::newRow("Y") << "Y" << false;
    QTest::newRow("off in lower case") << "off" << false;
    QTest::newRow("OFF") << "OFF" << true;
}

void TestStartup::cdsOnOff()
{
    QFETCH(QString, value);
    QFETCH(bool, serverMode);
    Environment env;
    env.set(QStringLiteral("LOCK/CDSONOFF"), value);
    QVERIFY(env.writeIni());
    TMainForm& form = makeForm(env);
    // No APPSVR settings and no server module are given here, so the server mode fails to connect
    // and no password dialog comes.
    if (serverMode) {
        m_messages.expect(Kind::Error,
                          QStringLiteral("アプリケーションサーバーとの接続に失敗しました。"));
    } else {
        m_messages.onDialog(typing(QStringLiteral("8093")));
    }
    form.FormShow();
    verifyMessages(m_messages);
    QCOMPARE(form.state().ServerMode, serverMode);
    QCOMPARE(form.startupCompleted(), !serverMode);
    QVERIFY(!form.state().NoSaveOnExit);
}

void TestStartup::missingTableFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("members") << "会員マスタ.CDS" << "会員ＣＤＳ がありません";
    QTest::newRow("staff") << "担当者マスタ.CDS" << "担当者ＣＤＳがありません。";
    // The table files in the demo folder, each with the confirmation shown when it is absent.
    QTest::newRow("products") << "商品マスタ.CDS" << "旧商品マスタ、または商品ＣＤＳがありません。";
    QTest::newRow("rates") << "消費税マスタ.CDS" << "税率ＣＤＳがありません。";
    QTest::newRow("numbering") << "採番データ.CDS" << "採番ＣＤＳ がありません。";
    QTest::newRow("statements") << "計算書データ.CDS" << "計算書ＣＤＳがありません。";
}

// A missing file leaves its table empty, the start goes on, and the exit creates the file
// from the table, saving the other five as well.
void TestStartup::missingTableFile()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    Environment env;
    QVERIFY(env.writeIni());
    QVERIFY(QFile::remove(env.table(file)));
    // The rates table also feeds the rates in force, so its absence adds a second, error message.
    const bool rates = file == QStringLiteral("消費税マスタ.CDS");

    TMainForm& form = makeForm(env);
    m_messages.expect(Kind::Confirm, message);
    if (rates) m_messages.expect(Kind::Error, QStringLiteral("消費税取得に失敗しました。"));
    m_messages.onDialog(typing(QStringLiteral("8093")));
    form.FormShow();
    verifyMessages(m_messages);
    QVERIFY(form.startupCompleted());
    QCOMPARE(form.state().LoadedTableCount, 5);
    // A missing file counts only as not loaded: five are in, and its table is open, empty and
    // indexed by its layout.
    QCOMPARE(form.tableFiles().status(file), FileStatus::Missing);
    krb::ClientTable& table = *form.tables().tableForFile(file);
    QVERIFY(table.Active());
    QCOMPARE(table.RecordCount(), 0);
    QCOMPARE(table.IndexFieldNames(), krb::layouts::layoutForFile(file)->indexNames);

    // The exit writes the empty table to a new file, and the other five get .bak copies.
    QVERIFY(form.close());
    verifyMessages(m_messages);
    QVERIFY(QFile::exists(env.table(file)));
    QCOMPARE(rowsIn(env.table(file)), 0);
    for (const krb::TableLayout& l : krb::layouts::tableFiles())
        if (l.fileName != file) QVERIFY(QFile::exists(env.table(l.fileName) + ".bak"));
}

void TestStartup::corruptedTableFileIsLeftAlone()
{
    Environment env;
    QVERIFY(env.writeIni());
    const QString members = QStringLiteral("会員マスタ.CDS");
    const QString statements = QStringLiteral("計算書データ.CDS");
    QByteArray damaged = readFile(env.table(statements));
    // XOR with 0x55 changes one byte in the middle of the statements file, so its header may look
    // right while its contents are damaged.
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x55);
    QVERIFY(writeFile(env.table(statements), damaged));
    QVERIFY(writeFile(env.table(members), "not a table file"));
    const QString products = QStringLiteral("商品マスタ.CDS");
    QVERIFY(writeFile(env.table(products), "not a table file either"));

    TMainForm& form = makeForm(env);
    // Unreadable files give the same confirmations as missing ones.
    m_messages.expect(Kind::Confirm, QStringLiteral("会員ＣＤＳ がありません"));
    m_messages.expect(Kind::Confirm,
                      QStringLiteral("旧商品マスタ、または商品ＣＤＳがありません。"));
    m_messages.expect(Kind::Confirm, QStringLiteral("計算書ＣＤＳがありません。"));
    m_messages.onDialog(typing(QStringLiteral("8093")));
    form.FormShow();
    verifyMessages(m_messages);
    // Unreadable differs from Missing: such a file must not be overwritten at exit.
    QCOMPARE(form.tableFiles().status(members), FileStatus::Unreadable);
    QCOMPARE(form.tableFiles().status(statements), FileStatus::Unreadable);
    QVERIFY(form.tables().cdsMainKaiin.Active());
    QCOMPARE(form.tables().cdsMainKaiin.RecordCount(), 0);
    // An unreadable product file leaves the product table closed.
    QVERIFY(!form.tables().cdsMainSyohn.Active());

    // The exit leaves the unreadable files byte for byte and makes no .bak for them, while
    // readable tables such as the staff master are saved.
    QVERIFY(form.close());
    QCOMPARE(readFile(env.table(members)), QByteArray("not a table file"));
    QCOMPARE(readFile(env.table(products)), QByteArray("not a table file either"));
    QCOMPARE(readFile(env.table(statements)), damaged);
    QVERIFY(!QFile::exists(env.table(members) + ".bak"));
    QVERIFY(!QFile::exists(env.table(statements) + ".bak"));
    QVERIFY(QFile::exists(env.table(QStringLiteral("担当者マスタ.CDS")) + ".bak"));
}

void TestStartup::noRateInUse()
{
    Environment env;
    QVERIFY(env.writeIni());
    const krb::TableLayout layout = krb::layouts::zeiritsu();
    krb::ClientTable rates(layout.tableName, layout.fields);
    // An empty but valid rates file: it loads, yet no row is in use, so the rates in force cannot
    // be found.
    rates.CreateDataSet();
    rates.SaveToFile(env.table(layout.fileName));

    TMainForm& form = makeForm(env);
    m_messages.expect(Kind::Error, QStringLiteral("消費税取得に失敗しました。"));
    m_messages.onDialog(typing(QStringLiteral("8093")));
    form.FormShow();
    verifyMessages(m_messages);
    QVERIFY(form.startupCompleted());
    // The start still completes, with no rates in force.
    QCOMPARE(form.tables().cdsSZEI.RecordCount(), 0);
}

void TestStartup::password_data()
{
    QTest::addColumn<QString>("setting");  // password whose hash is configured; "" none
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("accepted");
    // The default password is accepted only while no PASSWORD/HASH is set. A trailing blank or
    // empty text is refused, and Escape cancels even with the right text.
    QTest::newRow("default, right") << "" << "8093" << int(Qt::Key_Return) << true;
    QTest::newRow("default, wrong") << "" << "8094" << int(Qt::Key_Return) << false;
    QTest::newRow("default, blank after") << "" << "8093 " << int(Qt::Key_Return) << false;
    QTest::newRow("default, empty") << "" << "" << int(Qt::Key_Return) << false;
    QTest::newRow("default, cancelled") << "" << "8093" << int(Qt::Key_Escape) << false;
    QTest::newRow("hash, right") << "kaijo2015" << "kaijo2015" << int(Qt::Key_Return) << true;
    QTest::newRow("hash, default refused") << "kaijo2015" << "8093" << int(Qt::Key_Return)
                                           << false;
    QTest::newRow("hash, cancelled") << "kaijo2015" << "kaijo2015" << int(Qt::Key_Escape)
                                     << false;
}

void TestStartup::password()
{
    QFETCH(QString, setting);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(bool, accepted);
    Environment env;
    if (!setting.isEmpty())
        env.set(QStringLiteral("PASSWORD/HASH"), krb::password::hash(setting, 1000));
    QVERIFY(env.writeIni());
    const auto before = snapshot(env.data());

    TMainForm& form = makeForm(env);
    m_messages.onDialog(typing(typed, Qt::Key(key)), QStringLiteral("パスワードダイアログ"));
    form.FormShow();
    verifyMessages(m_messages);
    // A refused password shows no message after the dialog.
    QCOMPARE(m_messages.shown().size(), 1);  // the dialog, and no message after it
    QCOMPARE(form.startupCompleted(), accepted);
    QCOMPARE(form.isVisible(), accepted);
    // The dialog's password text is cleared whether or not it was accepted.
    QVERIFY(form.passwordDialog()->password().isEmpty());
    // A refused start writes nothing to the table folder.
    if (!accepted) QCOMPARE(snapshot(env.data()), before);
}

void TestStartup::malformedPasswordSetting()
{
    Environment env;
    // A plain password in place of a stored hash is rejected, and the error names the section and
    // key.
    env.set(QStringLiteral("PASSWORD/HASH"), QStringLiteral("8093"));
    QVERIFY(env.writeIni());
    TMainForm& form = makeForm(env);
    m_messages.expect(Kind::Error, QStringLiteral("[PASSWORD] HASH"));
    form.FormShow();
    verifyMessages(m_messages);
    QVERIFY(!form.startupCompleted());
    QVERIFY(!form.isVisible());
}

void TestStartup::closingWithAScreenOpenIsRefused()
{
    Environment env;
    QVERIFY(env.writeIni());
    QVERIFY(startReady(env));
    TMainForm& form = *m_form;
    // Opens a screen so that an exit has to be refused.
    form.choose(QStringLiteral("INFO"));
    QVERIFY(form.anyScreenOpen());
    // The refusal text with the system-error lines that end these messages.
    const QString refusal = QStringLiteral("すべての画面を閉じてください。") + krb::test::kSysErrLines;
    m_messages.expect(Kind::Error, refusal);
    QVERIFY(!form.close());
    m_messages.expect(Kind::Error, refusal);
    // Ctrl+Z, the system-exit key, is refused the same way as the close box.
    QTest::keyClick(form.mdiArea(), Qt::Key_Z, Qt::ControlModifier);
    verifyMessages(m_messages);
    QVERIFY(form.isVisible());
    // A refused exit saves nothing, so no .bak appears.
    QVERIFY(!QFile::exists(env.table(QStringLiteral("採番データ.CDS")) + ".bak"));

    // Once no screen is open, the same close succeeds and saves.
    form.mdiArea()->closeAllSubWindows();
    QVERIFY(form.close());
    QVERIFY(QFile::exists(env.table(QStringLiteral("採番データ.CDS")) + ".bak"));
}

void TestStartup::exitSavesParameterFileAndTables_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("close box") << "close";
    QTest::newRow("システム終了 by Ctrl+Z") << "key";
    QTest::newRow("システム終了 from the menu") << "menu";
}

void TestStartup::exitSavesParameterFileAndTables()
{
    QFETCH(QString, how);
    Environment env;
    QVERIFY(env.writeIni());
    QVERIFY(startReady(env));
    TMainForm& form = *m_form;
    // Row counts before the exit, to compare with what the saved files hold afterwards.
    QMap<QString, int> rows;
    for (const krb::TableLayout& l : krb::layouts::tableFiles())
        rows[l.fileName] = form.tables().tableForFile(l.fileName)->RecordCount();
    form.state().CurShusaiNM = QStringLiteral("東京交換会");
    // Leading and trailing blanks are expected to be dropped in the saved record.
    form.state().PrnName = QStringLiteral(" PDF ");

    if (how == "close") QVERIFY(form.close());
    else if (how == "key") QTest::keyClick(form.mdiArea(), Qt::Key_Z, Qt::ControlModifier);
    else form.menu().action(QStringLiteral("Z1"))->trigger();
    QVERIFY(!form.isVisible());

    // The saved record keeps the display fields and PrnMode, puts the trimmed printer name "PDF"
    // in place of "P1", and stores the new organizer name in Shift JIS in place of "A".
    QCOMPARE(readFile(env.prm()), "00,02,01,03,04,05,06,07,08,09,10,:1:PDF:"
                                     + krb::toSjis(u"東京交換会") + ":0001:B:C:\r");
    for (const krb::TableLayout& l : krb::layouts::tableFiles()) {
        QVERIFY2(QFile::exists(env.table(l.fileName) + ".bak"), qPrintable(l.fileName));
        QCOMPARE(rowsIn(env.table(l.fileName)), rows[l.fileName]);
    }
}

void TestStartup::failedSaveKeepsTheWindowOpen_data()
{
    QTest::addColumn<QString>("blocked");
    QTest::addColumn<QString>("message");
    QTest::newRow("table folder gone") << "data" << "次の表ファイルを保存できませんでした";
    QTest::newRow("parameter file blocked") << "prm" << "パラメータ設定ファイルアクセス失敗。";
}

namespace {

// Returns the service's result code and drops the result and error packets. FindOrAddKaiin for a
// new name gives 1 in these tests, UpdateDempyo gives 0.
int callService(TMainForm& form, const krb::Request& request, const krb::DataPacket& input)
{
    QList<krb::DataPacket> results;
    krb::DataPacket errors;
    return form.dataService().call(request, input, results, errors);
}

std::vector<krb::journalfile::Record> journalRecords(const QString& folder)
{
    // Reads the records of the journal file kept in that folder.
    return krb::journalfile::scan(QDir(folder).filePath(krb::journalfile::fileName())).records;
}

}  // namespace

// A table folder that is gone: the exit says which files and that their edits stay in the
// journal, and Yes ends the program without saving them.
void TestStartup::failedSaveCanEndWithoutSaving()
{
    Environment env;
    const QString prm = startWithParameterFile(env);
    QVERIFY(!prm.isEmpty());
    TMainForm& form = *m_form;
    // One journaled change, so the journal holds something the exit cannot save.
    QCOMPARE(callService(form, krb::requests::FindOrAddKaiin,
                         krb::test::memberLookupRequest(QStringLiteral("新しい買方"))),
             1);
    const QString moved = env.path(QStringLiteral("moved"));
    QVERIFY(QDir().rename(env.data(), moved));
    // A plain file where the table folder was: saving any table into it fails.
    QVERIFY(writeFile(env.data(), "x"));

    m_messages.expect(Kind::YesNo, QStringLiteral("保存せずに終了します。よろしいですか？"),
                      Answer::Yes);
    QVERIFY(form.close());
    verifyMessages(m_messages);
    QVERIFY(!form.isVisible());
    // The Yes/No question is the last message; it lists all six files and says their changes stay
    // in the journal.
    const QString asked = m_messages.shown().constLast().text;
    for (const krb::TableLayout& l : krb::layouts::tableFiles())
        QVERIFY2(asked.contains(l.fileName), qPrintable(l.fileName));
    QVERIFY(asked.contains(QStringLiteral("これらの表への更新はジャーナル（KRB.JNL）に残っています。")));
    // Nothing was written into the moved folder, and the journal there still holds the one change.
    QVERIFY(!QFile::exists(moved + "/採番データ.CDS.bak"));
    // What the exit could not save is still in the journal beside the tables.
    QCOMPARE(journalRecords(moved).size(), size_t(1));
}

// The parameter file only remembers choices: the exit may end without it, and the tables
// are saved all the same.
void TestStartup::unwritableParameterFileCanEndWithoutIt()
{
    Environment env;
    const QString prm = startWithParameterFile(env);
    QVERIFY(!prm.isEmpty());
    TMainForm& form = *m_form;
    QVERIFY(QFile::remove(prm));
    // A folder in place of the parameter file makes writing it fail.
    QVERIFY(QDir().mkdir(prm));

    m_messages.expect(Kind::Error, QStringLiteral("パラメータ設定ファイルアクセス失敗。"));
    m_messages.expect(Kind::YesNo, QStringLiteral("保存せずに終了します。よろしいですか？"),
                      Answer::Yes);
    QVERIFY(form.close());
    verifyMessages(m_messages);
    const QString asked = m_messages.shown().constLast().text;
    // The question names the parameter file that could not be saved.
    QVERIFY2(asked.contains(QStringLiteral("パラメータ設定ファイルを保存できませんでした。"))
                 && asked.contains(QDir::toNativeSeparators(prm)),
             qPrintable(asked));
    // The tables were saved before or despite the parameter-file failure.
    for (const krb::TableLayout& l : krb::layouts::tableFiles())
        QVERIFY2(QFile::exists(env.table(l.fileName) + ".bak"), qPrintable(l.fileName));
}

void TestStartup::failedSaveKeepsTheWindowOpen()
{
    QFETCH(QString, blocked);
    QFETCH(QString, message);
    Environment env;
    const QString prm = startWithParameterFile(env);
    QVERIFY(!prm.isEmpty());
    TMainForm& form = *m_form;

    // Put something in the way of the save: a plain file where the table folder was, or a
    // folder where the parameter file was.
    const QString moved = env.path(QStringLiteral("moved"));
    // The blocked thing is moved aside and something of the wrong kind is put in its place.
    const QString target = blocked == "data" ? env.data() : prm;
    QVERIFY(QDir().rename(target, moved));
    if (blocked == "data") QVERIFY(writeFile(target, "x"));
    else QVERIFY(QDir().mkdir(target));

    // A blocked parameter file shows its own error before the question; a blocked folder goes
    // straight to the question.
    if (blocked != "data") m_messages.expect(Kind::Error, message);
    m_messages.expect(Kind::YesNo, QStringLiteral("保存せずに終了します。よろしいですか？"),
                      Answer::No);
    // Answering No keeps the program open and nothing is saved.
    QVERIFY(!form.close());
    verifyMessages(m_messages);
    QVERIFY(form.isVisible());
    QVERIFY(!QFile::exists(moved + "/採番データ.CDS.bak"));

    // The blocker removed and the original put back, the next close saves normally.
    QVERIFY(blocked == "data" ? QFile::remove(target) : QDir(target).removeRecursively());
    QVERIFY(QDir().rename(moved, target));
    QVERIFY(form.close());
    QVERIFY(QFile::exists(env.table(QStringLiteral("採番データ.CDS")) + ".bak"));
}

void TestStartup::folderHeldByAnotherWriterStopsTheStart()
{
    Environment env;
    QVERIFY(env.writeIni());
    // Another writer holds the table folder exclusively under the role "krbtool import".
    krb::FolderLock tool(env.data(), QStringLiteral("krbtool import"));
    QCOMPARE(tool.acquire(krb::FolderLock::Mode::Exclusive), krb::FolderLock::Result::Acquired);
    const auto before = snapshot(env.path(QString()));

    TMainForm& form = makeForm(env);
    // The refusal names the holder's role after "使用中: ".
    m_messages.expect(Kind::Error, QStringLiteral("使用中: krbtool import"));
    form.FormShow();
    verifyMessages(m_messages);
    QVERIFY(!form.startupCompleted());
    QVERIFY(form.state().NoSaveOnExit);
    // No table is loaded and NoSaveOnExit is set, so the exit must not write either.
    QCOMPARE(form.tableFiles().loadedCount(), 0);
    QVERIFY(!form.isVisible());
    // The form is destroyed before the snapshot, so its teardown is also shown to write nothing.
    m_form.reset();
    QCOMPARE(snapshot(env.path(QString())), before);
}

void TestStartup::folderStaysLockedUntilTheExitSave()
{
    Environment env;
    QVERIFY(env.writeIni());
    QVERIFY(startReady(env));
    krb::FolderLock tool(env.data(), QStringLiteral("krbtool import"));
    // While the program runs, even a shared request is refused, and the holder shows the program's
    // role.
    QCOMPARE(tool.acquire(krb::FolderLock::Mode::Shared), krb::FolderLock::Result::Busy);
    QVERIFY(tool.holder().has_value());
    QCOMPARE(tool.holder()->role, QStringLiteral("カルネダ"));
    QVERIFY(m_form->close());
    // The close released the folder, so an exclusive lock is now granted.
    QCOMPARE(tool.acquire(krb::FolderLock::Mode::Exclusive), krb::FolderLock::Result::Acquired);
}

void TestStartup::unsavedRequestsAreRestoredAtStart()
{
    Environment env;
    QVERIFY(env.writeIni());
    QVERIFY(startReady(env));
    const int lines = m_form->tables().cdsMainKeisan.RecordCount();
    // A slip of 25 lines, which adds 25 rows to the statement table.
    const krb::DataPacket slip = krb::test::newSlipRequest(
        QStringLiteral("東京"), QStringLiteral("2024/05/01"), QStringLiteral("山田"), 25);
    QCOMPARE(callService(*m_form, krb::requests::UpdateDempyo, slip), 0);
    QCOMPARE(callService(*m_form, krb::requests::FindOrAddKaiin,
                         krb::test::memberLookupRequest(QStringLiteral("新しい買方"))),
             1);
    const QStringList rows = krb::test::allRows(m_form->tables());
    // The journal now holds the slip and the new member, neither saved to the table files.
    m_form.reset();  // gone without its exit, as when the process is killed

    // The next start replays both journal records and says so.
    m_messages.expect(Kind::Info, QStringLiteral("ジャーナル（KRB.JNL）から 2 件の更新を復元しました。"));
    QVERIFY(startReady(env));
    // Both the 25 slip rows and every other row come back exactly as they were.
    QCOMPARE(m_form->tables().cdsMainKeisan.RecordCount(), lines + 25);
    QCOMPARE(krb::test::allRows(m_form->tables()), rows);

    // The exit saves every table and empties the journal; the next start restores nothing.
    QVERIFY(m_form->close());
    // A successful exit saves all tables and empties the journal.
    QVERIFY(journalRecords(env.data()).empty());
    // No restore message is scripted, so a restore here would fail the test in cleanup.
    QVERIFY(startReady(env));
    QCOMPARE(krb::test::allRows(m_form->tables()), rows);
}

void TestStartup::unreadableTableKeepsTheJournal()
{
    Environment env;
    QVERIFY(env.writeIni());
    const QString members = QStringLiteral("会員マスタ.CDS");
    // The member file cannot be read, so its table starts empty and cannot be saved at exit.
    QVERIFY(writeFile(env.table(members), "not a table file"));
    TMainForm& form = makeForm(env);
    m_messages.expect(Kind::Confirm, QStringLiteral("会員ＣＤＳ がありません"));
    m_messages.onDialog(typing(QStringLiteral("8093")));
    form.FormShow();
    QVERIFY(form.startupCompleted());
    QCOMPARE(callService(form, krb::requests::FindOrAddKaiin,
                         krb::test::memberLookupRequest(QStringLiteral("新しい買方"))),
             1);

    // The exit leaves the unreadable file alone and says the change is still in the journal.
    m_messages.expect(Kind::Info, QStringLiteral("今回の更新はジャーナル（KRB.JNL）に残っています。"));
    QVERIFY(form.close());
    verifyMessages(m_messages);
    QCOMPARE(readFile(env.table(members)), QByteArray("not a table file"));
    // The one change made is still recorded in the journal.
    QCOMPARE(journalRecords(env.data()).size(), size_t(1));
}

namespace {

// The far side of the server connection in these tests: the in-program service over
// tables of its own, which may refuse the connection or force answers. It records what the
// program's connection was made with and sent.
struct ServerStub
{
    // The server's own tables, filled from the demo files by useServer.
    krb::MainTables tables;
    krb::test::FakeDataService data{tables};
    // Whether StubLink::open accepts the connection.
    bool opens = true;
    // The settings the module passed when it built its link; empty until a link is made.
    std::optional<krb::ClientSettings> settings;
    krb::Operator op;
    // Stored so a test can call it as the server would on refusing a usage entry.
    std::function<void()> usageRefused;
    // The last packet sent, so a test can decode what the program sent.
    krb::DataPacket lastInput;

    std::unique_ptr<krb::TdmlP100C> module();
};

class StubLink : public krb::AppServerLink
{
public:
    explicit StubLink(ServerStub& stub) : m_stub(stub) {}
    bool open() override { return m_stub.opens; }
    void setOperator(const krb::Operator& op) override { m_stub.op = op; }
    void setUsageRefusedHandler(std::function<void()> handler) override
    {
        m_stub.usageRefused = std::move(handler);
    }
    using DataService::call;
    int call(const QString& programId, const QString& code, const krb::DataPacket& input,
             QList<krb::DataPacket>& results, krb::DataPacket& errors) override
    {
        m_stub.lastInput = input;
        return m_stub.data.call(programId, code, input, results, errors);
    }

private:
    ServerStub& m_stub;
};

std::unique_ptr<krb::TdmlP100C> ServerStub::module()
{
    // The factory records the settings and returns a link bound to this stub. The stub must
    // outlive the module, which holds this; the tests declare the stub before the module, so the
    // module is destroyed first.
    return std::make_unique<krb::TdmlP100C>([this](const krb::ClientSettings& s) {
        settings = s;
        return std::make_unique<StubLink>(*this);
    });
}

// The installation's shared secret in its stored form, as krbtool writes it.
const QString& storedSecret()
{
    // Computed once on first use and then shared by every test in the process.
    static const QString stored = krb::password::hash(QStringLiteral("合言葉-secret"), 1000);
    return stored;
}

// A configuration for the server mode on the environment's demo tables, which the
// server stub serves.
void useServer(Environment& env, ServerStub& stub)
{
    // OFF selects the server mode, pointed at the stub's address and port with the stored secret.
    env.set(QStringLiteral("LOCK/CDSONOFF"), QStringLiteral("OFF"));
    env.set(QStringLiteral("APPSVR/HOST"), QStringLiteral("127.0.0.1"));
    env.set(QStringLiteral("APPSVR/PORT"), QStringLiteral("7401"));
    env.set(QStringLiteral("APPSVR/SECRET"), storedSecret());
    stub.tables.createAll();
    // The stub serves the same demo rows the local folder holds.
    krb::MainTableFiles(stub.tables).loadAll(env.data());
}

}  // namespace

void TestStartup::serverModeWorksThroughTheServer_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("certificate");
    QTest::newRow("address, no TLS") << "127.0.0.1" << "";
    // A host name with a certificate path written with backslashes.
    QTest::newRow("host name, pinned certificate") << "kaijo-server" << "C:\\KRB\\server.crt";
}

// The screens' requests go to the server; the local folder is read at start but never
// locked, journaled or written, while the parameter file is.
void TestStartup::serverModeWorksThroughTheServer()
{
    QFETCH(QString, host);
    QFETCH(QString, certificate);
    Environment env;
    ServerStub stub;
    useServer(env, stub);
    env.set(QStringLiteral("APPSVR/HOST"), host);
    if (!certificate.isEmpty()) env.set(QStringLiteral("APPSVR/TLSCERT"), certificate);
    QVERIFY(env.writeIni());
    const auto before = snapshot(env.data());
    std::unique_ptr<krb::TdmlP100C> module = stub.module();
    m_serverModule = module.get();
    // What the screens and the long-lived dialogs are given.
    QList<const krb::DataService*> given;
    // Records which data service the screen and the long-lived dialog are given.
    m_screens.addScreen(QStringLiteral("GTN1200"), [&](const krb::ScreenContext& c, TMainForm&) {
        given << &c.data;
        return new QWidget;
    });
    m_screens.addLongLivedDialog(QStringLiteral("GTN1110"),
                                 [&](const krb::ScreenContext& c, TMainForm&, QWidget* parent) {
                                     given << &c.data;
                                     return new QDialog(parent);
                                 });

    QVERIFY(startReady(env));
    TMainForm& form = *m_form;
    QVERIFY(form.state().ServerMode);
    form.choose(QStringLiteral("GTN1200IF"));
    // Both get the server module, not a local service.
    QCOMPARE(given, (QList<const krb::DataService*>{module.get(), module.get()}));
    form.mdiArea()->closeAllSubWindows();
    QVERIFY(stub.settings.has_value());
    QCOMPARE(stub.settings->host, host);
    QCOMPARE(stub.settings->port, quint16(7401));
    // The key the module was built with is derived from the stored secret.
    QCOMPARE(stub.settings->key, krb::secretKey(storedSecret()).value());
    // The certificate path arrives with forward slashes; empty when none is set.
    QCOMPARE(stub.settings->certificatePath, QString(certificate).replace('\\', '/'));
    QCOMPARE(stub.op.userCd, QStringLiteral("ZENKEN"));
    QCOMPARE(stub.op.pcName, QStringLiteral("KAIJO-PC"));
    // The rates in force are fetched from the server once, during the start.
    QCOMPARE(stub.data.calls(krb::requests::GetZeiritsuInUse), 1);
    QVERIFY(form.tables().cdsSZEI.RecordCount() > 0);

    // A change goes to the server's tables, not to the program's own.
    const int members = form.tables().cdsMainKaiin.RecordCount();
    QCOMPARE(callService(form, krb::requests::FindOrAddKaiin,
                         krb::test::memberLookupRequest(QStringLiteral("新しい買方"))),
             1);
    // The new member exists only in the server's tables.
    QCOMPARE(stub.tables.cdsMainKaiin.RecordCount(), members + 1);
    QCOMPARE(form.tables().cdsMainKaiin.RecordCount(), members);

    form.state().CurShusaiNM = QStringLiteral("東京交換会");
    QVERIFY(form.close());
    verifyMessages(m_messages);
    // The parameter file lies in the same folder here; everything else is as it was.
    auto after = snapshot(env.data());
    // PRMDIR points into DATA here, so KRB.PRM is removed from both snapshots and the rest must
    // match byte for byte.
    QVERIFY(after.remove(QStringLiteral("KRB.PRM")) == 1);
    auto tablesBefore = before;
    tablesBefore.remove(QStringLiteral("KRB.PRM"));
    QCOMPARE(after, tablesBefore);
    // The server mode never locks the local folder.
    QVERIFY(!QFile::exists(QDir(env.data()).filePath(krb::FolderLock::fileName())));
    QVERIFY(readFile(env.prm()).contains(krb::toSjis(u"東京交換会")));
}

void TestStartup::serverConnectionFails_data()
{
    QTest::addColumn<QString>("key");    // the APPSVR key changed
    QTest::addColumn<QString>("value");  // "-": the key is removed
    QTest::addColumn<bool>("opens");     // whether the server takes the connection
    QTest::addColumn<QString>("message");
    const QString noSettings = QStringLiteral("設定ファイルがありません。");
    const QString failed = QStringLiteral("アプリケーションサーバーとの接続に失敗しました。");
    // "-" removes the key. A secret given in the clear is treated as no secret. Port 70000 is an
    // integer but out of range, so it fails at connecting.
    QTest::newRow("no host") << "HOST" << "-" << true << noSettings;
    QTest::newRow("digits first, no address") << "HOST" << "1kaijo" << true << failed;
    QTest::newRow("no port") << "PORT" << "-" << true << "'' は整数値ではありません";
    QTest::newRow("port not a number") << "PORT" << "74a" << true << "'74a' は整数値ではありません";
    QTest::newRow("port out of range") << "PORT" << "70000" << true << failed;
    QTest::newRow("no secret") << "SECRET" << "-" << true << noSettings;
    QTest::newRow("secret in the clear") << "SECRET" << "himitsu" << true << noSettings;
    // All settings are valid, but the stub refuses the connection.
    QTest::newRow("server refuses") << "PORT" << "7401" << false << failed;
}

void TestStartup::serverConnectionFails()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, opens);
    QFETCH(QString, message);
    Environment env;
    ServerStub stub;
    useServer(env, stub);
    stub.opens = opens;
    if (value == "-") env.remove("APPSVR/" + key);
    else env.set("APPSVR/" + key, value);
    QVERIFY(env.writeIni());
    const auto before = snapshot(env.path(QString()));
    std::unique_ptr<krb::TdmlP100C> module = stub.module();
    m_serverModule = module.get();

    TMainForm& form = makeForm(env);
    m_messages.expect(Kind::Error, message);
    form.FormShow();
    verifyMessages(m_messages);
    QCOMPARE(m_messages.shown().size(), 1);
    QVERIFY(!form.startupCompleted());
    QVERIFY(!form.state().NoSaveOnExit);
    // The module never connected, and no request reached the server side.
    QVERIFY(!module->connected());
    QCOMPARE(stub.data.requests, QStringList());
    QVERIFY(!form.isVisible());
    // A failed connection writes nothing anywhere in the installation.
    QCOMPARE(snapshot(env.path(QString())), before);
}

// A reconnection whose usage entry the server refuses is a database error.
void TestStartup::refusedUsageEntryIsADatabaseError()
{
    Environment env;
    ServerStub stub;
    useServer(env, stub);
    QVERIFY(env.writeIni());
    std::unique_ptr<krb::TdmlP100C> module = stub.module();
    m_serverModule = module.get();
    QVERIFY(startReady(env));
    // The start installed the handler through setUsageRefusedHandler; calling it acts as a server
    // refusal.
    QVERIFY(stub.usageRefused);
    m_messages.expect(Kind::Error, QStringLiteral("オラクルデータベースエラー発生"));
    stub.usageRefused();
    verifyMessages(m_messages);
}

void TestStartup::ratesFromTheServerFail_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<QStringList>>("errorRows");
    QTest::addColumn<QStringList>("shown");  // the error dialog; "lost": the lost connection
    // With no rate in use the server returns 0 and no rows, which shows the no-error message text.
    QTest::newRow("connection lost") << int(krb::service::kConnectionLost)
                                     << QList<QStringList>{} << QStringList{"lost"};
    QTest::newRow("database error")
        << int(krb::service::kErrors) << QList<QStringList>{{"ORA-00942", "表がありません"}}
        << QStringList{"表がありません"};
    QTest::newRow("no rate in use") << 0 << QList<QStringList>{}
                                    << QStringList{krb::noErrorMessageText()};
}

// The rates in force come from the server; a failure there is shown as the server
// reports it, and the start goes on to the password.
void TestStartup::ratesFromTheServerFail()
{
    QFETCH(int, result);
    QFETCH(QList<QStringList>, errorRows);
    QFETCH(QStringList, shown);
    Environment env;
    ServerStub stub;
    useServer(env, stub);
    QVERIFY(env.writeIni());
    std::unique_ptr<krb::TdmlP100C> module = stub.module();
    m_serverModule = module.get();
    // The rates request returns result, with errorRows as its error packet.
    stub.data.force(krb::requests::GetZeiritsuInUse, result);
    stub.data.setErrors(errorRows);

    TMainForm& form = makeForm(env);
    QStringList seen;
    // A lost connection shows a confirmation, not the error dialog, so seen is filled by hand to
    // compare.
    if (shown == QStringList{"lost"}) {
        m_messages.expect(Kind::Confirm, krb::connectionLostText());
        seen = shown;
    } else {
        krb::test::expectErrorDialog(m_messages, &seen);
    }
    m_messages.onDialog(typing(QStringLiteral("8093")), QStringLiteral("パスワードダイアログ"));
    form.FormShow();
    verifyMessages(m_messages);
    QCOMPARE(seen, shown);
    QVERIFY(form.startupCompleted());
    // The start completes after the password, with no rates in force.
    QCOMPARE(form.tables().cdsSZEI.RecordCount(), 0);
}

void TestStartup::usageLogIsSentToTheServer_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<QStringList>>("errorRows");
    QTest::addColumn<QStringList>("shown");  // the error dialog; "lost": the lost connection
    QTest::newRow("taken") << 0 << QList<QStringList>{} << QStringList{};
    QTest::newRow("connection lost") << int(krb::service::kConnectionLost)
                                     << QList<QStringList>{} << QStringList{"lost"};
    // Among database errors the ORA row is shown, trimmed. A SYS row is shown alone, while
    // ordinary errors are shown as "code|text", one per row.
    QTest::newRow("database error")
        << int(krb::service::kErrors)
        << QList<QStringList>{{"E00001", "先の行"}, {"ORA-01017", " ログオンが拒否されました "}}
        << QStringList{"ログオンが拒否されました"};
    QTest::newRow("system error")
        << int(krb::service::kErrors) << QList<QStringList>{{"SYS00002", "停止しています"}}
        << QStringList{"停止しています"};
    QTest::newRow("ordinary errors")
        << int(krb::service::kErrors)
        << QList<QStringList>{{"E00001", "一つ目"}, {"E00002", "二つ目"}}
        << QStringList{"E00001|一つ目", "E00002|二つ目"};
}

// Ctrl+N in the server mode sends the usage row; the answer is shown as the usage log says.
void TestStartup::usageLogIsSentToTheServer()
{
    QFETCH(int, result);
    QFETCH(QList<QStringList>, errorRows);
    QFETCH(QStringList, shown);
    Environment env;
    ServerStub stub;
    useServer(env, stub);
    QVERIFY(env.writeIni());
    std::unique_ptr<krb::TdmlP100C> module = stub.module();
    m_serverModule = module.get();
    QVERIFY(startReady(env));
    // Forced after the start, so only the usage entry sent by Ctrl+N is affected.
    stub.data.force(krb::requests::UsageEntry, result);
    stub.data.setErrors(errorRows);

    QStringList seen;
    if (shown == QStringList{"lost"}) {
        m_messages.expect(Kind::Confirm, krb::connectionLostText());
        seen = shown;
    } else if (!shown.isEmpty()) {
        // Only a failing answer shows a dialog; a taken entry shows nothing.
        krb::test::expectErrorDialog(m_messages, &seen);
    }
    QTest::keyClick(m_form->mdiArea(), Qt::Key_N, Qt::ControlModifier);
    verifyMessages(m_messages);
    QCOMPARE(seen, shown);
    QCOMPARE(stub.data.calls(krb::requests::UsageEntry), 1);
    krb::ClientTable sent;
    // The sent packet decoded into one row with the purpose, the user and the computer name.
    sent.SetData(stub.lastInput);
    QCOMPARE(sent.RecordCount(), 1);
    QCOMPARE(sent.FieldByName(schema::usageLog::ShiyoYoto).AsString(), QStringLiteral("起動開始"));
    QCOMPARE(sent.FieldByName(schema::usageLog::ShiyosyaNM).AsString(), QStringLiteral("ZENKEN"));
    QCOMPARE(sent.FieldByName(schema::usageLog::ShiyoSochiNM).AsString(),
             QStringLiteral("KAIJO-PC"));
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
