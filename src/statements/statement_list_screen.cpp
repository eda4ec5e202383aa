/*
 * Shows one member's statement lines for one slip date. The search panel collects the date and a
 * member short name, the search asks the data service for sales and purchase lines, and
 * computeTotals rebuilds the totals row from them. setState switches between State::Search and
 * State::Result, enabling either the search panel or the detail panel and their actions. Every
 * write to the search row goes through setSearchValues. The short name is checked against the
 * member master when focus leaves it, and any keystroke that changes it drops the member found
 * before. FormShow runs on first show and FormActivate on activation, which closes the screen when
 * no organizer is set.
 */
#include "statements/statement_list_screen.h"

#include "app_core/app_state.h"
#include "app_core/error_table.h"
#include "data/data_service.h"
#include "data/schema.h"
#include "data/table_layouts.h"
#include "data/work_rows.h"
#include "masters/member_lookup_dialog.h"
#include "platform/text_trim.h"
#include "report_model/display_format.h"
#include "report_model/statement_totals.h"
#include "reports/report_output.h"
#include "reports/statement_report.h"
#include "shell/client_table_model.h"
#include "shell/date_field.h"
#include "shell/db_edit.h"
#include "shell/enter_key.h"
#include "shell/field_colour.h"
#include "shell/focus_reason.h"
#include "shell/function_key_bar.h"
#include "shell/messages.h"
#include "shell/program_id_label.h"
#include "shell/work_row_grid.h"

#include <QAction>
#include <QDate>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace krb {

namespace keisan = schema::keisan;

namespace {

// Column names shared by the search row, the member table, the lookup result and leaveMember.
const QString kMemberCode = schema::keisan::KaiinCD;
const QString kMemberName = schema::keisan::KaiinNM;
const QString kMemberAbbr = schema::keisan::KaiinRyakusyo;
// Display pattern for amounts: thousands separators, no decimals.
const QString kMoney = QStringLiteral("#,##0");
// Fixed panel sizes; the constructor sizes the screen to 1000 wide by 176 + 470 + 46 = 692 high.
constexpr int kListWidth = 1000;
constexpr int kHeaderHeight = 176;
constexpr int kDetailHeight = 470;
constexpr int kButtonsHeight = 46;

// Count shown above each list, formatted through the currency formatter with the pattern "#0件 ".
QString countText(int count)
{
    return formatNumber(Currency::fromInt(count), QStringLiteral("#0件 "));
}

// Bold label; a pointSize of 0 or less keeps the label's current font size.
QLabel* boldLabel(const QString& text, QWidget* parent, int pointSize = 0)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    if (pointSize > 0) font.setPointSize(pointSize);
    label->setFont(font);
    return label;
}

}  // namespace

QString TfrmGTN1120::caption()
{
    return QStringLiteral("計算書一覧");
}

QString TfrmGTN1120::noOrganizerMessage()
{
    return QStringLiteral("『主催名入力』を先に行って下さい。");
}

QString TfrmGTN1120::unknownMemberMessage()
{
    return QStringLiteral("会員名マスタに登録されていません。");
}

// Same text the date field itself reports for a date it cannot read.
QString TfrmGTN1120::unreadableDateMessage()
{
    return DateField::unreadableMessage();
}

TfrmGTN1120::TfrmGTN1120(const ScreenContext& context, MemberLookup memberLookup,
                         QWidget* parent)
    : Screen(context, QStringLiteral("GTN1120"), caption(), parent),
      m_memberLookup(std::move(memberLookup))
{
    // The screen object is destroyed when it closes, so no pointer to it may be kept past
    // closeScreen.
    setAttribute(Qt::WA_DeleteOnClose);
    // Tables come first: the edits and grids made in buildControls bind to their fields.
    createTables();
    buildControls();
    // F7 is consumed with no action; F8 runs the search through the same action as its button.
    swallowKey(Qt::Key_F7);
    bindKey(Qt::Key_F8, m_btnKensaku, m_actKensaku);
    sizeToPanels(QSize(kListWidth, kHeaderHeight + kDetailHeight + kButtonsHeight));
}

