/*
 * Provides the member lookup as an embedded screen. start() empties the tables and fetches every
 * member into cdsDTL and its copy cdsDTL_ORG. The fetch result decides the state: editing with
 * focus in the list, locked after a failure, or search with focus on F1 when there are no members.
 * choose() and goBack() fill or empty the three member slots in AppState and emit finished().
 * registerMember() opens the registration dialog, if there is one, and always fetches again.
 */
#include "masters/member_lookup_screen.h"

#include "data/data_service.h"
#include "data/table_layouts.h"
#include "data/work_rows.h"
#include "shell/app_state.h"
#include "shell/function_key_bar.h"
#include "shell/grid_row_follow.h"
#include "shell/messages.h"
#include "shell/program_id_label.h"
#include "shell/work_row_delegate.h"
#include "shell/work_row_grid.h"

#include <QAction>
#include <QDialog>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace krb {

namespace {

const QString kCode = QStringLiteral("会員コード");
const QString kName = QStringLiteral("会員名");
const QString kAbbr = QStringLiteral("会員名略称");

void setUp(ClientTable& table, const QString& name, const FieldDefs& fields)
{
    table.SetName(name);
    table.SetDeclaredFields(fields);
    table.CreateDataSet();
}

QFrame* panel(const QString& name, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::StyledPanel);
    return frame;
}

bool isEnter(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

}  // namespace

QString MemberLookupScreen::caption()
{
    return QStringLiteral("会員名照会");
}

MemberLookupScreen::MemberLookupScreen(const ScreenContext& context, QWidget* parent)
    : Screen(context, QStringLiteral("GTN1110"), caption(), parent)
{
    // The fetch is sent under GTN1100's program id, not this screen's own GTN1110.
    setRequestProgramId(QStringLiteral("GTN1100"));
    setUp(cdsSearch, QStringLiteral("cdsSearch"),
          {FieldDef::text(kCode, 8), FieldDef::text(kName, 50), FieldDef::text(kAbbr, 10)});
    // No index: the members appear in the order they are delivered.
    setUp(cdsDTL, QStringLiteral("cdsDTL"), layouts::kaiin().fields);
    setUp(cdsDTL_ORG, QStringLiteral("cdsDTL_ORG"), layouts::kaiin().fields);

    m_actKaiinToroku = addScreenAction(QStringLiteral("actKaiinToroku"),
                                       QStringLiteral("会員登録"), [this] { registerMember(); });
    m_actKettei = addScreenAction(QStringLiteral("actKettei"), QStringLiteral("決定"),
                                  [this] { choose(); });
    m_actModoru = addScreenAction(QStringLiteral("actModoru"), QStringLiteral("戻る"),
                                  [this] { goBack(); });
    buildLayout();
    swallowKey(Qt::Key_Escape);
    // The screen stays locked until start() runs: F1 and F9 are disabled, and only F12 works.
    setState(State::Locked);
}

MemberLookupScreen::~MemberLookupScreen()
{
    // The model is a QObject child, deleted by the QObject base after the cdsDTL member has
    // already been destroyed. Detaching it here keeps the model from reaching a dead table.
    m_model->setTable(nullptr);
}

void MemberLookupScreen::buildLayout()
{
    auto* root = new QVBoxLayout(this);
    root->addWidget(makeProgramIdLabel(QStringLiteral("PID：GTN1110 会員名照会"), this));

    // The search panel holds no conditions; it only takes part in the states.
    m_pnlSearch = panel(QStringLiteral("pnlSEARCH"), this);
    m_pnlSearch->hide();
    root->addWidget(m_pnlSearch);

    m_pnlSyosai = panel(QStringLiteral("pnlSYOSAI"), this);
    auto* syosai = new QVBoxLayout(m_pnlSyosai);
    const QList<ClientTableModel::GridColumn> columns = {
        {kCode, kCode, Qt::AlignCenter, Qt::AlignCenter},
        {kAbbr, kAbbr},
        {kName, QStringLiteral("会      員       名")}};
    m_model = new ClientTableModel(columns, this);
    m_model->setTable(&cdsDTL);
    m_grid = makeWorkRowGrid(m_pnlSyosai, m_model);
    // Columns as wide as their field's bytes or their title, whichever is wider.
    const QFontMetrics fm(m_grid->font());
    // A full-width character counts as two bytes, so half its advance is the width of one byte.
    // With a 14-pixel advance, perByte is 7 and the 50-byte name column gets 350 + 16 = 366
    // pixels, unless its title is wider.
    const int perByte = fm.horizontalAdvance(QChar(0x3042)) / 2;
    const QList<int> bytes = {8, 10, 50};
    int gridWidth = 0;
    for (qsizetype c = 0; c < columns.size(); ++c) {
        const int width =
            std::max(bytes[c] * perByte, fm.horizontalAdvance(columns[c].title)) + 16;
        m_grid->setColumnWidth(int(c), width);
        gridWidth += width;
    }
    m_grid->setMinimumSize(gridWidth + 24, 300);
    syosai->addWidget(m_grid);
    root->addWidget(m_pnlSyosai, 1);

    followCurrentRow(m_grid, m_model);
    // A double click chooses only while F9's action is enabled, so a locked screen ignores it.
    connect(m_grid, &QTableView::doubleClicked, this, [this] {
        if (m_actKettei->isEnabled()) choose();
    });

    FunctionKeyBar keys(*this, 140);
    m_btnKaiinToroku = keys.addKey(Qt::Key_F1, m_actKaiinToroku, QStringLiteral("btnKaiinToroku"),
                                   QStringLiteral("F01　：　会員登録"), FunctionKeyBar::Side::Left);
    m_btnKettei = keys.addKey(Qt::Key_F9, m_actKettei, QStringLiteral("btnKettei"),
                              QStringLiteral("F09 　：　 決　定"));
    m_btnModoru = keys.addBackKey(m_actModoru);
    root->addLayout(keys.layout());
}

