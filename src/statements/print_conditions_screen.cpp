/*
 * Print-condition screen: choose an organizer and a slip-date period, search one of three kinds,
 * then print the current row or the whole list. Choosing an organizer fills the period with its
 * first and last slip dates. A search fills cdsDTL from the data service and sets the print-key
 * state. Changing the organizer or a date drops it back to state 1, where neither print key works.
 * Printing copies rows into cdsDTL1 or builds a colon-separated request for the print jobs.
 * PrintingFrame keeps the screen disabled during a run, and the files written are reported
 * afterwards.
 */
#include "statements/print_conditions_screen.h"

#include "app_core/app_state.h"
#include "data/data_service.h"
#include "data/schema.h"
#include "data/table_layouts.h"
#include "data/work_rows.h"
#include "platform/text_trim.h"
#include "reports/installed_printers.h"
#include "reports/report_output.h"
#include "reports/statement_report_variant.h"
#include "shell/client_table_model.h"
#include "shell/date_field.h"
#include "shell/db_edit.h"
#include "shell/db_lookup_combo.h"
#include "shell/enter_key.h"
#include "shell/function_key_bar.h"
#include "shell/grid_row_follow.h"
#include "shell/messages.h"
#include "shell/program_id_label.h"
#include "shell/work_row_grid.h"
#include "statements/print_confirmation.h"
#include "statements/print_jobs.h"
#include "statements/print_setting_controls.h"
#include "statements/report_print_jobs.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace krb {

namespace keisan = schema::keisan;

namespace {

const QString kMinDate = schema::organizerList::SaisyoDempyoBi;
const QString kMaxDate = schema::organizerList::SaidaiDempyoBi;
const QString kStart = schema::queryConditions::KaishiHizuke;
const QString kEnd = schema::queryConditions::SyuryoHizuke;
const QString kSlip = schema::keisan::DempyoNo;
const QString kAbbr = schema::queryConditions::Ryakusyo;
const QString kCode = schema::slipMemberList::Code;
constexpr int kKeyWidth = 190;

// Every field followed by ":", the form the summary reports read.
QString printRequest(const QStringList& fields)
{
    QString text;
    // Each field is followed by a colon, the last one too: {"a", "b"} gives "a:b:".
    for (const QString& f : fields) text += f + QLatin1Char(':');
    return text;
}

QString orAllDates(const QString& date)
{
    // A blank date means no limit and is printed as "全日付".
    const QString trimmed = trimBlanks(date);
    return trimmed.isEmpty() ? QStringLiteral("全日付") : trimmed;
}

}  // namespace

// Keeps the screen disabled while a report runs and gives it back, focus on F12, however
// the run ends.
class TfrmGTN1500::PrintingFrame
{
public:
    explicit PrintingFrame(TfrmGTN1500& screen) : m_screen(screen)
    {
        // The constructor disables the screen, and the destructor enables it again on every way
        // out of the scope, an exception included.
        m_screen.setEnabled(false);
    }
    ~PrintingFrame()
    {
        m_screen.setEnabled(true);
        m_screen.m_btnModoru->setFocus(Qt::OtherFocusReason);
    }
    PrintingFrame(const PrintingFrame&) = delete;
    PrintingFrame& operator=(const PrintingFrame&) = delete;

private:
    TfrmGTN1500& m_screen;
};

QString TfrmGTN1500::caption()
{
    return QStringLiteral("印刷条件入力");
}

QString TfrmGTN1500::unreadableDateMessage()
{
    return DateField::unreadableMessage();
}

QString TfrmGTN1500::noDataMessage()
{
    return QStringLiteral("データが存在しません。");
}

// The screen owns its ReportPrintJobs here and reads the installed printers itself.
TfrmGTN1500::TfrmGTN1500(const ScreenContext& context, QWidget* parent)
    : TfrmGTN1500(context, nullptr, std::make_unique<ReportPrintJobs>(context),
                  installedPrinterText(), parent)
{
}

// The jobs passed here are not owned by the screen and must outlive it.
TfrmGTN1500::TfrmGTN1500(const ScreenContext& context, PrintJobs& jobs,
                         const QString& printerListText, QWidget* parent)
    : TfrmGTN1500(context, &jobs, nullptr, printerListText, parent)
{
}