void TfrmGTN1120::createTables()
{
    // The search row holds the request conditions (organizer, slip number, start and end date,
    // short name) beside the member fields the edits show.
    cdsSearch.SetName(QStringLiteral("cdsSearch"));
    cdsSearch.SetDeclaredFields(
        {FieldDef::text(keisan::ShusaiNM, 50), FieldDef::text(schema::keisan::DempyoNo, 6),
         FieldDef::text(schema::queryConditions::KaishiHizuke, 10),
         FieldDef::text(schema::queryConditions::SyuryoHizuke, 10),
         FieldDef::text(keisan::DempyoBi, 10),
         FieldDef::text(schema::queryConditions::Ryakusyo, 10), FieldDef::text(kMemberAbbr, 10),
         FieldDef::text(kMemberName, 50), FieldDef::text(kMemberCode, 8)});
    // Both line lists and their as-loaded copies share the statement line layout.
    const FieldDefs lines = layouts::keisan().fields;
    const QList<QPair<ClientTable*, const char*>> lineTables = {
        {&cdsDTL, "cdsDTL"}, {&cdsDTL_ORG, "cdsDTL_ORG"},
        {&cdsDTL1, "cdsDTL1"}, {&cdsDTL1_ORG, "cdsDTL1_ORG"}};
    for (const auto& [table, name] : lineTables) {
        table->SetName(QString::fromLatin1(name));
        table->SetDeclaredFields(lines);
    }
    cdsDTLE00.SetName(QStringLiteral("cdsDTLE00"));
    // The totals row adds the net sales amount to the line fields.
    cdsDTLE00.SetDeclaredFields(
        lines + FieldDefs{FieldDef::currency(schema::statementTotals::SashihikiUriage)});
    cdsKaiin.SetName(QStringLiteral("cdsKaiin"));
    cdsKaiin.SetDeclaredFields(layouts::kaiin().fields);
    // Datasets are created only after every table has its fields declared.
    for (ClientTable* t : {&cdsSearch, &cdsDTL, &cdsDTL_ORG, &cdsDTL1, &cdsDTL1_ORG,
                           &cdsDTLE00, &cdsKaiin})
        t->CreateDataSet();
}

// ---- layout ------------------------------------------------------------------------------

void TfrmGTN1120::buildControls()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(buildHeader());
    root->addWidget(buildDetail());
    // On a small display the lists show fewer lines; the totals and the keys stay.
    setFlexiblePart(m_pnlDetail);
    root->addWidget(buildButtons());
    // Extra height goes below the buttons, not between the panels.
    root->addStretch(1);
}

QFrame* TfrmGTN1120::buildHeader()
{
    m_pnlHeader = new QFrame(this);
    m_pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    m_pnlHeader->setFrameShape(QFrame::StyledPanel);
    m_pnlHeader->setFixedSize(kListWidth, kHeaderHeight);
    auto* layout = new QHBoxLayout(m_pnlHeader);

    auto* middle = new QVBoxLayout;
    QLabel* pid = makeProgramIdLabel(QStringLiteral("PID：GTN1120 計算書一覧"), m_pnlHeader,
                                     ProgramIdWeight::Plain);
    middle->addWidget(pid, 0, Qt::AlignHCenter);
    // Organizer name, filled in by FormShow.
    m_lblShusai = boldLabel(QString(), m_pnlHeader, 16);
    m_lblShusai->setObjectName(QStringLiteral("lblShusai"));
    m_lblShusai->setAlignment(Qt::AlignCenter);
    middle->addStretch(1);
    middle->addWidget(m_lblShusai);
    auto* staff = new QHBoxLayout;
    staff->addStretch(1);
    staff->addWidget(new QLabel(QStringLiteral("担当者："), m_pnlHeader));
    m_lblTantoRyakusyo = new QLabel(m_pnlHeader);
    m_lblTantoRyakusyo->setObjectName(QStringLiteral("lblTantoRyakusyo"));
    m_lblTantoMei = new QLabel(m_pnlHeader);
    m_lblTantoMei->setObjectName(QStringLiteral("lblTantoMei"));
    staff->addWidget(m_lblTantoRyakusyo);
    staff->addWidget(m_lblTantoMei);
    staff->addStretch(1);
    middle->addLayout(staff);
    middle->addStretch(1);

    // Totals on the left, program id and organizer in the middle taking the free width, search
    // panel on the right.
    layout->addWidget(buildTotals(m_pnlHeader));
    layout->addLayout(middle, 1);
    layout->addWidget(buildSearchPanel(m_pnlHeader));
    return m_pnlHeader;
}

// Read-only, unfocusable amount edit bound to one field of the totals row cdsDTLE00, which
// computeTotals fills.
DbEdit* TfrmGTN1120::addTotalField(QWidget* parent, const QString& objectName,
                                   const QString& field)
{
    auto* edit = new DbEdit(context().messages, parent);
    edit->setObjectName(objectName);
    edit->setDataField(&cdsDTLE00, field);
    edit->setDisplayFormat(kMoney);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setFixedWidth(130);
    setFieldColour(edit, FieldColour::Fixed);
    return edit;
}

