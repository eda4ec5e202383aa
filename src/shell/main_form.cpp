/*
 * Runs the main window from start to exit. The first show queues FormShow. Its runStartup reads
 * the settings, loads the table folder (locking it and opening the journal when local), reads the
 * parameter file, identifies the user and asks for the password, and closes the window if any step
 * fails. Menu items pass through choose, which opens screens as MDI sub-windows or runs window,
 * edit and exit commands. dataService gives the server module in server mode and the local service
 * otherwise. Closing is refused while any screen is open; otherwise the parameter file and tables
 * are saved and the journal checkpointed.
 */
#include "shell/main_form.h"

#include "data/journal.h"
#include "data/local_data_service.h"
#include "data/schema.h"
#include "data/table_error.h"
#include "data/work_rows.h"
#include "app_core/app_server_connection.h"
#include "app_core/request_failure.h"
#include "platform/folder_lock.h"
#include "platform/password_hash.h"
#include "shell/busy_cursor.h"
#include "app_core/common_routines.h"
#include "shell/error_dialog.h"
#include "shell/error_reporter.h"
#include "app_core/error_table.h"
#include "app_core/exit_save_question.h"
#include "shell/guide_text.h"
#include "app_core/journal_messages.h"
#include "shell/logon_splash.h"
#include "shell/main_menu.h"
#include "shell/main_menu_table.h"
#include "shell/mdi_layout.h"
#include "shell/messages.h"
#include "app_core/param_file.h"
#include "shell/password_dialog.h"
#include "app_core/startup_config.h"
#include "shell/version_info.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QStatusBar>

namespace krb {

namespace {

constexpr int kGuideWidth = 409;

const QString kCloseAllScreens = QStringLiteral("すべての画面を閉じてください。");

}  // namespace

QString TMainForm::caption()
{
    return QStringLiteral("カルネダ   Version 02.05.01.005");
}

TMainForm::TMainForm(MessageLayer& messages, TdmlComERR& errorModule, Setup setup,
                     QWidget* parent)
    : QMainWindow(parent),
      m_messages(messages),
      m_errorModule(errorModule),
      m_iniPath(setup.iniPath.isEmpty() ? config::defaultIniPath() : setup.iniPath),
      m_pcName(setup.pcName ? setup.pcName : [] { return ReadPcName(); }),
      m_screens(std::move(setup.screens)),
      m_startOnFirstShow(setup.startOnFirstShow),
      m_serverModule(setup.serverModule),
      m_service(std::make_unique<LocalDataService>(m_tables))
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(caption());
    // The tables are created before any screen or request can reach them through the local
    // service.
    m_tables.createAll();

    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MdiArea"));
    m_guide = new QPlainTextEdit(guideText(), this);
    m_guide->setObjectName(QStringLiteral("Memo1"));
    m_guide->setReadOnly(true);
    m_guide->setFixedWidth(kGuideWidth);
    // The guide panel starts hidden; Button1Click toggles it.
    m_guide->hide();
    auto* centre = new QWidget(this);
    auto* layout = new QHBoxLayout(centre);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_mdi, 1);
    layout->addWidget(m_guide);
    setCentralWidget(centre);

    m_menu = new MainMenu(*this, *m_mdi,
                          [this](const QString& id) { return m_screens.hasScreen(id); });
    connect(m_menu, &MainMenu::chosen, this, &TMainForm::choose);
    connect(m_menu, &MainMenu::guideToggled, this, &TMainForm::Button1Click);
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));

    m_errorDialog = new TfrmComERR(this);
    m_errorDialog->hide();
    m_errorReporter = std::make_unique<ErrorReporter>(m_messages, *m_errorDialog);
    // Without a server module no handler is set; with one, a usage refusal is shown as an error
    // message.
    if (m_serverModule) {
        m_serverModule->setUsageRefusedHandler(
            [this] { m_messages.error(TdmlP100C::usageRefusedText()); });
    }
}