// m_jobs points to the given jobs when there are any, otherwise to the owned ones; every print
// goes through m_jobs.
TfrmGTN1500::TfrmGTN1500(const ScreenContext& context, PrintJobs* jobs,
                         std::unique_ptr<PrintJobs> ownJobs, const QString& printerListText,
                         QWidget* parent)
    : Screen(context, QStringLiteral("GTN1500"), caption(), parent),
      m_ownJobs(std::move(ownJobs)), m_jobs(jobs ? jobs : m_ownJobs.get())
{
    // The screen is deleted when it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    createTables();
    buildControls(printerListText);
    sizeToPanels(sizeHint());
}

TfrmGTN1500::~TfrmGTN1500() = default;

void TfrmGTN1500::createTables()
{
    cdsSearch.SetName(QStringLiteral("cdsSearch"));
    cdsSearch.SetDeclaredFields({FieldDef::text(keisan::ShusaiNM, 50),
                                 FieldDef::text(keisan::DempyoBi, 10), FieldDef::text(kStart, 10),
                                 FieldDef::text(kEnd, 10), FieldDef::text(kSlip, 6)});
    cdsSearch.CreateDataSet();
    cdsShusaiIchiran.SetName(QStringLiteral("cdsShusaiIchiran"));
    cdsShusaiIchiran.SetDeclaredFields(layouts::organizerList().fields);
    cdsShusaiIchiran.CreateDataSet();
    cdsDTL.SetName(QStringLiteral("cdsDTL"));
    cdsDTL.SetDeclaredFields(layouts::slipMemberList().fields);
    cdsDTL.CreateDataSet();
    // cdsDTL1 has the list's layout and holds only the rows handed to a report.
    cdsDTL1.SetName(QStringLiteral("cdsDTL1"));
    cdsDTL1.SetDeclaredFields(layouts::slipMemberList().fields);
    cdsDTL1.CreateDataSet();
}

QRadioButton* TfrmGTN1500::rbnPreview() const
{
    return m_settings->rbnPreview();
}

QRadioButton* TfrmGTN1500::rbnPrinter() const
{
    return m_settings->rbnPrinter();
}

QComboBox* TfrmGTN1500::cmbPrinter() const
{
    return m_settings->cmbPrinter();
}

// ---- layout ------------------------------------------------------------------------------

void TfrmGTN1500::buildControls(const QString& printerListText)
{
    auto* root = new QVBoxLayout(this);
    root->addWidget(makeProgramIdLabel(QStringLiteral("PID：GTN1500 印刷条件入力"), this));

    auto* panels = new QHBoxLayout;
    panels->addWidget(buildConditionPanel(printerListText));
    panels->addWidget(buildListPanel(), 1);
    root->addLayout(panels, 1);
    buildKeys();
}