QWidget* TfrmGTN1120::buildTotals(QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    // Each entry is a caption plus the object name and totals-row field of its amount edit, laid
    // out one grid row each.
    const QList<QPair<const char*, QPair<const char*, QString>>> rows = {
        {"売上合計", {"dedUriageGokei", schema::keisan::UriageGokei}},
        {"売上歩金", {"dedUriageBukin", schema::keisan::UriageBukin}},
        {"差引売上金額", {"dedSashihikiUriage", schema::statementTotals::SashihikiUriage}},
        {"荷主への差引支払額", {"dedSashihikiShiharai", schema::keisan::SashihikiShiharai}},
    };
    int row = 0;
    for (const auto& [caption, target] : rows) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), box), row, 0);
        grid->addWidget(addTotalField(box, QString::fromLatin1(target.first), target.second),
                        row++, 1);
    }
    auto* note = new QLabel(QStringLiteral("（ マイナスは受け取り ）"), box);
    note->setObjectName(QStringLiteral("lblMinus"));
    // The note spans both columns under the last amount.
    grid->addWidget(note, row, 0, 1, 2, Qt::AlignRight);
    return box;
}

QWidget* TfrmGTN1120::buildSearchPanel(QWidget* parent)
{
    auto* right = new QWidget(parent);
    auto* column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);

    m_pnlSearch = new QWidget(right);
    m_pnlSearch->setObjectName(QStringLiteral("pnlSearch"));
    auto* grid = new QGridLayout(m_pnlSearch);
    grid->setContentsMargins(0, 0, 0, 0);
    MessageLayer& messages = context().messages;
    m_dedDate = new DbEdit(messages, m_pnlSearch);
    m_dedDate->setObjectName(QStringLiteral("dedDenpyoHizuke"));
    m_dedDate->setDataField(&cdsSearch, keisan::DempyoBi);
    // The date is typed in Latin input mode; m_dateField is built over this edit and handles
    // reading it.
    m_dedDate->setInputMode(DbEdit::InputMode::Latin);
    m_dateField = new DateField(m_dedDate, messages);
    m_dedMember = new DbEdit(messages, m_pnlSearch);
    m_dedMember->setObjectName(QStringLiteral("dedKaiinRyakusyo"));
    m_dedMember->setDataField(&cdsSearch, kMemberAbbr);
    // The short name is typed in Japanese input mode, so text can arrive through the input method,
    // which eventFilter watches.
    m_dedMember->setInputMode(DbEdit::InputMode::Japanese);
    m_dedMemberName = new DbEdit(messages, m_pnlSearch);
    m_dedMemberName->setObjectName(QStringLiteral("dedKaiinMei"));
    m_dedMemberName->setDataField(&cdsSearch, kMemberName);
    m_dedMemberName->setReadOnly(true);
    m_dedMemberName->setFocusPolicy(Qt::NoFocus);
    m_dedMemberName->setFixedWidth(250);
    // The name ends where "様" follows it.
    m_dedMemberName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setFieldColour(m_dedMemberName, FieldColour::Fixed);
    grid->addWidget(new QLabel(QStringLiteral("伝 票 日 付"), m_pnlSearch), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("会員名略称"), m_pnlSearch), 0, 1);
    grid->addWidget(m_dedDate, 1, 0);
    grid->addWidget(m_dedMember, 1, 1);
    auto* name = new QHBoxLayout;
    name->addWidget(m_dedMemberName);
    QLabel* honorific = boldLabel(QStringLiteral("様"), m_pnlSearch, 12);
    honorific->setObjectName(QStringLiteral("lblSama"));
    keepTextColourWhenDisabled(honorific);
    name->addWidget(honorific);
    grid->addLayout(name, 2, 0, 1, 2);
    column->addWidget(m_pnlSearch);

    auto* purchases = new QHBoxLayout;
    purchases->addStretch(1);
    purchases->addWidget(new QLabel(QStringLiteral("御買上合計"), right));
    // The purchase total sits below m_pnlSearch, not inside it, so disabling the search panel
    // leaves it as it is.
    purchases->addWidget(addTotalField(right, QStringLiteral("dedKaiageGokei"),
                                       schema::keisan::KaiageGokei));
    column->addLayout(purchases);

    m_actKensaku = addScreenAction(QStringLiteral("actKensaku"), QStringLiteral("検索"),
                                   [this] { actKensakuExecute(); });
    // Enabled only while actKensaku is, which setState ties to the search state.
    m_btnKensaku = addActionButton(m_actKensaku, QStringLiteral("btnKensaku"),
                                   QStringLiteral("F08　：　検索"), m_pnlSearch);
    m_btnKensaku->setMinimumWidth(150);
    column->addWidget(m_btnKensaku, 0, Qt::AlignRight);
    // The search panel is disabled while a result is shown; what was searched for stays
    // readable.
    for (DbEdit* edit : {m_dedDate, m_dedMember, m_dedMemberName}) {
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Disabled, QPalette::Text,
                         palette.color(QPalette::Active, QPalette::Text));
        edit->setPalette(palette);
    }
    // Tab goes date, short name, search button; the member name takes no focus and is skipped.
    setTabOrder(m_dedDate, m_dedMember);
    setTabOrder(m_dedMember, m_btnKensaku);
    return right;
}

