#pragma once

#include "data/currency.h"
#include "data/main_tables.h"
#include "app_core/app_state.h"
#include "app_core/main_table_files.h"
#include "app_core/screen_context.h"
#include "shell/screen_registry.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class QMdiArea;
class QMdiSubWindow;
class QPlainTextEdit;

namespace krb {

class ErrorReporter;
class FolderLock;
class Journal;
class LocalDataService;
class MainMenu;
class MessageLayer;
class TdmlComERR;
class TdmlP100C;
class TfrmComERR;
class TfrmGTN0000;
struct MenuEntry;

// What the main window is made with; the defaults are the program's.
struct MainFormSetup
{
    QString iniPath;                   // empty: <exe folder>/../ENV/KRB.INI
    std::function<QString()> pcName;   // empty: ReadPcName
    ScreenRegistry screens;
    bool startOnFirstShow = true;      // false: only an explicit FormShow() starts up
    // The server connection module, the data service of the server mode. Without it a
    // configuration for the server mode cannot connect.
    TdmlP100C* serverModule = nullptr;
};

// The main window: a multiple-document window holding the main tables for the whole run.
// Its first show runs the start-up sequence (configuration, tables, parameter file,
// splash, user, rates, password); closing it saves what start-up loaded. Every screen
// opens from its table-driven menu as a child window.
class TMainForm : public QMainWindow
{
    Q_OBJECT

public:
    using Setup = MainFormSetup;

    static QString caption();

    TMainForm(MessageLayer& messages, TdmlComERR& errorModule, Setup setup = {},
              QWidget* parent = nullptr);
    ~TMainForm() override;

    // The start-up sequence. Runs once; the first show starts it. When it does not end
    // with the right password the window closes.
    void FormShow();
    // In the server mode the tables of the configured folder are loaded but never locked,
    // journaled or saved: the server owns that data.
    // Closes the window when an aborted start-up left NoSaveOnExit set.
    void FormActivate();
    // Whether the window may close: not while a screen is open, nor when saving fails.
    // After a completed start-up it saves the parameter file and every table that loaded
    // or whose file was missing; a file that existed but did not load is left alone.
    bool FormCloseQuery();
    // 1 writes the parameter file, 2 reads it. False after showing the failure.
    bool ParamFileRW(int mode);
    // Refills cdsSZEI with the rate rows in use; CurZeiritsu becomes 0.
    void ZeiritsuAccessExecute();
    // The rate in force on date ("yyyy/mm/dd"), its percentage exactly as stored: the last
    // row in use whose 開始日 <= date <= 終了日, 0 when none. Raises TableError
    // (Conversion) when that row's 消費税率 is not a number.
    CommissionRate GetZeiritsu(const QString& date);

    // Runs a menu entry as a click would (nothing when it is disabled).
    void choose(const QString& item);
    void Z1Click();
    void Button1Click();     // shows or hides the guide
    void Action5Execute();   // the usage log

    bool startupCompleted() const { return m_ready; }
    bool anyScreenOpen() const;
    // The open child window with this caption, searched from the last to the first.
    QMdiSubWindow* findScreen(const QString& screenCaption) const;
    // The last screen created for programId ("INFO" for TfrmINFO), while it exists.
    QWidget* lastInstance(const QString& programId) const;
    MainMenu& menu() const { return *m_menu; }

    AppState& state() { return m_state; }
    MainTables& tables() { return m_tables; }
    // The screens' data service: the in-program one, or in the server mode the server
    // connection module.
    DataService& dataService();
    ErrorReporter& errorReporter() { return *m_errorReporter; }
    const MainTableFiles& tableFiles() const { return m_files; }
    // The table folder's journal, after start-up opened it.
    Journal* journal() const { return m_journal.get(); }
    QMdiArea* mdiArea() const { return m_mdi; }
    QPlainTextEdit* guidePanel() const { return m_guide; }
    TfrmComERR* errorDialog() const { return m_errorDialog; }
    TfrmGTN0000* passwordDialog() const { return m_passwordDialog; }
    // A dialog kept for the whole run ("GTN1110"...); nullptr before start-up made it.
    QDialog* longLivedDialog(const QString& programId) const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool runStartup();
    void createLongLivedDialogs();
    QString identifyUser();
    bool askPassword();
    bool saveAtExit();
    bool lockTableFolder();
    bool openJournal();
    // Replaces the error table's rows with the ones a request returned and shows them.
    void showReturnedErrors(const DataPacket& errors);

    QWidget* openScreen(const MenuEntry& entry);
    void showScreen(QWidget* screen);
    void bringToFront(QMdiSubWindow* window);
    void editCommand(const char* method);
    ScreenContext context();

    MessageLayer& m_messages;
    TdmlComERR& m_errorModule;
    QString m_iniPath;
    std::function<QString()> m_pcName;
    ScreenRegistry m_screens;
    bool m_startOnFirstShow = true;
    TdmlP100C* m_serverModule = nullptr;

    AppState m_state;
    MainTables m_tables;
    MainTableFiles m_files{m_tables};
    std::unique_ptr<FolderLock> m_folderLock;  // held from loading to the end of the exit save
    std::unique_ptr<LocalDataService> m_service;
    std::unique_ptr<Journal> m_journal;
    std::unique_ptr<ErrorReporter> m_errorReporter;
    bool m_startupRun = false;
    bool m_ready = false;

    QMdiArea* m_mdi = nullptr;
    QPlainTextEdit* m_guide = nullptr;
    MainMenu* m_menu = nullptr;
    TfrmComERR* m_errorDialog = nullptr;
    TfrmGTN0000* m_passwordDialog = nullptr;
    QHash<QString, QPointer<QDialog>> m_longLived;
    QHash<QString, QPointer<QWidget>> m_lastInstance;
};

}  // namespace krb
