/*
 * Runs the slip entry screen, which joins a header panel, the line rows, the page buttons, four
 * read-only totals and the function keys around shared work tables. Every action goes through
 * m_transfer, which moves rows between the shown page and the working lines and recalculates them
 * with the commission-rate lookup. The mode decides which panels and actions can be used; Busy and
 * ClosedDown lock everything. A slip is opened in a fixed order: check the header, request the
 * lines, load them, show page 1, recalculate, then enable line entry. Turning a page and saving
 * both commit the focused cell, then check and transfer the shown page before doing anything else.
 */
#include "slips/slip_entry_screen.h"

#include "data/data_service.h"
#include "platform/text_trim.h"
#include "app_core/app_state.h"
#include "shell/busy_cursor.h"
#include "shell/db_edit.h"
#include "shell/disabled_while_busy.h"
#include "shell/field_colour.h"
#include "shell/function_key_bar.h"
#include "shell/messages.h"
#include "shell/program_id_label.h"
#include "slips/slip_columns.h"
#include "slips/slip_header_panel.h"
#include "slips/slip_line_rows.h"

#include <QAction>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace krb {

using namespace slipcol;
using C = SlipPageTransfer::Column;

namespace {

// Sunken panel label, used for the organizer name.
QLabel* framed(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    return label;
}

}  // namespace

// Actions are created before the layout because the buttons are bound to them. The page keys need
// the buttons buildLayout makes. setMode comes last because it touches m_header, m_lines and
// m_dateLabel, which are null until the layout exists.
TfrmGTN1000::TfrmGTN1000(const ScreenContext& context, RateForDate rateFor,
                         SlipMemberResolver::DialogProvider memberLookup,
                         SlipMemberResolver::DialogProvider productSearch, QWidget* parent)
    : Screen(context, QStringLiteral("GTN1000"), caption(), parent),
      m_rateFor(std::move(rateFor)),
      m_resolver(context, std::move(memberLookup), std::move(productSearch))
{
    createActions();
    buildLayout();
    // The page buttons are skipped by Tab; these keys turn the page without the mouse.
    bindKey(Qt::Key_PageDown, m_btnJimeisai, m_actJimeisai);
    bindKey(Qt::Key_PageUp, m_btnZenmeisai, m_actZenmeisai);
    // "明細ｸﾘｱ" of the current row, also skipped by Tab.
    bindKey(Qt::Key_Delete, m_btnMesaiClear, m_actMesaiClear, Qt::ControlModifier);
    for (int key : {Qt::Key_F5, Qt::Key_F6, Qt::Key_F7, Qt::Key_F8}) swallowKey(key);
    setMode(Mode::ClosedDown);
    sizeToPanels(sizeHint());
}

TfrmGTN1000::~TfrmGTN1000() = default;

QString TfrmGTN1000::caption()
{
    return QStringLiteral("売上明細入力処理");
}

QString TfrmGTN1000::saveQuestion()
{
    return QStringLiteral(" 売上明細データが変更されました。\r\n\r\n更新します、宜しいですか？\r\n\r\n");
}

QString TfrmGTN1000::noOrganizerMessage()
{
    return QStringLiteral("『主催名入力』を先に行って下さい。");
}

// Linear search of the four total edits by bound field name; returns nullptr when no total shows
// that column.
DbEdit* TfrmGTN1000::total(const QString& column) const
{
    for (DbEdit* edit : m_totals)
        if (edit->fieldName() == column) return edit;
    return nullptr;
}