QFrame* TfrmGTN1120::buildDetail()
{
    m_pnlDetail = new QFrame(this);
    m_pnlDetail->setObjectName(QStringLiteral("pnlDetail"));
    m_pnlDetail->setFrameShape(QFrame::StyledPanel);
    m_pnlDetail->setFixedSize(kListWidth, kDetailHeight);
    auto* layout = new QVBoxLayout(m_pnlDetail);
    layout->addWidget(boldLabel(QStringLiteral("売上・買上伝票一覧"), m_pnlDetail, 12));

    using Column = ClientTableModel::GridColumn;
    const Qt::Alignment centre = Qt::AlignCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const QString product = QStringLiteral("品          種          名");
    // Sales list columns: line number, product, amount in the money pattern, buyer short name.
    m_modelDTL = new ClientTableModel(
        {Column{schema::keisan::MeisaiGyoban, QStringLiteral("明細行番"), centre, centre},
         Column{schema::keisan::SyohinNM, product, centre},
         Column{schema::keisan::Kingaku, QStringLiteral("金       額"), centre, right, kMoney},
         Column{schema::keisan::BaibaiRyakusyo, QStringLiteral("買主名略称"), centre, centre}},
        this);
    m_modelDTL->setTable(&cdsDTL);
    // Purchase list columns: seller short name, line number, product, amount.
    m_modelDTL1 = new ClientTableModel(
        {Column{kMemberAbbr, QStringLiteral("売主名略称"), centre, centre},
         Column{schema::keisan::MeisaiGyoban, QStringLiteral("明細行番"), centre},
         Column{schema::keisan::SyohinNM, product, centre},
         Column{schema::keisan::Kingaku, QStringLiteral("金    額"), centre, right, kMoney}},
        this);
    m_modelDTL1->setTable(&cdsDTL1);

    // Builds one side: a bold title with its count label on the right, then the grid; widths apply
    // to the leading columns in order and the rest keep their default. name + 3 skips "dgr", so
    // "dgrDTL" names its label "lblDTLCount" and "dgrDTL1" names it "lblDTL1Count".
    const auto side = [this](const QString& title, ClientTableModel* model, const char* name,
                             QLabel** count, const QList<int>& widths) {
        auto* box = new QVBoxLayout;
        auto* heading = new QHBoxLayout;
        heading->addWidget(boldLabel(title, m_pnlDetail));
        heading->addStretch(1);
        *count = new QLabel(m_pnlDetail);
        (*count)->setObjectName(QStringLiteral("lbl%1Count").arg(QLatin1String(name + 3)));
        heading->addWidget(*count);
        box->addLayout(heading);
        QTableView* grid = makeWorkRowGrid(m_pnlDetail, model, QString::fromLatin1(name));
        for (int c = 0; c < widths.size(); ++c) grid->setColumnWidth(c, widths[c]);
        box->addWidget(grid);
        return std::make_pair(box, grid);
    };
    auto [sales, salesGrid] = side(QStringLiteral("売　　　上　　　明　　　細"), m_modelDTL,
                                   "dgrDTL", &m_lblDTLCount, {70, 190, 110});
    auto [buys, buysGrid] = side(QStringLiteral("買　　　上　　　明　　　細"), m_modelDTL1,
                                 "dgrDTL1", &m_lblDTL1Count, {100, 70, 190});
    // Kept for the focus after a search and for the accessors.
    m_dgrDTL = salesGrid;
    m_dgrDTL1 = buysGrid;
    auto* grids = new QHBoxLayout;
    grids->addLayout(sales);
    grids->addLayout(buys);
    layout->addLayout(grids, 1);
    return m_pnlDetail;
}