QWidget* TfrmGTN1500::buildConditionPanel(const QString& printerListText)
{
    m_pnlJoken = new QWidget(this);
    m_pnlJoken->setObjectName(QStringLiteral("pnlJoken"));
    auto* column = new QVBoxLayout(m_pnlJoken);
    column->setContentsMargins(0, 0, 0, 0);

    m_settings = new PrintSettingControls(context().app, QStringLiteral("プリンター出力･ＰＤＦ"),
                                          m_pnlJoken);
    m_settings->load(printerListText);
    column->addWidget(m_settings->modeBox());
    column->addWidget(new QLabel(QStringLiteral("印刷物を選択して下さい。"), m_pnlJoken));
    column->addWidget(m_settings->cmbPrinter());

    column->addWidget(new QLabel(QStringLiteral("印刷対象主催名"), m_pnlJoken));
    m_dcbShusaiIchiran = new DbLookupCombo(m_pnlJoken);
    m_dcbShusaiIchiran->setObjectName(QStringLiteral("dcbShusaiIchiran"));
    m_dcbShusaiIchiran->setListSource(&cdsShusaiIchiran, keisan::ShusaiNM);
    m_dcbShusaiIchiran->setMinimumWidth(320);
    connect(m_dcbShusaiIchiran, &DbLookupCombo::chosen, this, &TfrmGTN1500::organizerChosen);
    column->addWidget(m_dcbShusaiIchiran);

    column->addWidget(new QLabel(QStringLiteral("印刷期間：伝票日付"), m_pnlJoken));
    MessageLayer& messages = context().messages;
    m_dedKaishiHizuke = new DbEdit(messages, m_pnlJoken);
    m_dedKaishiHizuke->setObjectName(QStringLiteral("dedKaishiHizuke"));
    m_dedKaishiHizuke->setDataField(&cdsSearch, kStart);
    m_dedKaishiHizuke->setInputMode(DbEdit::InputMode::Latin);
    m_dedSyuryoHizuke = new DbEdit(messages, m_pnlJoken);
    m_dedSyuryoHizuke->setObjectName(QStringLiteral("dedSyuryoHizuke"));
    m_dedSyuryoHizuke->setDataField(&cdsSearch, kEnd);
    m_dedSyuryoHizuke->setInputMode(DbEdit::InputMode::Latin);
    const int dateWidth = m_dedKaishiHizuke->fontMetrics().horizontalAdvance(
                              QStringLiteral("0000/00/00"))
                          + 24;
    for (DbEdit* edit : {m_dedKaishiHizuke, m_dedSyuryoHizuke}) {
        edit->setMinimumWidth(dateWidth);
        // The conditions keep their last dates while a refused entry is corrected.
        auto* date = new DateField(edit, messages, DateField::Option::KeepLastDate);
        connect(date, &DateField::entered, this, &TfrmGTN1500::disablePrinting);
    }
    auto* period = new QHBoxLayout;
    period->addWidget(m_dedKaishiHizuke);
    period->addWidget(new QLabel(QStringLiteral("～"), m_pnlJoken));
    period->addWidget(m_dedSyuryoHizuke);
    period->addStretch(1);
    column->addLayout(period);
    column->addStretch(1);

    column->addWidget(
        new QLabel(QStringLiteral("印刷する前に下記で検索処理を行ってください。"), m_pnlJoken));
    m_actKaiDemphyo = addScreenAction(QStringLiteral("actKaiDemphyo"),
                                      QStringLiteral("売上伝票検索"), [this] { search(Slips); });
    m_actKeisanSyo = addScreenAction(QStringLiteral("actKeisanSyo"), QStringLiteral("計算書検索"),
                                     [this] { search(Statements); });
    m_actKeisanSyoIchiran =
        addScreenAction(QStringLiteral("actKeisanSyoIchiran"), QStringLiteral("計算書一覧検索"),
                        [this] { search(StatementList); });
    m_btnKaiDemphyo = addActionButton(m_actKaiDemphyo, QStringLiteral("btnKaiDemphyo"),
                                      QStringLiteral("F05 ： 売上伝票検索"), m_pnlJoken);
    m_btnKeisanSyo = addActionButton(m_actKeisanSyo, QStringLiteral("btnKeisanSyo"),
                                     QStringLiteral("F06 ： 計算書検索"), m_pnlJoken);
    m_btnKeisanSyoIchiran =
        addActionButton(m_actKeisanSyoIchiran, QStringLiteral("btnKeisanSyoIchiran"),
                        QStringLiteral("F07 ： 計算書一覧検索"), m_pnlJoken);
    for (QPushButton* b : {m_btnKaiDemphyo, m_btnKeisanSyo, m_btnKeisanSyoIchiran}) {
        b->setMinimumWidth(kKeyWidth);
        column->addWidget(b, 0, Qt::AlignLeft);
    }
    bindKey(Qt::Key_F5, m_btnKaiDemphyo, m_actKaiDemphyo);
    bindKey(Qt::Key_F6, m_btnKeisanSyo, m_actKeisanSyo);
    bindKey(Qt::Key_F7, m_btnKeisanSyoIchiran, m_actKeisanSyoIchiran);
    return m_pnlJoken;
}