TMainForm::~TMainForm() = default;

DataService& TMainForm::dataService()
{
    // Server mode without a server module falls back to the local service.
    if (m_state.ServerMode && m_serverModule) return *m_serverModule;
    return *m_service;
}

// ---- start-up ----

void TMainForm::FormShow()
{
    // FormShow can be queued more than once, because showEvent checks m_startupRun before any
    // queued call has run; this guard keeps start-up to a single run.
    if (m_startupRun) return;
    m_startupRun = true;
    m_ready = runStartup();
    // After a failed start-up m_ready stays false, so FormCloseQuery lets the window close without
    // saving.
    if (!m_ready) close();
}

bool TMainForm::runStartup()
{
    m_state = AppState();
    const config::ReadResult settings = config::ReadStartupSettings(m_iniPath, m_state);
    if (settings.status != config::ReadResult::Status::Ok) {
        // Only a missing settings file sets NoSaveOnExit, which also makes FormActivate close the
        // window; every other status still fails start-up.
        m_state.NoSaveOnExit = settings.status == config::ReadResult::Status::Missing;
        m_messages.error(settings.message);
        return false;
    }
    m_menu->applyBlockCode(m_state.BlockCode);

    // With a server the folder is the server's: read it, never take or change it.
    if (!m_state.ServerMode && !lockTableFolder()) return false;
    QList<MainTableFiles::LoadFailure> failures;
    {
        // A large statement table takes a moment to load: show that the program is busy.
        BusyCursor busy;
        failures = m_files.loadAll(m_state.TableFolder);
    }
    // Each load failure is confirmed in turn, and none of them stops start-up.
    for (const MainTableFiles::LoadFailure& f : failures) m_messages.confirm(f.message);
    // The count is taken after loading, so failed files are not counted.
    m_state.LoadedTableCount = m_files.loadedCount();
    if (!m_state.ServerMode) {
        if (!openJournal()) return false;
        BusyCursor busy;
        m_tables.slipNumbers.follow(m_tables.cdsMainKeisan);
    }

    // Mode 2 reads the parameter file; a failure ends start-up after its message.
    if (!ParamFileRW(2)) return false;
    createLongLivedDialogs();

    const QString failure = identifyUser();
    if (!failure.isEmpty()) {
        m_messages.error(failure);
        return false;
    }
    // The operator goes to the local service and, when present, to the server module, whichever
    // one dataService picks.
    const Operator op{m_state.UserCD, m_state.PcName};
    m_service->setOperator(op);
    if (m_serverModule) m_serverModule->setOperator(op);
    ZeiritsuAccessExecute();
    // The password is the last step; false here closes the window.
    return askPassword();
}

bool TMainForm::lockTableFolder()
{
    m_folderLock = std::make_unique<FolderLock>(m_state.TableFolder, QStringLiteral("カルネダ"));
    switch (m_folderLock->acquire(FolderLock::Mode::Exclusive)) {
    case FolderLock::Result::Acquired:
        return true;
    case FolderLock::Result::Busy:
        // Another writer owns the files: loading them now would lose its work or ours.
        m_state.NoSaveOnExit = true;
        m_messages.error(m_folderLock->message());
        return false;
    case FolderLock::Result::Failed:
        // No folder to lock (BUPDIR names none yet): nothing there to protect, and the
        // loading reports the missing files as it always has.
        return true;
    }
    // Reached only for a result outside the three handled cases.
    return true;
}