QFrame* TfrmGTN1120::buildButtons()
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("pnlButtons"));
    panel->setFixedSize(kListWidth, kButtonsHeight);
    m_actEscape = addScreenAction(QStringLiteral("actEscape"), QStringLiteral("入力中断"),
                                  [this] { actEscapeExecute(); });
    m_actDempyo = addScreenAction(QStringLiteral("actDempyo"), QStringLiteral("計算書印刷"),
                                  [this] { actDempyoExecute(); });
    m_actCancel = addScreenAction(QStringLiteral("actCancel"), QStringLiteral("キャンセル"),
                                  [this] { actCancelExecute(); });
    m_actModoru = addScreenAction(QStringLiteral("actModoru"), QStringLiteral("戻る"),
                                  [this] { actModoruExecute(); });
    // Key buttons are 150 wide; Escape goes on the left side, the others in the bar's default
    // place, and F12 is the back key.
    FunctionKeyBar keys(*this, 150, panel);
    m_btnEscape = keys.addKey(Qt::Key_Escape, m_actEscape, QStringLiteral("btnEscape"),
                              QStringLiteral("ESC ： 入力中断"), FunctionKeyBar::Side::Left);
    m_btnDempyo = keys.addKey(Qt::Key_F5, m_actDempyo, QStringLiteral("btnDempyo"),
                              QStringLiteral("F05 ： 計算書印刷"));
    m_btnCancel = keys.addKey(Qt::Key_F10, m_actCancel, QStringLiteral("btnCancel"),
                              QStringLiteral("F10 ： キャンセル"));
    m_btnModoru = keys.addBackKey(m_actModoru, QStringLiteral("F12 ： 戻　る"));
    panel->setLayout(keys.layout());
    return panel;
}

// ---- opening and states --------------------------------------------------------------------

void TfrmGTN1120::showEvent(QShowEvent* event)
{
    Screen::showEvent(event);
    // FormShow runs only on the first show; later shows keep the current search and result.
    if (m_shown) return;
    m_shown = true;
    FormShow();
    // Inside the main window the sub-window, not this widget, becomes active; it usually
    // is already when its contents are shown, and the check runs once showing is done.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        // Each change of the sub-window to active calls FormActivate; its own flags limit what
        // repeats.
        connect(sub, &QMdiSubWindow::windowStateChanged, this,
                [this](Qt::WindowStates before, Qt::WindowStates now) {
                    if (!(before & Qt::WindowActive) && (now & Qt::WindowActive))
                        FormActivate();
                });
        // Already active: the call is queued so it runs after the show event finishes.
        if (sub->windowState() & Qt::WindowActive)
            QMetaObject::invokeMethod(this, &TfrmGTN1120::FormActivate, Qt::QueuedConnection);
    }
}

void TfrmGTN1120::changeEvent(QEvent* event)
{
    Screen::changeEvent(event);
    // Outside an MDI sub-window the widget's own activation drives FormActivate.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()
        && !qobject_cast<QMdiSubWindow*>(parentWidget()))
        FormActivate();
}

void TfrmGTN1120::FormShow()
{
    const AppState& app = context().app;
    // Header labels come from the app state; the staff short name is shown in full-width brackets.
    m_lblShusai->setText(app.CurShusaiNM);
    m_lblTantoRyakusyo->setText(QStringLiteral("［%1］").arg(app.CurTantoRyakusyo));
    m_lblTantoMei->setText(app.CurTantoNM);
    // Each open starts with all seven tables empty.
    for (ClientTable* t : {&cdsSearch, &cdsDTL, &cdsDTL_ORG, &cdsDTL1, &cdsDTL1_ORG,
                           &cdsDTLE00, &cdsKaiin})
        t->EmptyDataSet();
    // Search state with a fresh search row whose date is today, as four-digit year, month and day
    // separated by slashes.
    setState(State::Search);
    cdsSearch.Append();
    cdsSearch.FieldByName(keisan::DempyoBi)
        .SetAsString(QDate::currentDate().toString(u"yyyy/MM/dd"));
    cdsSearch.Post();
    // Initial colours: date as input, short name as fixed; actKensaku resets them the same way
    // before it validates.
    setFieldColour(m_dedDate, FieldColour::Input);
    setFieldColour(m_dedMember, FieldColour::Fixed);
}