void TfrmGTN1000::createActions()
{
    // Wraps addScreenAction so each action's object name is built from a Latin-1 literal.
    const auto action = [this](const char* name, const QString& text, auto run) {
        return addScreenAction(QString::fromLatin1(name), text, run);
    };
    m_actHeaderKensak1 = action("actHeaderKensak1", QStringLiteral("検索"), [this] { openSlip(); });
    m_actKaiinKensak = action("actKaiinKensak", QStringLiteral("買主検索"),
                              [this] { lookUpBuyer(); });
    m_actSyohinKensak = action("actSyohinKensak", QStringLiteral("品種検索"),
                               [this] { searchProduct(); });
    m_actZenmeisai = action("actZenmeisai", QStringLiteral("明細前頁"), [this] { turnPage(-1); });
    m_actJimeisai = action("actJimeisai", QStringLiteral("明細次頁"), [this] { turnPage(1); });
    m_actMesaiClear = action("actMesaiClear", QStringLiteral("明細ｸﾘｱ"), [this] { clearLine(); });
    m_actEscape = action("actEscape", QStringLiteral("入力中断"), [this] { escape(); });
    m_actCancel = action("actCancel", QStringLiteral("キャンセル"), [this] { cancel(); });
    m_actKousin = action("actKousin", QStringLiteral("更新"), [this] { save(); });
    m_actModoru = action("actModoru", QStringLiteral("戻る"), [this] { back(); });
}

// Built top to bottom: info line, header, line rows, page line, stretch, key line. The hooks let
// the header panel report request failures and reset colours through this screen.
void TfrmGTN1000::buildLayout()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 4, 6, 4);
    root->setSpacing(3);
    root->addWidget(buildInfoLine());

    SlipHeaderPanel::Hooks hooks{
        [this](int result, const DataPacket& errors) { reportRequestFailure(result, errors); },
        [this] { resetErrorColours(); }};
    m_header = new SlipHeaderPanel(context(), m_tables, m_resolver, std::move(hooks), this);
    m_btnEnter = addActionButton(m_actHeaderKensak1, QStringLiteral("btnEnter"),
                                 QStringLiteral("F08 ： 検索"), m_header);
    m_header->setSearchButton(m_btnEnter);
    root->addWidget(m_header);

    m_lines = new SlipLineRows(context().messages, m_tables, this);
    m_btnSyohinKensak = addActionButton(m_actSyohinKensak, QStringLiteral("btnSyohinKensak"),
                                        QStringLiteral("検索"), m_lines);
    // The search button is one text line plus 4 pixels high, so it fits beside a row.
    m_btnSyohinKensak->setFixedHeight(m_btnSyohinKensak->fontMetrics().height() + 4);
    m_lines->setSearchButton(m_btnSyohinKensak);
    // The current row follows the cursor. clearLine, lookUpBuyer and searchProduct act on it and
    // do nothing while it is still 0, its value before any row has been entered.
    connect(m_lines, &SlipLineRows::rowEntered, this, [this](int r) { m_currentRow = r; });
    connect(m_lines, &SlipLineRows::cellLeft, this, &TfrmGTN1000::cellLeft);
    // Searches and lookups asked for from a cell run through the same actions as the buttons and
    // the keys.
    connect(m_lines, &SlipLineRows::productSearchWanted, m_actSyohinKensak, &QAction::trigger);
    connect(m_lines, &SlipLineRows::buyerLookupWanted, m_actKaiinKensak, &QAction::trigger);
    root->addWidget(m_lines, 0, Qt::AlignLeft);
    // On a small display the rows scroll; the header, the captions, the totals and the
    // keys stay.
    setFlexiblePart(m_lines->rowsPanel());
    root->addWidget(buildPageLine());
    root->addStretch(1);
    root->addWidget(buildKeyLine());
}

QWidget* TfrmGTN1000::buildInfoLine()
{
    auto* line = new QWidget(this);
    auto* box = new QHBoxLayout(line);
    box->setContentsMargins(0, 0, 0, 0);
    QLabel* pid = makeProgramIdLabel(QStringLiteral("PID：GTN1000 売上入力"), line);
    m_organizerLabel = framed(QString(), line);
    m_organizerLabel->setObjectName(QStringLiteral("pnlShusai"));
    m_organizerLabel->setMinimumWidth(pid->fontMetrics().horizontalAdvance(QChar(0x3042)) * 16);
    m_staffLabel = new QLabel(line);
    m_staffLabel->setObjectName(QStringLiteral("lblTanto"));
    m_dateLabel = new QLabel(line);
    m_dateLabel->setObjectName(QStringLiteral("lblDate"));
    box->addWidget(pid);
    box->addSpacing(12);
    box->addWidget(m_organizerLabel);
    box->addSpacing(12);
    box->addWidget(new QLabel(QStringLiteral("担当者："), line));
    box->addWidget(m_staffLabel);
    box->addStretch(1);
    box->addWidget(m_dateLabel);
    return line;
}