// Replays what the journal holds beyond the table files, then journals every request.
bool TMainForm::openJournal()
{
    auto journal = std::make_unique<Journal>(m_state.TableFolder);
    Journal::OpenReport report;
    try {
        // saveNow asks for the files to be rewritten. The checkpoint follows only when every file
        // saved and none was unreadable.
        report = journal->open(m_files.loadedTables(), m_files.createdTables());
        if (report.saveNow && m_files.saveAll(m_state.TableFolder, journal->generation()).isEmpty()
            && !m_files.anyUnreadable())
            journal->checkpoint();
    } catch (const TableError& e) {
        m_messages.error(journalmsg::cannotOpen(e.message()));
        return false;
    }
    // The journal is kept and becomes the service's change sink only after open succeeded; a throw
    // leaves m_journal empty.
    m_journal = std::move(journal);
    m_service->setChangeSink(m_journal.get());
    // A stopped replay is reported as an error but start-up continues; restored records only bring
    // an information message.
    if (!report.problem.isEmpty())
        m_messages.error(
            journalmsg::replayStopped(report.restored, report.problem, report.asidePath));
    else if (report.restored > 0)
        m_messages.info(journalmsg::restored(report.restored));
    return true;
}

void TMainForm::createLongLivedDialogs()
{
    const ScreenContext shared = context();
    for (const QString& id : m_screens.longLivedDialogIds()) {
        QDialog* dialog = m_screens.longLivedDialog(id)(shared, *this, this);
        // A factory may give no dialog; that id then has no entry in m_longLived.
        if (!dialog) continue;
        dialog->hide();
        m_longLived.insert(id, dialog);
    }
    // The password dialog is made once and reused if this runs again.
    if (!m_passwordDialog) m_passwordDialog = new TfrmGTN0000(this);
}

// Step 8: the splash stays up while the user is identified and goes whatever happens.
QString TMainForm::identifyUser()
{
    TfrmLogon splash;
    splash.show();
    // Let the window system map it so the paint below reaches the screen.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    splash.repaint();
    if (m_state.ServerMode) {
        // Server mode without a module fails with the connection-failure text.
        if (!m_serverModule) return TdmlP100C::connectFailedText();
        const QString failure = m_serverModule->ConnectAppServer(m_iniPath);
        if (!failure.isEmpty()) return failure;
    }
    m_state.PcName = m_pcName();
    // This fixed value from the reader counts as a failed read of the computer name.
    if (m_state.PcName == QLatin1String("000000"))
        return QStringLiteral("コンピュータ名取得に失敗しています。");
    const IniValue user = ReadIniValue(m_iniPath, config::kUserSection, config::kUserKey);
    // A missing user entry fails start-up; a present but empty value is accepted.
    if (!user.found) return config::userMissingText();
    m_state.UserCD = user.value;
    return {};
}

bool TMainForm::askPassword()
{
    const IniValue stored =
        ReadIniValue(m_iniPath, config::kPasswordSection, config::kPasswordKey);
    // A stored hash that is present but malformed fails before the dialog opens; with no stored
    // hash the default password is compared instead.
    if (stored.found && !password::isWellFormed(stored.value)) {
        m_messages.error(QStringLiteral("パスワードの設定（KRB.INI の [PASSWORD] HASH）が"
                                        "正しくありません。krbtool password で設定し直して"
                                        "ください。"));
        return false;
    }
    // The dialog is cleared before and after use, so the typed text does not stay in it between
    // runs.
    m_passwordDialog->clear();
    const bool ok = m_messages.execDialog(*m_passwordDialog) == QDialog::Accepted;
    const QString typed = m_passwordDialog->password();
    m_passwordDialog->clear();
    if (!ok) return false;
    return stored.found ? password::verify(typed, stored.value)
                        : typed == config::kDefaultPassword;
}