void TfrmGTN1120::FormActivate()
{
    // Once closing has begun, further activations do nothing, so the error is shown only once.
    if (m_closing) return;
    // Without an organizer the screen cannot search; it reports that and closes.
    if (trimBlanks(context().app.CurShusaiNM).isEmpty()) {
        m_closing = true;
        context().messages.error(noOrganizerMessage());
        closeScreen();
        return;
    }
    // Focus is put on the date only on the first activation.
    if (m_activated) return;
    m_activated = true;
    m_dedDate->setFocus(Qt::OtherFocusReason);
    // The field may have had the focus before the screen was active.
    m_dateField->showForEditing();
}

void TfrmGTN1120::setState(State state)
{
    // Search enables the search panel and the search action; Result enables the lists, escape,
    // print and cancel. Back is enabled in both.
    m_state = state;
    const bool search = state == State::Search;
    m_pnlSearch->setEnabled(search);
    m_pnlDetail->setEnabled(!search);
    m_actEscape->setEnabled(!search);
    m_actDempyo->setEnabled(!search);
    m_actKensaku->setEnabled(search);
    m_actCancel->setEnabled(!search);
    m_actModoru->setEnabled(true);
}

void TfrmGTN1120::computeTotals()
{
    // Totals beyond the currency stay empty and are reported, never shown wrapped.
    std::optional<StatementTotals> totals;
    // Overflow in any total leaves totals empty; every amount field is then cleared instead of
    // set.
    try {
        totals = StatementTotals::of(cdsDTL, cdsDTL1);
    } catch (const CurrencyOverflow&) {
    }
    // The totals row is appended on first use and edited afterwards, so this code keeps at most
    // one.
    if (cdsDTLE00.IsEmpty()) cdsDTLE00.Append();
    else cdsDTLE00.Edit();
    // The default only fills the list below; its values are not written when totals is empty.
    const StatementTotals t = totals.value_or(StatementTotals());
    const QList<QPair<const char*, Currency>> values = {
        {"売上合計", t.uriageGokei},     {"売上歩金", t.uriageBukin},
        {"差引売上額", t.sashihikiUriage}, {"差引支払額", t.sashihikiShiharai},
        {"買上合計", t.kaiageGokei}};
    for (const auto& [field, value] : values) {
        // Amount fields are looked up in cdsDTLE00 by these names.
        const Field f = cdsDTLE00.FieldByName(QString::fromUtf8(field));
        if (totals) f.SetAsCurrency(value);
        else f.Clear();
    }
    cdsDTLE00.Post();
    // After overflow the error list is replaced by the single E00004 entry and shown.
    if (totals) return;
    clearErrors();
    AddError(context().cdsError, QStringLiteral("E00004"), CurrencyOverflow::message());
    showErrors();
}

void TfrmGTN1120::clearResult()
{
    // The search row and cdsKaiin stay, so the conditions remain for another search.
    for (ClientTable* t : {&cdsDTLE00, &cdsDTL, &cdsDTL_ORG, &cdsDTL1, &cdsDTL1_ORG})
        t->EmptyDataSet();
    m_lblDTLCount->clear();
    m_lblDTL1Count->clear();
}

// ---- actions -------------------------------------------------------------------------------