QWidget* TfrmGTN1000::buildPageLine()
{
    auto* line = new QWidget(this);
    auto* grid = new QGridLayout(line);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(2);
    m_btnZenmeisai = addActionButton(m_actZenmeisai, QStringLiteral("btnZenmeisai"),
                                     QStringLiteral("明細前頁"), line);
    m_btnJimeisai = addActionButton(m_actJimeisai, QStringLiteral("btnJimeisai"),
                                    QStringLiteral("明細次頁"), line);
    m_btnMesaiClear = addActionButton(m_actMesaiClear, QStringLiteral("btnMesaiClear"),
                                      QStringLiteral("明細ｸﾘｱ"), line);
    // Click-only focus keeps the buttons out of the Tab order; Page Up, Page Down and Ctrl+Delete
    // reach them instead.
    for (QPushButton* b : {m_btnZenmeisai, m_btnJimeisai, m_btnMesaiClear})
        b->setFocusPolicy(Qt::ClickFocus);
    m_btnZenmeisai->setToolTip(QStringLiteral("Page Up"));
    m_btnJimeisai->setToolTip(QStringLiteral("Page Down"));
    m_btnMesaiClear->setToolTip(QStringLiteral("Ctrl+Delete"));
    m_pageBox = new QLineEdit(line);
    m_pageBox->setObjectName(QStringLiteral("edtPage"));
    m_pageBox->setReadOnly(true);
    m_pageBox->setFocusPolicy(Qt::NoFocus);
    m_pageBox->setAlignment(Qt::AlignCenter);
    // Wide enough for four digits plus a 12 pixel margin; showPage writes three.
    m_pageBox->setFixedWidth(m_pageBox->fontMetrics().horizontalAdvance(QStringLiteral("0000"))
                             + 12);
    grid->addWidget(m_btnZenmeisai, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("頁"), line), 0, 1, Qt::AlignRight);
    grid->addWidget(m_pageBox, 0, 2);
    grid->addWidget(m_btnJimeisai, 0, 3);
    grid->addWidget(m_btnMesaiClear, 0, 4);
    grid->setColumnStretch(5, 1);

    struct TotalSpec
    {
        const char* name;
        const char* label;
        FieldName column;
        int row;
    };
    const TotalSpec specs[] = {
        {"dedPageBukin", "頁歩金", kPageCommission, 0},
        {"dedPageGokei", "頁小計", kPageAmount, 0},
        {"dedSouBukin", "総歩金", kSlipCommission, 1},
        {"dedSouGokei", "総合計", kSlipAmount, 1},
    };
    // The column alternates between 6 and 8: 頁歩金 at row 0, columns 6–7; 頁小計 at row 0, columns 8–9;
    // 総歩金 at row 1, columns 6–7; 総合計 at row 1, columns 8–9. The stretch on column 5 pushes them to
    // the right.
    int column = 6;
    for (const TotalSpec& spec : specs) {
        auto* edit = new DbEdit(context().messages, line);
        edit->setObjectName(QString::fromLatin1(spec.name));
        // Each total is bound to its field of cdsDTLE00 and only displays what is stored there; it
        // is read-only and never takes focus.
        edit->setDataField(&m_tables.cdsDTLE00, spec.column);
        edit->setDisplayFormat(QStringLiteral("#,##0"));
        edit->setEditFormat(QStringLiteral("#,##0"));
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);
        edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 15 + 10);
        setFieldColour(edit, FieldColour::Fixed);
        m_totals << edit;
        grid->addWidget(new QLabel(QString::fromUtf8(spec.label), line), spec.row, column,
                        Qt::AlignRight);
        grid->addWidget(edit, spec.row, column + 1);
        column = column == 6 ? 8 : 6;
    }
    return line;
}