void TMainForm::FormActivate()
{
    // The close is queued so that it runs after activation has finished; with NoSaveOnExit set,
    // FormCloseQuery allows it without saving.
    if (m_state.NoSaveOnExit)
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

bool TMainForm::ParamFileRW(int mode)
{
    // Mode 1 writes the state to the parameter file and mode 2 reads it; either failure shows the
    // same message.
    Q_ASSERT(mode == 1 || mode == 2);
    const bool ok = mode == 1 ? paramfile::write(m_state, m_state.ParamFilePath)
                              : paramfile::read(m_state.ParamFilePath, m_state);
    if (!ok) m_messages.error(paramfile::accessFailedText());
    return ok;
}

void TMainForm::ZeiritsuAccessExecute()
{
    // The current rate is reset to a default CommissionRate before the rates are fetched again.
    m_state.CurZeiritsu = CommissionRate();
    ClientTable& rates = m_tables.cdsSZEI;
    rates.EmptyDataSet();
    BusyCursor busy;
    QList<DataPacket> results;
    DataPacket errors;
    const int n = dataService().call(requests::GetZeiritsuInUse, DataPacket(), results, errors);
    // A positive count loads the first packet. A lost connection is confirmed; in server mode any
    // other failure shows the returned errors, and locally a fixed message.
    if (n > 0) {
        LoadWorkRows(results.value(0), rates, 1);
    } else if (n == service::kConnectionLost) {
        m_messages.confirm(connectionLostText());
    } else if (m_state.ServerMode) {
        showReturnedErrors(errors);
    } else {
        m_messages.error(QStringLiteral("消費税取得に失敗しました。"));
    }
}

CommissionRate TMainForm::GetZeiritsu(const QString& date)
{
    ClientTable& rates = m_tables.cdsSZEI;
    CommissionRate rate;
    const ClientTable::Bookmark mark = rates.GetBookmark();
    // Restores the table's position on every exit, including the throw below, so a caller walking
    // cdsSZEI keeps its row.
    struct Restore
    {
        ClientTable& table;
        ClientTable::Bookmark mark;
        ~Restore() { table.GotoBookmark(mark); }
    } restore{rates, mark};
    for (rates.First(); !rates.Eof(); rates.Next()) {
        // Keeps rows flagged "1" whose start and end dates enclose date, both ends inclusive; the
        // comparison is on the text.
        if (rates.FieldByName(schema::zeiritsu::ShiyoFlag).AsString() != QLatin1String("1")
            || rates.FieldByName(schema::zeiritsu::KaishiBi).AsString() > date
            || rates.FieldByName(schema::zeiritsu::SyuryoBi).AsString() < date)
            continue;
        const QString text = rates.FieldByName(schema::zeiritsu::Zeiritsu).AsString();
        const std::optional<Currency> percent = Currency::parse(text);
        if (!percent) {
            throw TableError(TableError::Kind::Conversion,
                             QStringLiteral("'%1' は数値ではありません").arg(text));
        }
        // Each matching row overwrites the rate, so the last match in table order wins; with no
        // match the default rate is returned.
        rate = CommissionRate::fromPercent(*percent);
    }
    return rate;
}

// ---- exit ----

bool TMainForm::FormCloseQuery()
{
    // Closing is refused while any sub-window is visible.
    if (anyScreenOpen()) {
        MesSysErr(m_messages, kCloseAllScreens);
        return false;
    }
    // Before the password was accepted nothing can have changed; writing would only
    // replace the previous generation of each file (.bak) with a copy of the current one.
    if (m_state.NoSaveOnExit || !m_ready) return true;
    return saveAtExit();
}

void TMainForm::showReturnedErrors(const DataPacket& errors)
{
    ClientTable& table = m_errorModule.cdsError;
    if (table.Active()) table.EmptyDataSet();
    else table.CreateDataSet();
    AddReturnedErrors(table, errors);
    m_errorReporter->ShowErrors(table);
}

bool TMainForm::saveAtExit()
{
    // The parameter file only remembers choices: after its message the user may end
    // without it (No keeps the window open); the tables are saved either way.
    if (!ParamFileRW(1)
        && !m_messages.askYesNo(
            ExitSaveQuestion::parameterFile(QDir::toNativeSeparators(m_state.ParamFilePath)).text(),
            {}, false))
        return false;
    if (m_state.ServerMode) return true;  // the server saves the tables
    const QStringList failures = m_files.saveAll(m_state.TableFolder, m_journal->generation());
    // Everything saved and readable: checkpoint the journal and release the folder lock.
    if (failures.isEmpty() && !m_files.anyUnreadable()) {
        try {
            m_journal->checkpoint();
        } catch (const TableError&) {
            // Every table holds the journal's records already; the next start skips them.
        }
        if (m_folderLock) m_folderLock->release();
        return true;
    }
    // Saved, but some file is unreadable: the journal is not checkpointed, the user is told only
    // when records are pending, and the exit goes ahead.
    if (failures.isEmpty()) {
        if (m_journal->pendingRecords() > 0)
            m_messages.info(journalmsg::unreadableKeptInJournal());
        if (m_folderLock) m_folderLock->release();
        return true;
    }
    // No is the safe answer: the window stays open, and once what was in the way is
    // cleared the next exit saves. Ending keeps the journal for the next start.
    ExitSaveQuestion question(failures);
    question.setConsequence(journalmsg::keptInJournal());
    const bool endAnyway = m_messages.askYesNo(question.text(), {}, false);
    // The folder lock is released only when the user chooses to end anyway.
    if (endAnyway && m_folderLock) m_folderLock->release();
    return endAnyway;
}

void TMainForm::Z1Click()
{
    if (anyScreenOpen()) {
        MesSysErr(m_messages, kCloseAllScreens);
        return;
    }
    close();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open whenever FormCloseQuery refuses.
    if (FormCloseQuery()) event->accept();
    else event->ignore();
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Queued so that start-up runs once the window is on screen, and only while it has not yet
    // run.
    if (m_startOnFirstShow && !m_startupRun)
        QMetaObject::invokeMethod(this, &TMainForm::FormShow, Qt::QueuedConnection);
}

void TMainForm::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Only an activation change that leaves this window active calls FormActivate.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

// ---- menu ----

void TMainForm::choose(const QString& item)
{
    const MenuEntry* e = menuEntry(item);
    // Unknown items, and ones the menu reports as unreachable, are ignored.
    if (!e || !m_menu->isReachable(item)) return;
    switch (e->command) {
    case MenuCommand::Screen: openScreen(*e); break;
    case MenuCommand::Cut: editCommand("cut"); break;
    case MenuCommand::Copy: editCommand("copy"); break;
    case MenuCommand::Paste: editCommand("paste"); break;
    case MenuCommand::Cascade: m_mdi->cascadeSubWindows(); break;
    case MenuCommand::TileHorizontal: mdi::tileHorizontally(*m_mdi); break;
    case MenuCommand::TileVertical: mdi::tileVertically(*m_mdi); break;
    case MenuCommand::MinimizeAll: mdi::minimizeAll(*m_mdi); break;
    case MenuCommand::ArrangeIcons: mdi::arrangeIcons(*m_mdi); break;
    case MenuCommand::VersionInfo:
        // Only one version window is open at a time: an open one is brought forward instead of a
        // new one being made.
        if (QMdiSubWindow* open = findScreen(e->screenCaption)) {
            bringToFront(open);
        } else {
            auto* info = new TfrmINFO;
            // Registered under the menu item, whereas openScreen registers screens under their
            // program id.
            m_lastInstance.insert(e->item, info);
            showScreen(info);
        }
        break;
    case MenuCommand::Exit: Z1Click(); break;
    case MenuCommand::UsageLog: Action5Execute(); break;
    case MenuCommand::Group:
    case MenuCommand::Separator: break;
    }
}

void TMainForm::editCommand(const char* method)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return;
    // The command runs only when the focus widget's class has a method of that name taking no
    // arguments, as cut() on a text editor does.
    const QByteArray signature = QByteArray(method) + "()";
    if (focus->metaObject()->indexOfMethod(signature.constData()) >= 0)
        QMetaObject::invokeMethod(focus, method);
}