void TfrmGTN1120::actKensakuExecute()
{
    // A pending edit of the search row is posted before its fields are rewritten.
    if (cdsSearch.IsEditing()) cdsSearch.Post();
    const QString organizer = trimBlanks(context().app.CurShusaiNM);
    const QString date = m_dedDate->text();
    // The one date fills both start and end, so the range covers that single day; the slip number
    // condition is left blank.
    setSearchValues({{keisan::ShusaiNM, organizer},
                     {schema::queryConditions::KaishiHizuke, date},
                     {schema::queryConditions::SyuryoHizuke, date},
                     {schema::queryConditions::Ryakusyo, trimBlanks(m_dedMember->text())},
                     {schema::keisan::DempyoNo, QString()}});

    // Colours reset before validation so only this run's failures are painted.
    setFieldColour(m_dedDate, FieldColour::Input);
    setFieldColour(m_dedMember, FieldColour::Fixed);
    clearErrors();
    ClientTable& errors = context().cdsError;
    QWidget* firstFailure = nullptr;
    // Records an error, paints the field when asked, and remembers the first failing field for the
    // focus.
    const auto fail = [&](const char* code, const char* message, DbEdit* field, bool paint) {
        AddError(errors, QString::fromLatin1(code), QString::fromUtf8(message));
        if (paint) setFieldColour(field, FieldColour::Error);
        if (!firstFailure) firstFailure = field;
    };
    // A missing organizer is reported without painting, since no field holds it; the focus still
    // goes to the date.
    if (organizer.isEmpty()) fail("E00001", "主催名が設定されていません。", m_dedDate, false);
    if (date.isEmpty()) fail("E00001", "伝票日付を入れて下さい。", m_dedDate, true);
    // Reads the trimmed short name just written, so blanks alone count as empty.
    if (cdsSearch.FieldByName(schema::queryConditions::Ryakusyo).AsString().isEmpty())
        fail("E00002", "会員名略称を入れて下さい。", m_dedMember, true);
    // On any failure the focus moves, the errors show, and nothing is fetched.
    if (firstFailure) {
        firstFailure->setFocus(Qt::OtherFocusReason);
        showErrors();
        return;
    }

    // Old lines are emptied before the request, so a failed search shows no stale lines.
    clearResult();
    QList<DataPacket> results;
    DataPacket failure;
    const int result =
        callService(requests::GetKeisanSyoMeisaiForList, cdsSearch.GetData(), results, failure);
    // A positive result means data: packet 0 holds sales lines and packet 1 purchase lines; each
    // is loaded twice, the _ORG copy keeping the lines as loaded.
    if (result > 0) {
        LoadWorkRows(results.value(0), cdsDTL, 1);
        LoadWorkRows(results.value(0), cdsDTL_ORG, 1);
        LoadWorkRows(results.value(1), cdsDTL1, 1);
        LoadWorkRows(results.value(1), cdsDTL1_ORG, 1);
        m_lblDTLCount->setText(countText(cdsDTL.RecordCount()));
        m_lblDTL1Count->setText(countText(cdsDTL1.RecordCount()));
        setState(State::Result);
        m_dgrDTL->setFocus(Qt::OtherFocusReason);
    } else if (result == service::kNoData) {
        context().messages.error(QStringLiteral("データが存在しません。"));
    } else if (result < 0) {
        reportFailure(result, failure, QStringLiteral("E00003"),
                      QStringLiteral("選択に失敗しました。"));
    }
    // Totals are recomputed after every search that passes validation, whatever its outcome; after
    // a failed one they come from empty lists.
    computeTotals();
}

void TfrmGTN1120::actDempyoExecute()
{
    // The report reads the posted search row as its condition.
    if (cdsSearch.IsEditing()) cdsSearch.Post();
    TfrmGTN1120PR1 report(context());
    report.output().setParentWidget(this);
    // The printer is the one named by PrnName, looked up in the report's own printer list.
    report.setPrinterIndex(report.output().printers().indexOf(context().app.PrnName));
    if (!report.PrintExecute(cdsSearch)) showErrors();
    // The PDF printer writes out of sight: say where the statement went.
    else if (!report.writtenFile().isEmpty())
        context().messages.info(ReportOutput::writtenFilesMessage({report.writtenFile()}));
    // Errors are cleared after being shown, so the next action starts without them.
    clearErrors();
}

void TfrmGTN1120::actCancelExecute()
{
    // Back to Search without fetching; the search row keeps the last date and short name.
    clearResult();
    cdsKaiin.EmptyDataSet();
    setState(State::Search);
    m_dedDate->setFocus(Qt::OtherFocusReason);
}

void TfrmGTN1120::actModoruExecute()
{
    // Leaving asks first only when the sales list no longer matches its as-loaded copy.
    if (ListDiffers(cdsDTL, cdsDTL_ORG) && !confirmDiscardEdits()) return;
    closeScreen();
}

void TfrmGTN1120::actEscapeExecute()
{
    // Escape closes only after the forced-exit confirmation.
    if (confirmForcedExit()) closeScreen();
}

// ---- fields --------------------------------------------------------------------------------

void TfrmGTN1120::setSearchValues(const QList<QPair<QString, QString>>& values)
{
    // Joins an edit in progress; otherwise appends the row when there is none or edits it. Posts
    // once all values are set.
    if (!cdsSearch.IsEditing()) {
        if (cdsSearch.IsEmpty()) cdsSearch.Append();
        else cdsSearch.Edit();
    }
    for (const auto& [field, value] : values) cdsSearch.FieldByName(field).SetAsString(value);
    cdsSearch.Post();
}