QWidget* TfrmGTN1500::buildListPanel()
{
    m_pnlList = new QWidget(this);
    m_pnlList->setObjectName(QStringLiteral("pnlList"));
    auto* column = new QVBoxLayout(m_pnlList);
    column->setContentsMargins(0, 0, 0, 0);

    const Qt::Alignment centre = Qt::AlignCenter;
    m_model = new ClientTableModel({{keisan::ShusaiNM, keisan::ShusaiNM},
                                    {keisan::DempyoBi, keisan::DempyoBi, centre, centre},
                                    {kSlip, kSlip, centre, centre},
                                    {kCode, kCode, centre, centre},
                                    {kAbbr, QStringLiteral("会員名略称")}},
                                   this);
    m_model->setTable(&cdsDTL);
    m_dgrDTL = makeWorkRowGrid(m_pnlList, m_model);
    const QFontMetrics fm(m_dgrDTL->font());
    // Half the width of a full-width character is used as the width of one byte.
    const int perByte = fm.horizontalAdvance(QChar(0x3042)) / 2;
    const int widths[] = {30, 10, 6, 8, 10};  // bytes shown per column
    int gridWidth = 0;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const QString title = m_model->headerData(c, Qt::Horizontal).toString();
        // A column is as wide as its bytes or its title, whichever is wider, plus 16. With a
        // 14-pixel full-width character the organizer column is 30 × 7 + 16 = 226.
        const int width = std::max(widths[c] * perByte, fm.horizontalAdvance(title)) + 16;
        m_dgrDTL->setColumnWidth(c, width);
        gridWidth += width;
    }
    // The grid's minimum width is the sum of the column widths plus 24.
    m_dgrDTL->setMinimumSize(gridWidth + 24, 360);
    followCurrentRow(m_dgrDTL, m_model);
    column->addWidget(m_dgrDTL, 1);

    m_grpInsatsu = new QGroupBox(QStringLiteral("印刷している伝票"), m_pnlList);
    m_grpInsatsu->setObjectName(QStringLiteral("grpInsatsu"));
    m_lblInsatsu = new QLabel(m_grpInsatsu);
    m_lblInsatsu->setObjectName(QStringLiteral("lblInsatsu"));
    (new QVBoxLayout(m_grpInsatsu))->addWidget(m_lblInsatsu);
    column->addWidget(m_grpInsatsu);
    return m_pnlList;
}

void TfrmGTN1500::buildKeys()
{
    m_actAllPrint = addScreenAction(QStringLiteral("actAllPrint"), QStringLiteral("全件印刷"),
                                    [this] { printAll(); });
    m_actPrint = addScreenAction(QStringLiteral("actPrint"), QStringLiteral("指定行印刷"),
                                 [this] { printSelected(); });
    m_actModoru = addScreenAction(QStringLiteral("actModoru"), QStringLiteral("戻る"),
                                  [this] { closeScreen(); });
    FunctionKeyBar keys(*this, kKeyWidth);
    m_btnAllPrint = keys.addKey(Qt::Key_F8, m_actAllPrint, QStringLiteral("btnAllPrint"),
                                QStringLiteral("F08　：　全件印刷"));
    m_btnPrint = keys.addKey(Qt::Key_F9, m_actPrint, QStringLiteral("btnPrint"),
                             QStringLiteral("F09　：　指定行印刷"));
    m_btnModoru = keys.addBackKey(m_actModoru);
    // buildKeys runs at the end of buildControls, so the screen's layout is the root QVBoxLayout
    // made there.
    static_cast<QBoxLayout*>(layout())->addLayout(keys.layout());
}

// ---- opening and the organizer list -----------------------------------------------------

void TfrmGTN1500::showEvent(QShowEvent* event)
{
    Screen::showEvent(event);
    // Restoring a minimized window shows it again; only the first showing loads.
    if (m_opened) return;
    m_opened = true;
    open();
}

void TfrmGTN1500::open()
{
    // Every table and the printed-slip label are emptied, and printing is disabled until a search
    // succeeds.
    cdsSearch.EmptyDataSet();
    cdsShusaiIchiran.EmptyDataSet();
    cdsDTL.EmptyDataSet();
    cdsDTL1.EmptyDataSet();
    m_lblInsatsu->clear();
    setState(1);
    // One empty record is appended and posted, so the search conditions always have a record to
    // edit.
    cdsSearch.Append();
    cdsSearch.Post();
    loadOrganizers();
    m_dcbShusaiIchiran->setFocus(Qt::OtherFocusReason);
}