void MemberLookupScreen::setRegistrationDialog(std::function<QDialog*()> provider)
{
    m_registration = std::move(provider);
}

void MemberLookupScreen::setState(State state)
{
    m_state = state;
    const bool locked = state == State::Locked;
    // At most one panel is enabled, and neither is in the locked state. F12 is enabled in every
    // state, so the screen can always be left.
    m_pnlSearch->setEnabled(state == State::Search);
    m_pnlSyosai->setEnabled(state == State::Editing);
    m_actKaiinToroku->setEnabled(!locked);
    m_actKettei->setEnabled(!locked);
    m_actModoru->setEnabled(true);
}

void MemberLookupScreen::start()
{
    cdsSearch.EmptyDataSet();
    cdsDTL.EmptyDataSet();
    cdsDTL_ORG.EmptyDataSet();
    setState(State::Search);
    if (cdsSearch.IsEditing()) cdsSearch.Post();
    fetch();
}

void MemberLookupScreen::fetch()
{
    clearErrors();
    QList<DataPacket> results;
    DataPacket errors;
    const int result = callService(QStringLiteral("0100"), cdsSearch.GetData(), results, errors);
    // Rows are loaded only for a positive result that carries a packet. LoadWorkRows empties each
    // table first and numbers _GYONO from 1 in both, so row 3 of cdsDTL and row 3 of cdsDTL_ORG
    // carry the same number.
    if (result > 0 && !results.isEmpty()) {
        LoadWorkRows(results.first(), cdsDTL, 1);
        LoadWorkRows(results.first(), cdsDTL_ORG, 1);
    }
    if (result > 0 || result == service::kNoData) {
        setState(State::Editing);
        m_grid->setFocus(Qt::OtherFocusReason);
    } else if (result < 0) {
        // The failure is reported from the service's error packet alone, with no fallback code or
        // text.
        reportFailure(result, errors, {}, {});
        setState(State::Locked);
        m_btnModoru->setFocus(Qt::OtherFocusReason);
    } else {
        // No members at all: the search state, where registering one is the way on.
        m_btnKaiinToroku->setFocus(Qt::OtherFocusReason);
    }
}

void MemberLookupScreen::registerMember()
{
    if (QDialog* registration = m_registration ? m_registration() : nullptr)
        context().messages.execDialog(*registration);
    // The lists are emptied here because fetch() loads only when rows arrive; on a no-data result
    // the old list would otherwise stay. The fetch runs whether or not a dialog was shown.
    cdsDTL.EmptyDataSet();
    cdsDTL_ORG.EmptyDataSet();
    fetch();
}

void MemberLookupScreen::choose()
{
    AppState& app = context().app;
    // An empty list gives empty slots and finished(false), so F9 with no members ends the lookup
    // without a choice.
    const bool any = !cdsDTL.IsEmpty();
    app.SelKaiinCD = any ? cdsDTL.FieldByName(kCode).AsString() : QString();
    app.SelKaiinNM = any ? cdsDTL.FieldByName(kName).AsString() : QString();
    app.SelKaiinRyakusyo = any ? cdsDTL.FieldByName(kAbbr).AsString() : QString();
    emit finished(!app.SelKaiinCD.isEmpty());
}

void MemberLookupScreen::goBack()
{
    AppState& app = context().app;
    // F12 clears the same three slots choose() fills, so a caller reading them after
    // finished(false) finds no earlier member.
    app.SelKaiinCD.clear();
    app.SelKaiinNM.clear();
    app.SelKaiinRyakusyo.clear();
    emit finished(false);
}

bool MemberLookupScreen::previewKey(QWidget* receiver, QKeyEvent* event)
{
    // Enter on the grid or its viewport is consumed even while F9 is disabled, so it never reaches
    // the grid's own key handling.
    if (isEnter(event) && (receiver == m_grid || receiver == m_grid->viewport())) {
        if (m_actKettei->isEnabled()) choose();
        return true;
    }
    return false;
}

bool MemberLookupScreen::eventFilter(QObject* watched, QEvent* event)
{
    // An Enter still held down from the screen that opened the lookup arrives here only
    // as repeats; none of them chooses or presses anything.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && isAncestorOf(static_cast<QWidget*>(watched))) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (isEnter(key) && key->isAutoRepeat()) return true;
    }
    return Screen::eventFilter(watched, event);
}

}  // namespace krb