QWidget* TfrmGTN1000::buildKeyLine()
{
    auto* line = new QWidget(this);
    FunctionKeyBar keys(*this, 130, line);
    m_keys = keys.addEditKeys(m_actEscape, m_actCancel, m_actKousin, m_actModoru,
                              QStringLiteral("F11 ： 更　新"));
    line->setLayout(keys.layout());
    // The margins are set after the key bar's layout has been given to the line widget.
    keys.layout()->setContentsMargins(0, 0, 0, 0);
    return line;
}

// ---- opening and the organizer rule ----

void TfrmGTN1000::showEvent(QShowEvent* event)
{
    Screen::showEvent(event);
    // Called on every showing because the sub-window may only be the parent by then; a window
    // already watched is skipped.
    watchActivation();
    // Restoring a minimized window shows it again; only the first showing starts over.
    if (!m_opened) {
        m_opened = true;
        const AppState& app = context().app;
        m_organizerLabel->setText(app.CurShusaiNM);
        m_staffLabel->setText(QStringLiteral("［") + app.CurTantoRyakusyo + QStringLiteral("］")
                              + app.CurTantoNM);
        closeDown();
        enterHeaderEntry();
        // Back to page 1 before showPage, so the page box reads 001 on opening.
        m_page = 1;
        showPage();
        m_header->focusField(SlipHeaderPanel::Seller);
    }
    // Scheduled on every showing, so restoring the window checks the organizer again.
    scheduleOrganizerCheck();
}

// Inside the main window the screen becomes active with its sub-window, which sends the
// screen itself no activation of its own.
void TfrmGTN1000::watchActivation()
{
    // Null when the screen is not in an MDI sub-window; changeEvent handles activation in that
    // case.
    auto* window = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!window || window == m_watchedWindow) return;
    m_watchedWindow = window;
    connect(window, &QMdiSubWindow::windowStateChanged, this,
            [this](Qt::WindowStates before, Qt::WindowStates now) {
                // Only a change into the active state counts; changes that leave it active are
                // ignored.
                if ((now & Qt::WindowActive) && !(before & Qt::WindowActive))
                    scheduleOrganizerCheck();
            });
}

void TfrmGTN1000::changeEvent(QEvent* event)
{
    Screen::changeEvent(event);
    // Only outside a sub-window, so one activation never schedules the check from both paths.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()
        && !qobject_cast<QMdiSubWindow*>(parentWidget()))
        scheduleOrganizerCheck();
}

// Checked once the activation is over, so the refusal never opens inside it.
void TfrmGTN1000::scheduleOrganizerCheck()
{
    // The pending flag collapses several activations in one event-loop turn into one check. Once
    // the screen has been refused, no check is scheduled again.
    if (m_organizerCheckPending || m_refused) return;
    m_organizerCheckPending = true;
    // A zero-delay timer runs after the current event is handled. Using this as the context drops
    // the call if the screen is destroyed first.
    QTimer::singleShot(0, this, [this] {
        m_organizerCheckPending = false;
        checkOrganizer();
    });
}

void TfrmGTN1000::checkOrganizer()
{
    // A refusal needs a visible screen and an organizer name that is empty after trimming blanks.
    if (m_refused || !isVisible() || !trimBlanks(context().app.CurShusaiNM).isEmpty()) return;
    // Set before the message, so an activation while it is open schedules nothing.
    m_refused = true;
    context().messages.error(noOrganizerMessage());
    closeScreen();
}

// ---- modes ----

void TfrmGTN1000::setMode(Mode mode)
{
    m_mode = mode;
    // HeaderEntry enables the header panel, the F08 search and back. LineEntry enables the line
    // rows, all actions and that same search. ClosedDown and Busy enable nothing.
    const bool header = mode == Mode::HeaderEntry;
    const bool lines = mode == Mode::LineEntry;
    m_header->setEnabled(header);
    m_lines->setEnabled(lines);
    for (QAction* a : {m_actKaiinKensak, m_actSyohinKensak, m_actZenmeisai, m_actJimeisai,
                       m_actMesaiClear, m_actEscape, m_actCancel, m_actKousin})
        a->setEnabled(lines);
    m_actHeaderKensak1->setEnabled(header || lines);
    m_actModoru->setEnabled(header || lines);
    // Refreshed on every mode change, so the shown date moves on after midnight.
    m_dateLabel->setText(QDate::currentDate().toString(QStringLiteral("yyyy年MM月dd日")));
}