void TfrmGTN1500::loadOrganizers()
{
    QList<DataPacket> results;
    DataPacket errors;
    const int result = callService(requests::GetShusaiIchiran, cdsShusaiIchiran.GetData(),
                                   results, errors);
    const QString current = context().app.CurShusaiNM;
    // A successful fetch loads the list and adds a "*" entry; no data leaves a single entry
    // holding the current organizer name.
    if (result > 0) {
        LoadWorkRows(results.value(0), cdsShusaiIchiran, 1);
        cdsShusaiIchiran.Append();
        cdsShusaiIchiran.FieldByName(keisan::ShusaiNM).SetAsString(QStringLiteral("*"));
        cdsShusaiIchiran.Post();
    } else if (result == 0 || result == service::kNoData) {
        cdsShusaiIchiran.Append();
        cdsShusaiIchiran.FieldByName(keisan::ShusaiNM).SetAsString(current);
        cdsShusaiIchiran.Post();
    } else if (result == service::kErrors || result == service::kConnectionLost) {
        // For other results the list stays empty, so the Locate below finds nothing.
        reportFailure(result, errors, {}, {});
    }
    // The current organizer is selected only when the list holds it, and selecting it fills the
    // period with its dates.
    if (cdsShusaiIchiran.Locate(keisan::ShusaiNM, current)) organizerChosen();
}

void TfrmGTN1500::organizerChosen()
{
    // A new organizer changes the conditions, so results of an earlier search can no longer be
    // printed.
    disablePrinting();
    setCondition(kStart, cdsShusaiIchiran.FieldByName(kMinDate).AsString());
    setCondition(kEnd, cdsShusaiIchiran.FieldByName(kMaxDate).AsString());
}

QString TfrmGTN1500::selectedOrganizer()
{
    if (cdsShusaiIchiran.IsEmpty()) return {};
    return cdsShusaiIchiran.FieldByName(keisan::ShusaiNM).AsString();
}

void TfrmGTN1500::setCondition(const QString& field, const QString& value)
{
    // The edit is opened only when none is open, and the value is posted at once.
    if (!cdsSearch.IsEditing()) cdsSearch.Edit();
    cdsSearch.FieldByName(field).SetAsString(value);
    cdsSearch.Post();
}

void TfrmGTN1500::setState(int state)
{
    // State 1 disables both print keys, state 2 enables both, and state 3 enables only printing
    // all.
    m_actAllPrint->setEnabled(state == 2 || state == 3);
    m_actPrint->setEnabled(state == 2);
}

void TfrmGTN1500::disablePrinting()
{
    setState(1);
}

// ---- date fields -------------------------------------------------------------------------

bool TfrmGTN1500::datesReadable() const
{
    return DateField::readable(m_dedKaishiHizuke->text())
           && DateField::readable(m_dedSyuryoHizuke->text());
}

bool TfrmGTN1500::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        // The print kind follows the search button that last got focus, not the search that ran.
        if (watched == m_btnKaiDemphyo) m_printKind = Slips;
        else if (watched == m_btnKeisanSyo) m_printKind = Statements;
        else if (watched == m_btnKeisanSyoIchiran) m_printKind = StatementList;
    }
    return Screen::eventFilter(watched, event);
}

bool TfrmGTN1500::previewKey(QWidget* receiver, QKeyEvent* event)
{
    const bool dateField = receiver == m_dedKaishiHizuke || receiver == m_dedSyuryoHizuke;
    // Any key other than Enter in a date field may change the period, so printing is disabled and
    // the key goes on to the field.
    if (!isEnter(event)) {
        if (dateField) disablePrinting();
        return false;
    }
    QWidget* next = nullptr;
    // Enter moves the focus from the organizer to the start date, then to the end date, then to
    // the slip search button; elsewhere it is not taken.
    if (receiver == m_dcbShusaiIchiran) next = m_dedKaishiHizuke;
    else if (receiver == m_dedKaishiHizuke) next = m_dedSyuryoHizuke;
    else if (receiver == m_dedSyuryoHizuke) next = m_btnKaiDemphyo;
    if (!next) return false;
    next->setFocus(Qt::TabFocusReason);
    return true;
}

// ---- searches ----------------------------------------------------------------------------