// ---- screens ----

ScreenContext TMainForm::context()
{
    return {m_state, dataService(), m_messages, *m_errorReporter, m_errorModule.cdsError};
}

bool TMainForm::anyScreenOpen() const
{
    // Hidden sub-windows do not count as open.
    for (QMdiSubWindow* w : m_mdi->subWindowList())
        if (!w->isHidden()) return true;
    return false;
}

QMdiSubWindow* TMainForm::findScreen(const QString& screenCaption) const
{
    const QList<QMdiSubWindow*> windows = m_mdi->subWindowList(QMdiArea::CreationOrder);
    // Searched newest first, so among windows with the same title the latest one created is
    // returned; the screen widget's title is used when there is one.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        QMdiSubWindow* w = *it;
        const QString title = w->widget() ? w->widget()->windowTitle() : w->windowTitle();
        if (!w->isHidden() && title == screenCaption) return w;
    }
    return nullptr;
}

QWidget* TMainForm::lastInstance(const QString& programId) const
{
    return m_lastInstance.value(programId);
}

QDialog* TMainForm::longLivedDialog(const QString& programId) const
{
    return m_longLived.value(programId);
}

QWidget* TMainForm::openScreen(const MenuEntry& entry)
{
    // Refused while any screen named in refusedWhileOpen is open.
    for (const QString& barring : entry.refusedWhileOpen) {
        if (findScreen(barring)) {
            MesProcErr(m_messages, entry.refusal);
            return nullptr;
        }
    }
    // A screen already open under the same caption is brought forward rather than opened twice.
    if (QMdiSubWindow* open = findScreen(entry.screenCaption)) {
        bringToFront(open);
        return open->widget();
    }
    const ScreenFactory make = m_screens.screen(entry.programId);
    QWidget* screen = make ? make(context(), *this) : nullptr;
    if (!screen) return nullptr;
    // The newest instance replaces any earlier one recorded for the program id.
    m_lastInstance.insert(entry.programId, screen);
    showScreen(screen);
    return screen;
}