void TfrmGTN1000::closeDown()
{
    setMode(Mode::ClosedDown);
    m_tables.emptyAll();
    m_resolver.cdsKaiin.EmptyDataSet();
    m_header->startOver();
    m_header->paintFixed();
}

void TfrmGTN1000::enterHeaderEntry()
{
    setMode(Mode::HeaderEntry);
    m_lines->paintNormal();
    m_transfer.emptyLines();
}

void TfrmGTN1000::enterLineEntry()
{
    setMode(Mode::LineEntry);
    m_lines->paintNormal();
    m_header->paintFixed();
}

// ---- actions ----

void TfrmGTN1000::openSlip()
{
    resetErrorColours();
    clearErrors();
    // Returns the code of the first failing field, or 0 when the header is usable.
    const int failed = m_header->takeForSearch(context().app.CurShusaiNM, context().cdsError);
    if (failed != 0) {
        m_header->focusField(failed);
        showErrors();
        // Focus is set again after showErrors so the failing field holds it once the errors are
        // shown.
        m_header->focusField(failed);
        return;
    }
    const bool newSlip = m_header->values().slipNo == kNewSlip;
    // Busy disables everything for the length of the request.
    setMode(Mode::Busy);
    QList<DataPacket> results;
    DataPacket errors;
    const int result = callService(requests::GetUriageMeisai, m_tables.cdsSearch.GetData(), results,
                                   errors);
    if (result == service::kConnectionLost) {
        context().messages.error(connectionLostMessage());
        closeDown();
        m_keys.cancel->setFocus(Qt::OtherFocusReason);
        return;
    }
    // No data is accepted only for a new slip, which then starts with empty lines. An existing
    // slip number with no data reports E00003 and returns to the date.
    if (result < 0 && !(result == service::kNoData && newSlip)) {
        reportFailure(result, errors, QStringLiteral("E00003"),
                      QStringLiteral("計算書データが存在しません。"));
        enterHeaderEntry();
        m_header->focusField(SlipHeaderPanel::Date);
        return;
    }
    // A negative result reaching this point can only be no data on a new slip.
    if (result < 0) m_transfer.emptyLines();
    else m_transfer.loadLines(results.value(0));
    m_page = 1;
    showPage();
    recalculate();
    enterLineEntry();
    m_lines->focusCell(1, C::Name);
}

void TfrmGTN1000::turnPage(int step)
{
    // The edit is committed and the page checked and transferred before the page changes, so what
    // was keyed reaches the working lines. qBound keeps the page between 1 and kPages; Page Up on
    // page 1 stays there but still checks and recalculates.
    if (!commitFocusedField()) return;
    resetErrorColours();
    clearErrors();
    if (!checkAndTransfer()) return;
    m_page = qBound(1, m_page + step, SlipWorkTables::kPages);
    showPage();
    recalculate();
    m_lines->focusCell(1, C::Name);
}

void TfrmGTN1000::clearLine()
{
    const int r = m_currentRow;
    if (r < 1 || r > SlipWorkTables::kRows) return;
    if (!commitFocusedField()) return;
    // The row shows the error colour while the confirmation is open and the input colour again
    // whatever the answer.
    m_lines->paintEntryCells(r, FieldColour::Error);
    if (confirmDiscardEdits()) {
        m_transfer.clearRow(r);
        recalculate();
    }
    m_lines->paintEntryCells(r, FieldColour::Input);
}