void TfrmGTN1500::search(PrintKind kind)
{
    // An unreadable date has been refused where it was typed and keeps the focus there.
    if (!datesReadable()) return;
    // The list is emptied before asking, so a failed search leaves no rows from an earlier one.
    cdsDTL.EmptyDataSet();
    // Pending date edits are posted first, then the conditions are rewritten from the selected
    // organizer and the trimmed texts, with no slip number.
    if (cdsSearch.IsEditing()) cdsSearch.Post();
    cdsSearch.Edit();
    cdsSearch.FieldByName(keisan::ShusaiNM).SetAsString(selectedOrganizer());
    cdsSearch.FieldByName(kStart).SetAsString(trimBlanks(m_dedKaishiHizuke->text()));
    cdsSearch.FieldByName(kEnd).SetAsString(trimBlanks(m_dedSyuryoHizuke->text()));
    cdsSearch.FieldByName(kSlip).SetAsString(QString());
    cdsSearch.Post();

    QList<DataPacket> results{cdsDTL.GetData()};
    DataPacket errors;
    // Only the slip search uses the slip list request; both statement kinds ask for the member
    // list.
    const Request request = kind == Slips ? requests::GetDempyoIchiran : requests::GetKaiinIchiran;
    const int result = callService(request, cdsSearch.GetData(), results, errors);
    if (result > 0) {
        // The statement list keeps the order the service gives; the other kinds are sorted by
        // organizer, slip date and short name.
        cdsDTL.SetIndexFieldNames(kind == StatementList ? QString()
                                                        : QStringLiteral("主催名;伝票日付;略称"));
        LoadWorkRows(results.value(0), cdsDTL, 1);
        // After a statement-list search only printing all is enabled.
        setState(kind == StatementList ? 3 : 2);
        m_dgrDTL->setFocus(Qt::OtherFocusReason);
    } else if (result == service::kNoData) {
        context().messages.error(noDataMessage());
        setState(1);
    } else if (result == service::kErrors) {
        reportFailure(result, errors, QStringLiteral("E00003"),
                      QStringLiteral("更新処理に失敗しました。"));
        setState(1);
    } else if (result == service::kConnectionLost) {
        // A lost connection is reported without a state change.
        reportFailure(result, errors, {}, {});
    }
}

// ---- printing ----------------------------------------------------------------------------

QString TfrmGTN1500::row(const QString& field)
{
    return cdsDTL.FieldByName(field).AsString();
}

QString TfrmGTN1500::periodLabel()
{
    // Start, end and the current row's short name, each separated by a colon; a blank start gives
    // "全日付:" followed by the end and the short name.
    return orAllDates(cdsSearch.FieldByName(kStart).AsString()) + QLatin1Char(':')
           + orAllDates(cdsSearch.FieldByName(kEnd).AsString()) + QLatin1Char(':') + row(kAbbr);
}

void TfrmGTN1500::takeSelectedRow()
{
    cdsDTL1.EmptyDataSet();
    // cdsDTL1 ends up holding just the current list row, since it is emptied first and CopyRow
    // with false appends.
    CopyRow(cdsDTL, cdsDTL1, false);
}

QString TfrmGTN1500::dailyRequest()
{
    const AppState& app = context().app;
    const QString abbr = row(kAbbr);
    // The print mode and printer come from the application state, and the two file names are built
    // from the row's short name.
    return printRequest(
        {row(keisan::ShusaiNM), app.PrnMode, app.PrnName, row(keisan::DempyoBi), abbr, QString(),
         QStringLiteral("計算書(本)") + abbr + QStringLiteral(".pdf"),
         QStringLiteral("計算書(控)") + abbr + QStringLiteral(".pdf"), QStringLiteral("1")});
}

QString TfrmGTN1500::periodRequest()
{
    const AppState& app = context().app;
    // The organizer and period come from the conditions, not from a list row.
    return printRequest({selectedOrganizer(), app.PrnMode, app.PrnName,
                         cdsSearch.FieldByName(kStart).AsString(),
                         cdsSearch.FieldByName(kEnd).AsString(), QString(),
                         QStringLiteral("計算書(本)一覧.pdf"), QStringLiteral("計算書(控)一覧.pdf"),
                         QStringLiteral("1")});
}

bool TfrmGTN1500::runReport(const std::function<bool()>& run)
{
    // Errors are cleared before each run, so a failure shows only that run's errors.
    clearErrors();
    const bool ok = run();
    if (!ok) showErrors();
    return ok;
}

void TfrmGTN1500::printSelected()
{
    // Without a row there is nothing to print, whatever the keys say.
    if (m_printKind == NoKind || cdsDTL.IsEmpty()) return;
    // Taking the written files here throws away any earlier list, so tellWrittenFiles reports only
    // this run.
    m_jobs->takeWrittenFiles();
    {
        // The frame ends before the files are reported, so the screen is enabled and focused again
        // when the message appears.
        PrintingFrame frame(*this);
        printSelectedKind();
    }
    tellWrittenFiles();
}