void TfrmGTN1120::memberKeyPressed()
{
    // A changed short name must not keep the member found for the old one.
    const QString code = cdsSearch.FieldByName(kMemberCode).AsString();
    // Nothing to drop when neither a code nor a name is set, so plain typing causes no row update.
    if (code.isEmpty() && cdsSearch.FieldByName(kMemberName).AsString().isEmpty()) return;
    // Commits the edit first so the row holds the current text before the cleared values are
    // posted.
    m_dedMember->commit();
    QList<QPair<QString, QString>> cleared = {{kMemberCode, {}}, {kMemberName, {}}};
    // A short name that came with a found member is cleared too; one typed without a match stays.
    if (!code.isEmpty()) cleared.append({kMemberAbbr, {}});
    setSearchValues(cleared);
}

void TfrmGTN1120::lookUpMember()
{
    // Nothing happens without a lookup provider, when it gives no dialog, when the dialog is not a
    // TfrmGTN1110, or when execLookup returns false.
    auto* lookup = qobject_cast<TfrmGTN1110*>(m_memberLookup ? m_memberLookup() : nullptr);
    if (!lookup || !lookup->execLookup()) return;
    const AppState& app = context().app;
    // The chosen member comes back through the app state's Sel fields.
    setSearchValues({{kMemberCode, app.SelKaiinCD},
                     {kMemberName, app.SelKaiinNM},
                     {kMemberAbbr, app.SelKaiinRyakusyo}});
}

void TfrmGTN1120::leaveMember()
{
    // The typed text is committed and posted so the member request sends it.
    m_dedMember->commit();
    if (cdsSearch.IsEditing()) cdsSearch.Post();
    const QList<QPair<QString, QString>> none = {
        {kMemberCode, {}}, {kMemberName, {}}, {kMemberAbbr, {}}};
    // A blank short name clears the member with no request.
    if (trimBlanks(cdsSearch.FieldByName(kMemberAbbr).AsString()).isEmpty()) {
        setSearchValues(none);
        return;
    }
    QList<DataPacket> results;
    DataPacket failure;
    const int result = callService(requests::FindKaiin, cdsSearch.GetData(), results, failure);
    // Found: the member master's own code, name and short name replace the typed text.
    if (result > 0) {
        LoadWorkRows(results.value(0), cdsKaiin, 1);
        setSearchValues({{kMemberCode, cdsKaiin.FieldByName(kMemberCode).AsString()},
                         {kMemberName, cdsKaiin.FieldByName(kMemberName).AsString()},
                         {kMemberAbbr, cdsKaiin.FieldByName(kMemberAbbr).AsString()}});
        return;
    }
    // Otherwise the member is cleared; 0 means not in the member master, no data gets its own
    // message, and any other result goes to reportFailure with no code or message of its own.
    cdsKaiin.EmptyDataSet();
    setSearchValues(none);
    if (result == 0) context().messages.error(unknownMemberMessage());
    else if (result == service::kNoData) context().messages.error(QStringLiteral("データが存在しません。"));
    else reportFailure(result, failure, {}, {});
}

bool TfrmGTN1120::previewKey(QWidget* receiver, QKeyEvent* event)
{
    // Enter in the date moves to the short name and is consumed.
    if (receiver == m_dedDate && isEnter(event)) {
        m_dedMember->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (receiver != m_dedMember) return false;
    if (isEnter(event)) {
        // Enter on an empty short name opens the member lookup; either way the focus then moves to
        // the search button.
        if (m_dedMember->text().isEmpty()) lookUpMember();
        m_btnKensaku->setFocus(Qt::TabFocusReason);
        return true;
    }
    // Keys that change the text drop the found member; returning false lets the key still reach
    // the edit.
    if (!leavesTextAlone(event)) memberKeyPressed();
    return false;
}

// Focus leaving the short name for another widget of this window checks it against the member
// master, except while the date field is handling its own leave.
bool TfrmGTN1120::eventFilter(QObject* watched, QEvent* event)
{
    // A refused date takes the focus back through the member field, which is not left.
    if (watched == m_dedMember && event->type() == QEvent::FocusOut && movesWithinWindow(event)
        && !DateField::leaveInProgress())
        leaveMember();
    // Text composed through the input method arrives without key presses.
    if (watched == m_dedMember && event->type() == QEvent::InputMethod) {
        const auto* input = static_cast<QInputMethodEvent*>(event);
        if (!input->commitString().isEmpty() || !input->preeditString().isEmpty())
            memberKeyPressed();
    }
    // Every event still goes on to the base filter.
    return Screen::eventFilter(watched, event);
}

}  // namespace krb