void TfrmGTN1000::save()
{
    if (!commitFocusedField()) return;
    resetErrorColours();
    clearErrors();
    if (!checkAndTransfer()) return;
    showPage();
    recalculate();
    // Nothing is sent when the working lines match what was loaded.
    if (!m_transfer.linesDiffer()) {
        context().messages.info(QStringLiteral("データに変更がありません "));
        return;
    }
    QList<DataPacket> results;
    DataPacket errors;
    int result = 0;
    {
        // The question and the save run under the hourglass with the screen disabled, so
        // nothing reaches the page between the answer and the save; No enables it again.
        const BusyCursor busy;
        const DisabledWhileBusy disabled(this);
        // Answering No returns from inside the block; the guards' destructors then restore the
        // cursor and enable the screen.
        if (!context().messages.askYesNo(saveQuestion())) return;
        // The whole working-line table goes out in one request.
        result = callService(requests::UpdateDempyo, m_tables.cdsDTL.GetData(), results, errors);
    }
    if (result == service::kConnectionLost) {
        context().messages.error(connectionLostMessage());
        // enterHeaderEntry empties the working lines, so a lost connection discards the slip and
        // leaves the focus on back.
        enterHeaderEntry();
        m_keys.back->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (result < 0) {
        // The lines stay, so a failed save loses nothing of what was keyed.
        reportFailure(result, errors, QStringLiteral("E00003"),
                      QStringLiteral("更新処理に失敗しました。"));
        m_lines->focusCell(1, C::Name);
        return;
    }
    context().messages.info(QStringLiteral("正常に更新されました。"));
    // After a successful save the lines are emptied and entry starts again from the date.
    enterHeaderEntry();
    m_header->focusField(SlipHeaderPanel::Date);
}

void TfrmGTN1000::cancel()
{
    // Asks for confirmation only when edits are pending; declining keeps line entry.
    if (m_transfer.editsPending() && !confirmDiscardEdits()) return;
    resetErrorColours();
    enterHeaderEntry();
    m_header->focusField(SlipHeaderPanel::Date);
}

void TfrmGTN1000::back()
{
    if (m_transfer.editsPending() && !confirmDiscardEdits()) return;
    closeScreen();
}

void TfrmGTN1000::escape()
{
    // Leaves after confirmForcedExit alone, whether or not edits are pending.
    if (confirmForcedExit()) closeScreen();
}

void TfrmGTN1000::lookUpBuyer()
{
    const int r = m_currentRow;
    if (r < 1 || r > SlipWorkTables::kRows) return;
    // The dialog takes the window's activation, so the cell it is opened from sees no
    // leaving of its own: what was typed there goes into the row first (without the page
    // calculation, which would take the buyer of a line that has no product yet).
    if (!commitFocusedEdit()) return;
    // A cancelled lookup changes nothing; a chosen member fills row r's buyer columns.
    if (const std::optional<SlipMember> chosen = m_resolver.lookUpMember())
        m_transfer.setBuyer(r, chosen->code, chosen->name, chosen->abbr);
}

void TfrmGTN1000::searchProduct()
{
    const int r = m_currentRow;
    if (r < 1 || r > SlipWorkTables::kRows) return;
    // The dialog takes the window's activation, so the cell it is opened from sees no
    // leaving of its own: what was typed there goes into the row first (without the page
    // calculation, which would take the buyer of a line that has no product yet).
    if (!commitFocusedEdit()) return;
    const SlipHeaderValues header = m_header->values();
    // The header's seller is passed to the search. The chosen product goes into row r of the shown
    // page with the header values and the organizer, staff, user and PC stamp.
    if (const std::optional<SlipProduct> chosen = m_resolver.lookUpProduct(header.seller)) {
        m_transfer.takeProduct(m_page, r, *chosen, header, stamp());
        // The row has a price now: the page's amounts and totals show it at once.
        recalculate();
    }
}

// ---- line rows ----

bool TfrmGTN1000::previewKey(QWidget* receiver, QKeyEvent* event)
{
    // The header panel gets each key first; the line rows see it only when the header does not
    // take it.
    return m_header->handleKey(receiver, event) || m_lines->handleKey(receiver, event);
}

void TfrmGTN1000::cellLeft(int row, int column)
{
    // Ignored outside line entry, for example when leaving a cell happens while the rows are
    // disabled.
    if (m_mode != Mode::LineEntry) return;
    if (column == C::Buyer) resolveBuyer(row);
    else if (column >= C::Name && column <= C::Amount && !recalculate())
        m_lines->focusCell(row, column);
}

void TfrmGTN1000::resolveBuyer(int row)
{
    DbEdit* cell = m_lines->cell(row, C::Buyer);
    const QString shortName = SlipMemberResolver::normalised(cell->text());
    // The normalised short name is written back, so the cell shows what was resolved.
    cell->setText(shortName);
    resetErrorColours();
    const SlipMemberResolver::Resolution found = m_resolver.resolve(shortName);
    // A failed resolve is reported, yet the buyer columns are still set from whatever member it
    // returned.
    if (found.result < 0) reportRequestFailure(found.result, found.errors);
    m_transfer.setBuyer(row, found.member.code, found.member.name, found.member.abbr);
}

bool TfrmGTN1000::commitFocusedEdit()
{
    auto* edit = qobject_cast<DbEdit*>(focusWidget());
    // Focus outside a DbEdit leaves nothing to commit and counts as success.
    return !edit || edit->commit();
}

bool TfrmGTN1000::commitFocusedField()
{
    // Captured before the commit, so the same edit can be selected when the entry is refused.
    auto* edit = qobject_cast<DbEdit*>(focusWidget());
    if (!commitFocusedEdit()) return false;
    // A key's button takes the focus first, so the entry may have been refused just now.
    if (m_mode != Mode::LineEntry || (!m_transfer.lastRefused() && recalculate())) return true;
    if (edit) edit->selectAll();
    return false;
}

bool TfrmGTN1000::checkAndTransfer()
{
    // On failure the failing cells turn red and the focus is set before and after showErrors, as
    // in openSlip.
    const PageCheckResult check = m_transfer.checkPage(stamp(), context().cdsError);
    if (!check.passed) {
        for (int code : check.failedCells) m_lines->paintCell(code, FieldColour::Error);
        m_lines->focusPosition(check.focusCode);
        showErrors();
        m_lines->focusPosition(check.focusCode);
        return false;
    }
    // The page moves to the working lines only after its check has passed.
    m_transfer.transferPage(stamp());
    return true;
}

void TfrmGTN1000::showPage()
{
    // Three digits, zero-padded: page 2 shows "002".
    m_pageBox->setText(QStringLiteral("%1").arg(m_page, 3, 10, QLatin1Char('0')));
    m_transfer.showPage(m_page, m_header->values());
}

bool TfrmGTN1000::recalculate()
{
    AppState& app = context().app;
    const SlipRecalculation done =
        m_transfer.recalculate(m_page, [this, &app](const QString& date) {
            // Each rate looked up is also stored in CurZeiritsu. Without a rate lookup the default
            // CommissionRate is used.
            app.CurZeiritsu = m_rateFor ? m_rateFor(date) : CommissionRate();
            return app.CurZeiritsu;
        });
    // The overflow message shows only when the recalculation asks for it. The result is false only
    // when an entry was refused.
    if (done.tell) context().messages.error(CurrencyOverflow::message());
    return !done.refused;
}

// Colours left from an earlier check go back to normal. The error table is no guide to
// them: a lookup in between may have emptied it.
void TfrmGTN1000::resetErrorColours()
{
    m_lines->paintNormal();
    m_header->paintAfterErrors();
}

SlipStamp TfrmGTN1000::stamp() const
{
    const AppState& app = context().app;
    // Brace initialisation, so this order must match SlipStamp's members.
    return {app.CurShusaiNM, app.CurTantoCD, app.CurTantoNM, app.CurTantoRyakusyo,
            app.UserCD,      app.PcName};
}

void TfrmGTN1000::reportRequestFailure(int result, const DataPacket& errors)
{
    // Empty code and text: the failure is reported with no fixed message of its own.
    reportFailure(result, errors, {}, {});
}

}  // namespace krb