void TfrmGTN1500::printSelectedKind()
{
    switch (m_printKind) {
    case Slips:
        m_lblInsatsu->setText(row(keisan::DempyoBi) + QLatin1Char(':') + row(kSlip)
                              + QLatin1Char(':') + row(kAbbr));
        takeSelectedRow();
        runReport([this] { return m_jobs->printSlips(cdsDTL1); });
        break;
    case Statements:
        m_lblInsatsu->setText(periodLabel());
        takeSelectedRow();
        runReport([this] { return m_jobs->printStatements(cdsSearch, cdsDTL1); });
        break;
    case StatementList: {
        m_lblInsatsu->setText(row(keisan::DempyoBi) + QLatin1Char(':') + row(kAbbr));
        const QString request = dailyRequest();
        // The lambda captures request by reference and is run within this scope.
        runReport([this, &request] { return m_jobs->printDailySummary(request); });
        break;
    }
    case NoKind: break;
    }
}

void TfrmGTN1500::printAll()
{
    if (m_printKind == NoKind) return;
    // Print mode "1" prints each row on its own with a confirmation; any other mode prints the
    // list in one run.
    const bool printer = context().app.PrnMode == QLatin1String("1");
    m_jobs->takeWrittenFiles();
    {
        PrintingFrame frame(*this);
        switch (m_printKind) {
        case Slips: printAllSlips(printer); break;
        case Statements: printAllStatements(printer); break;
        case StatementList: {
            const QString request = periodRequest();
            runReport([this, &request] { return m_jobs->printPeriodSummary(request); });
            break;
        }
        case NoKind: break;
        }
    }
    tellWrittenFiles();
}

// The PDF printer leaves its files out of sight: say what a run wrote.
void TfrmGTN1500::tellWrittenFiles()
{
    const QStringList written = m_jobs->takeWrittenFiles();
    if (!written.isEmpty()) context().messages.info(ReportOutput::writtenFilesMessage(written));
}

void TfrmGTN1500::printAllSlips(bool printer)
{
    if (cdsDTL.IsEmpty()) return;
    if (!printer) {
        // The current row is saved and put back, so the selection in the grid survives the run.
        const auto mark = cdsDTL.GetBookmark();
        runReport([this] { return m_jobs->printSlips(cdsDTL); });
        cdsDTL.GotoBookmark(mark);
        return;
    }
    QList<int> all;
    for (int recNo = 1; recNo <= cdsDTL.RecordCount(); ++recNo) all << recNo;
    printEachRow(all, [this] {
        takeSelectedRow();
        return m_jobs->printSlips(cdsDTL1);
    });
}

void TfrmGTN1500::printAllStatements(bool printer)
{
    if (cdsDTL.IsEmpty()) return;
    // Only the record numbers memberRunStarts returns are printed.
    const QList<int> taken = TfrmGTN1520PR1::memberRunStarts(cdsDTL);
    if (!printer) {
        cdsDTL1.EmptyDataSet();
        for (int recNo : std::as_const(taken)) {
            // In the other mode those rows are gathered into cdsDTL1 and printed in one run, with
            // the current row set to the first of them.
            cdsDTL.SetRecNo(recNo);
            CopyRow(cdsDTL, cdsDTL1, false);
        }
        cdsDTL.SetRecNo(taken.first());
        runReport([this] { return m_jobs->printStatements(cdsSearch, cdsDTL1); });
        return;
    }
    printEachRow(taken, [this] {
        m_lblInsatsu->setText(periodLabel());
        takeSelectedRow();
        return m_jobs->printStatements(cdsSearch, cdsDTL1);
    });
}

void TfrmGTN1500::printEachRow(const QList<int>& recNos, const std::function<bool()>& print)
{
    PrintConfirmation confirmation(
        context().messages,
        [&](int item) {
            // Each confirmed item moves the list to its record number, so the print callback reads
            // it as the current row.
            cdsDTL.SetRecNo(recNos.at(item));
            clearErrors();
            return print();
        },
        [this] { return showErrors(); });
    confirmation.run(int(recNos.size()));
}

}  // namespace krb
