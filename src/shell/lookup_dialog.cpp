/*
 * Implements the base of the modal lookups. The constructor declares three client tables, builds
 * the layout inside an inner Body screen and locks the actions. Every show from the program runs
 * opening and then start, which empties the tables and calls fetch. fetch sends the search row
 * through the data service while the dialog is disabled, loads the first result into the list and
 * its copy, reports other failures and calls fetched. Keys pass through Body: Enter in the grid
 * chooses, Enter elsewhere goes to enterPressed, and auto-repeated Enter held since activation is
 * swallowed.
 */
#include "shell/lookup_dialog.h"

#include "app_core/app_state.h"
#include "app_core/error_table.h"
#include "app_core/request_failure.h"
#include "data/data_service.h"
#include "data/work_rows.h"
#include "shell/busy_cursor.h"
#include "shell/disabled_while_busy.h"
#include "shell/enter_key.h"
#include "shell/function_key_bar.h"
#include "shell/grid_row_follow.h"
#include "shell/messages.h"
#include "shell/panel_frame.h"
#include "shell/program_id_label.h"
#include "shell/screen.h"
#include "shell/work_row_grid.h"

#include <QAction>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace krb {

namespace {

void setUp(ClientTable& table, const QString& name, const FieldDefs& fields)
{
    table.SetName(name);
    table.SetDeclaredFields(fields);
    table.CreateDataSet();
}

}  // namespace

// The screen inside the dialog: the screens' key rules, with Enter handed to the lookup.
class LookupDialog::Body : public Screen
{
public:
    Body(LookupDialog& lookup, const ScreenContext& context, const QString& programId,
         const QString& caption)
        : Screen(context, programId, caption, &lookup), m_lookup(lookup)
    {
    }

protected:
    bool previewKey(QWidget* receiver, QKeyEvent* event) override
    {
        // Only Enter is previewed here; for every other key, and whenever listEnter declines, the
        // result is false.
        return isEnter(event) && m_lookup.listEnter(receiver);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        // Only key events for widgets inside this body are checked; a swallowed held Enter never
        // reaches the watched control or Screen's own filter.
        if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && watched->isWidgetType()
            && isAncestorOf(static_cast<QWidget*>(watched))
            && m_lookup.heldEnter(static_cast<QKeyEvent*>(event), type))
            return true;
        return Screen::eventFilter(watched, event);
    }

private:
    LookupDialog& m_lookup;
};

LookupDialog::LookupDialog(const ScreenContext& context, const Definition& definition,
                           Registration registration, QWidget* parent)
    : QDialog(parent), m_context(context), m_fetch(definition.fetch), m_emptyChoiceLeaves(definition.emptyChoiceLeaves),
      m_registration(std::move(registration))
{
    setWindowTitle(definition.caption);
    setModal(true);
    setUp(cdsSearch, QStringLiteral("cdsSearch"), definition.searchFields);
    // No index: the rows appear in the order they are delivered unless a lookup sorts them.
    setUp(cdsDTL, QStringLiteral("cdsDTL"), definition.listFields);
    setUp(cdsDTL_ORG, QStringLiteral("cdsDTL_ORG"), definition.listFields);
    buildLayout(definition);
    // A double-click chooses only while actKettei is enabled, the same guard Enter in the list
    // uses, so nothing is chosen while the dialog is Locked.
    if (definition.doubleClickChooses)
        connect(m_grid, &QTableView::doubleClicked, this, [this] {
            if (m_actKettei->isEnabled()) choose();
        });
    // Stays Locked until the first show: registering and choosing are disabled and the list panel
    // is off.
    setState(State::Locked);
}

LookupDialog::~LookupDialog()
{
    // The model is a child of the dialog, so the QObject destructor deletes it only after the
    // ClientTable members are gone; detaching it here means it never points at a destroyed cdsDTL.
    m_model->setTable(nullptr);
}

void LookupDialog::buildLayout(const Definition& definition)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_body = new Body(*this, m_context, definition.programId, definition.caption);
    outer->addWidget(m_body);
    auto* root = new QVBoxLayout(m_body);
    root->addWidget(makeProgramIdLabel(definition.identification, m_body));

    m_pnlSearch = makePanel(QStringLiteral("pnlSEARCH"), m_body);
    m_pnlSearch->hide();
    root->addWidget(m_pnlSearch);

    m_pnlSyosai = makePanel(QStringLiteral("pnlSYOSAI"), m_body);
    auto* syosai = new QVBoxLayout(m_pnlSyosai);
    m_model = new ClientTableModel(definition.columns, this);
    m_model->setTable(&cdsDTL);
    m_grid = makeWorkRowGrid(m_pnlSyosai, m_model);
    sizeColumnsToFields(m_grid, definition.columns, definition.listFields, 300);
    followCurrentRow(m_grid, m_model);
    syosai->addWidget(m_grid);
    root->addWidget(m_pnlSyosai, 1);

    m_actRegister = m_body->addScreenAction(QStringLiteral("act") + definition.registerName,
                                            definition.registerText, [this] { registerNew(); });
    m_actKettei = m_body->addScreenAction(QStringLiteral("actKettei"), QStringLiteral("決定"),
                                          [this] { choose(); });
    m_actModoru = m_body->addScreenAction(QStringLiteral("actModoru"), QStringLiteral("戻る"),
                                          [this] { back(); });
    FunctionKeyBar keys(*m_body, 140);
    m_btnRegister = keys.addKey(Qt::Key_F1, m_actRegister,
                                QStringLiteral("btn") + definition.registerName,
                                QStringLiteral("F01　：　") + definition.registerText,
                                FunctionKeyBar::Side::Left);
    keys.addKey(Qt::Key_F9, m_actKettei, QStringLiteral("btnKettei"), definition.chooseCaption);
    m_btnBack = keys.addBackKey(m_actModoru);
    root->addLayout(keys.layout());
    // Esc is swallowed so that it does nothing here; F12 (back) is the way to leave.
    m_body->swallowKey(Qt::Key_Escape);
}