void TMainForm::showScreen(QWidget* screen)
{
    QMdiSubWindow* window = m_mdi->addSubWindow(screen);
    // Closing the sub-window deletes it together with the screen inside.
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Centred before it is shown, so a message the screen shows as it opens finds it in
    // place; once shown (its size final) it is placed and fitted for good.
    window->adjustSize();
    mdi::centreAt(*m_mdi, *window, m_state.ScreenTop);
    window->show();
    mdi::placeNewWindow(*m_mdi, *window, m_state.ScreenTop);
    m_mdi->setActiveSubWindow(window);
}

// Brings the window up without moving it sideways or resizing it; only its top is set.
void TMainForm::bringToFront(QMdiSubWindow* window)
{
    m_mdi->setActiveSubWindow(window);
    window->raise();
    window->move(window->x(), m_state.ScreenTop);
}

void TMainForm::Button1Click()
{
    // Toggles the guide panel.
    m_guide->setVisible(m_guide->isHidden());
}

void TMainForm::Action5Execute()
{
    ClientTable& log = m_tables.cdsKRB;
    // Appends a row when the log is empty; otherwise the current row is edited in place.
    if (log.IsEmpty()) log.Append();
    else log.Edit();
    log.FieldByName(schema::usageLog::ShiyoYoto).SetAsString(QStringLiteral("起動開始"));
    log.FieldByName(schema::usageLog::ShiyosyaNM).SetAsString(m_state.UserCD);
    log.FieldByName(schema::usageLog::ShiyoSochiNM).SetAsString(m_state.PcName);
    log.Post();
    if (!m_state.ServerMode) return;  // in-program the row stays here, never saved
    BusyCursor busy;
    QList<DataPacket> results;
    DataPacket errors;
    const int n = dataService().call(requests::UsageEntry, log.GetData(), results, errors);
    // Only a lost connection and returned errors are reported; every other result passes silently.
    if (n == service::kConnectionLost) m_messages.confirm(connectionLostText());
    else if (n == service::kErrors) showReturnedErrors(errors);
}

}  // namespace krb