QFrame* LookupDialog::searchPanel()
{
    // Shown on first request; a lookup that never asks for the panel keeps it hidden.
    m_pnlSearch->show();
    return m_pnlSearch;
}

void LookupDialog::setRegistrationDialog(Registration registration)
{
    m_registration = std::move(registration);
}

void LookupDialog::setState(State state)
{
    m_state = state;
    const bool locked = state == State::Locked;
    // The list panel takes input only in Editing. In Search the actions are enabled but the list
    // is not.
    m_pnlSyosai->setEnabled(state == State::Editing);
    m_actRegister->setEnabled(!locked);
    m_actKettei->setEnabled(!locked);
    // Back stays enabled in every state, so F12 can always leave the dialog.
    m_actModoru->setEnabled(true);
}

void LookupDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_sized) {
        // Sized once its controls are all in, the concrete lookup's own too.
        m_sized = true;
        // The allowances from the app state are added to the size hint only on the first show;
        // later shows leave the size alone.
        resize(sizeHint() + QSize(m_context.app.WidthAllowance, m_context.app.HeightAllowance));
    }
    // A spontaneous show, one that comes from the window system, neither calls opening nor fetches
    // again; only a show from the program starts a lookup.
    if (event->spontaneous()) return;
    opening();
    start();
}

bool LookupDialog::event(QEvent* event)
{
    // Every activation assumes an Enter may still be down from the caller; heldEnter clears the
    // flag on the first real release or fresh press.
    if (event->type() == QEvent::WindowActivate) m_enterHeld = true;
    return QDialog::event(event);
}

void LookupDialog::start()
{
    // All three tables are emptied so that no row from the previous lookup survives into this one.
    cdsSearch.EmptyDataSet();
    cdsDTL.EmptyDataSet();
    cdsDTL_ORG.EmptyDataSet();
    setState(State::Search);
    fetch();
}

void LookupDialog::fetch()
{
    fillSearchRow();
    // Posts any edit that fillSearchRow left open before GetData reads the row.
    if (cdsSearch.IsEditing()) cdsSearch.Post();
    cdsDTL.EmptyDataSet();
    cdsDTL_ORG.EmptyDataSet();
    ClientTable& cdsError = m_context.cdsError;
    // The shared error table is emptied, or created the first time, so a failure report holds only
    // this fetch's errors.
    if (cdsError.Active()) cdsError.EmptyDataSet();
    else cdsError.CreateDataSet();

    QList<DataPacket> results;
    DataPacket errors;
    int result = 0;
    {
        BusyCursor busy;
        const DisabledWhileBusy disabled(this);
        result = m_context.data.call(m_fetch, cdsSearch.GetData(),
                                     results, errors);
    }
    // Only the first packet is loaded, into both the list and its copy. A zero result loads and
    // reports nothing, and kNoData is left unreported.
    if (result > 0 && !results.isEmpty()) {
        // A stored value the list cannot show (a product price written as text by hand)
        // is shown empty rather than hiding the whole list.
        LoadWorkRows(results.first(), cdsDTL, 1, UnreadableValue::LeaveEmpty);
        LoadWorkRows(results.first(), cdsDTL_ORG, 1, UnreadableValue::LeaveEmpty);
    } else if (result < 0 && result != service::kNoData) {
        ReportRequestFailure(m_context, result, errors, {}, {});
    }
    // fetched runs after success and failure alike, so by default even a failed fetch ends in
    // Editing with the grid focused.
    fetched(result);
}

void LookupDialog::fetched(int)
{
    setState(State::Editing);
    m_grid->setFocus(Qt::OtherFocusReason);
}

void LookupDialog::registerNew()
{
    // With no registration callback, or one that gives nullptr, no dialog opens, but the list is
    // still fetched again.
    if (QDialog* registration = m_registration ? m_registration() : nullptr)
        m_context.messages.execDialog(*registration);
    fetch();
}

void LookupDialog::choose()
{
    takeRow();
    // With no choice the dialog stays open, unless the definition says an empty choice ends the
    // lookup; in that case it is rejected.
    if (hasChoice()) done(QDialog::Accepted);
    else if (m_emptyChoiceLeaves) done(QDialog::Rejected);
}

void LookupDialog::back()
{
    // The slots are emptied first, so the caller finds no choice after the rejection.
    clearSlots();
    done(QDialog::Rejected);
}

bool LookupDialog::listEnter(QWidget* receiver)
{
    // Enter on the grid or its viewport is always consumed, even while choosing is disabled, so it
    // reaches nothing else.
    if (receiver == m_grid || receiver == m_grid->viewport()) {
        if (m_actKettei->isEnabled()) choose();
        return true;
    }
    return enterPressed(receiver);
}

bool LookupDialog::heldEnter(const QKeyEvent* key, QEvent::Type type)
{
    if (!isEnter(key)) return false;
    // Only a real release ends the hold, not the release an auto-repeat sends; the release itself
    // always passes through.
    if (type == QEvent::KeyRelease) {
        if (!key->isAutoRepeat()) m_enterHeld = false;
        return false;
    }
    // For example, with Enter held from the caller, activation sets the flag, the repeated presses
    // are swallowed, and the release clears the flag. The next fresh press then passes and
    // chooses. A non-repeat press also ends the hold at once.
    if (key->isAutoRepeat() && m_enterHeld) return true;
    m_enterHeld = false;
    return false;
}

}  // namespace krb
