#include "masters/product_lookup_dialog.h"

#include "data/data_service.h"
#include "data/work_rows.h"
#include "masters/product_screen.h"
#include "platform/text_trim.h"
#include "shell/app_state.h"
#include "shell/busy_cursor.h"
#include "shell/client_table_model.h"
#include "shell/error_reporter.h"
#include "shell/error_table.h"
#include "shell/function_key_bar.h"
#include "shell/grid_row_follow.h"
#include "shell/disabled_while_busy.h"
#include "shell/messages.h"
#include "shell/program_id_label.h"
#include "shell/screen.h"
#include "shell/work_row_delegate.h"
#include "shell/work_row_grid.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace krb {

namespace {

using P = ProductScreen;

bool isEnter(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

QFrame* panel(const QString& name, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::StyledPanel);
    return frame;
}

void setUp(ClientTable& table, const QString& name, const FieldDefs& fields)
{
    table.SetName(name);
    table.SetDeclaredFields(fields);
    table.CreateDataSet();
}

QList<ClientTableModel::GridColumn> lookupColumns()
{
    return {{P::kCode, QStringLiteral("商品コード"), Qt::AlignCenter, Qt::AlignCenter},
            {P::kName, QStringLiteral("商    品    名")},
            {P::kReading, QStringLiteral("読　　み　　方")},
            {P::kMemberAbbr, QStringLiteral("会員名略称")},
            {P::kPrice, QStringLiteral("単    価"), Qt::AlignCenter, {}, QStringLiteral("#,##0")}};
}

}  // namespace

TfrmGTN1310::TfrmGTN1310(const ScreenContext& context, Registration registration,
                         QWidget* parent)
    : QDialog(parent), m_context(context), m_registration(std::move(registration))
{
    setObjectName(QStringLiteral("TfrmGTN1310"));
    setWindowTitle(QStringLiteral("商品マスタ照会"));
    setModal(true);
    setUp(cdsSearch, QStringLiteral("cdsSearch"), ProductScreen::searchFields());
    setUp(cdsDTL, QStringLiteral("cdsDTL"), ProductScreen::listFields());
    setUp(cdsDTL_ORG, QStringLiteral("cdsDTL_ORG"), ProductScreen::listFields());
    cdsDTL.SetOnFilterRecord([this](const ClientTable& table) { return rowMatches(table); });
    buildLayout();
    const QSize size = sizeHint();
    resize(size.width() + context.app.WidthAllowance, size.height() + context.app.HeightAllowance);
}

TfrmGTN1310::~TfrmGTN1310()
{
    m_model->setTable(nullptr);
}

void TfrmGTN1310::buildLayout()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The body gives the dialog the screens' key rules: function keys before the controls.
    m_body = new Screen(m_context, QStringLiteral("GTN1310"), windowTitle(), this);
    outer->addWidget(m_body);
    auto* root = new QVBoxLayout(m_body);

    root->addWidget(makeProgramIdLabel(QStringLiteral("PID：GTN1310 検索条件"), m_body));

    QFrame* search = panel(QStringLiteral("pnlSEARCH"), m_body);
    auto* searchRow = new QHBoxLayout(search);
    auto* searchLabel = new QLabel(QStringLiteral("商品検索"), search);
    m_search = new QLineEdit(search);
    m_search->setObjectName(QStringLiteral("edLikeSearch"));
    m_search->setMaxLength(30);
    m_search->setToolTip(QStringLiteral("商品名　または　カナ名を入力します。"));
    m_search->setStatusTip(m_search->toolTip());
    m_search->setAttribute(Qt::WA_InputMethodEnabled, true);
    m_search->setMinimumWidth(QFontMetrics(m_search->font()).horizontalAdvance(QChar(0x30A2))
                              * 16);
    searchLabel->setBuddy(m_search);
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(m_search);
    searchRow->addSpacing(16);
    auto* group = new QButtonGroup(this);
    const auto addSort = [&](const char* name, const QString& caption, const char* code,
                             const QString& order) {
        auto* button = new QRadioButton(caption, search);
        button->setObjectName(QLatin1String(name));
        button->setProperty("sortCode", QLatin1String(code));
        button->setProperty("sortOrder", order);
        group->addButton(button);
        searchRow->addWidget(button);
        connect(button, &QRadioButton::clicked, this, [this, button] {
            sortBy(button, true);
            m_grid->setFocus(Qt::OtherFocusReason);
        });
        return button;
    };
    m_rbnKana = addSort("rbnKana", QStringLiteral("読み方順"), "00",
                        P::kReading + QLatin1Char(';') + P::kCode);
    m_rbnCode = addSort("rbnCode", QStringLiteral("商品コード順"), "01", P::kCode);
    m_rbnName = addSort("rbnName", QStringLiteral("商品名順"), "02",
                        P::kName + QLatin1Char(';') + P::kCode);
    m_rbnKana->setChecked(true);
    searchRow->addStretch(1);
    root->addWidget(search);

    QFrame* list = panel(QStringLiteral("pnlSYOSAI"), m_body);
    auto* listLayout = new QVBoxLayout(list);
    m_model = new ClientTableModel(lookupColumns(), this);
    m_model->setTable(&cdsDTL);
    m_grid = makeWorkRowGrid(list, m_model);
    const QFontMetrics fm(m_grid->font());
    const int perByte = fm.horizontalAdvance(QChar(0x3042)) / 2;
    int gridWidth = 0;
    const auto columns = m_model->columns();
    for (qsizetype c = 0; c < columns.size(); ++c) {
        int bytes = 12;
        for (const FieldDef& f : cdsDTL.DeclaredFields())
            if (f.name == columns[c].field && f.type == FieldType::Text) bytes = f.size;
        const int width = std::max(bytes * perByte, fm.horizontalAdvance(columns[c].title)) + 16;
        m_grid->setColumnWidth(int(c), width);
        gridWidth += width;
    }
    m_grid->setMinimumSize(gridWidth + 24, 300);
    listLayout->addWidget(m_grid);
    root->addWidget(list, 1);

    followCurrentRow(m_grid, m_model);

    QAction* toroku = m_body->addScreenAction(QStringLiteral("actSyohinToroku"),
                                              QStringLiteral("商品登録"),
                                              [this] { registerProduct(); });
    QAction* kettei = m_body->addScreenAction(QStringLiteral("actKettei"),
                                              QStringLiteral("決定"), [this] { choose(); });
    QAction* modoru = m_body->addScreenAction(QStringLiteral("actModoru"),
                                              QStringLiteral("戻る"), [this] { back(); });
    FunctionKeyBar keys(*m_body, 140);
    keys.addKey(Qt::Key_F1, toroku, QStringLiteral("btnSyohinToroku"),
                QStringLiteral("F01　：　商品登録"), FunctionKeyBar::Side::Left);
    keys.addKey(Qt::Key_F9, kettei, QStringLiteral("btnKettei"), QStringLiteral("F09　：　決　定"));
    keys.addBackKey(modoru);
    root->addLayout(keys.layout());
    m_body->swallowKey(Qt::Key_Escape);

    connect(m_search, &QLineEdit::textChanged, this, [this] { narrow(); });
    m_search->installEventFilter(this);
    m_grid->installEventFilter(this);
}

bool TfrmGTN1310::lookUp(const QString& sellerAbbreviation)
{
    AppState& app = m_context.app;
    app.SelSyohinCD.clear();
    app.SelSyohinNM.clear();
    app.SelSyohinTanka.clear();
    app.SelSyohinKaiinCD.clear();
    app.SelSyohinKaiinNM.clear();
    app.SelSyohinKaiinRyakusyo = sellerAbbreviation;
    m_context.messages.execDialog(*this);
    return !app.SelSyohinCD.isEmpty();
}

void TfrmGTN1310::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    m_seller = m_context.app.SelSyohinKaiinRyakusyo;
    const QString setting = m_context.app.HyojiSettei.value(kSortSetting);
    QRadioButton* chosen = nullptr;
    for (QRadioButton* b : {m_rbnKana, m_rbnCode, m_rbnName})
        if (b->property("sortCode").toString() == setting) chosen = b;
    // A setting that names no button keeps the button checked before, and the setting.
    if (!chosen)
        for (QRadioButton* b : {m_rbnKana, m_rbnCode, m_rbnName})
            if (b->isChecked()) chosen = b;
    sortBy(chosen, chosen->property("sortCode").toString() == setting);
    fetch();
}

bool TfrmGTN1310::event(QEvent* event)
{
    // An Enter still held down from the caller must not choose a row here.
    if (event->type() == QEvent::WindowActivate) m_enterHeld = true;
    return QDialog::event(event);
}

bool TfrmGTN1310::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (!isEnter(key)) return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyRelease) {
        if (!key->isAutoRepeat()) m_enterHeld = false;
        return true;
    }
    if (key->isAutoRepeat() && m_enterHeld) return true;
    m_enterHeld = false;
    if (watched == m_grid) {
        choose();
    } else if (watched == m_search && !cdsDTL.IsEmpty()) {
        m_grid->setFocus(Qt::OtherFocusReason);
    }
    return true;
}

void TfrmGTN1310::fetch()
{
    cdsSearch.EmptyDataSet();
    cdsSearch.Append();
    cdsSearch.FieldByName(P::kMemberAbbr).SetAsString(m_seller);
    cdsSearch.Post();
    cdsDTL.EmptyDataSet();
    cdsDTL_ORG.EmptyDataSet();
    ClientTable& cdsError = m_context.cdsError;
    if (cdsError.Active()) cdsError.EmptyDataSet();
    else cdsError.CreateDataSet();

    QList<DataPacket> results;
    DataPacket errors;
    int result = 0;
    {
        BusyCursor busy;
        const DisabledWhileBusy disabled(this);
        result = m_context.data.call(QStringLiteral("GTN1300"), QStringLiteral("0110"),
                                     cdsSearch.GetData(), results, errors);
    }
    if (result > 0 && !results.isEmpty()) {
        // A stored value the list cannot show (a product price written as text by hand)
        // is shown empty rather than hiding the whole list.
        LoadWorkRows(results.first(), cdsDTL, 1, UnreadableValue::LeaveEmpty);
        LoadWorkRows(results.first(), cdsDTL_ORG, 1, UnreadableValue::LeaveEmpty);
        cdsDTL.First();
    } else if (result == service::kConnectionLost) {
        m_context.messages.error(Screen::connectionLostMessage());
    } else if (result < service::kNoData) {
        AddReturnedErrors(cdsError, errors);
        if (!cdsError.IsEmpty()) m_context.errors.ShowErrors(cdsError);
    }
    m_grid->setFocus(Qt::OtherFocusReason);
}

void TfrmGTN1310::sortBy(QRadioButton* button, bool store)
{
    button->setChecked(true);
    const QString order = button->property("sortOrder").toString();
    cdsDTL.SetIndexFieldNames(order);
    cdsDTL_ORG.SetIndexFieldNames(order);
    QStringList& settings = m_context.app.HyojiSettei;
    if (store && settings.size() > kSortSetting)
        settings[kSortSetting] = button->property("sortCode").toString();
}

void TfrmGTN1310::narrow()
{
    m_narrowing = trimBlanks(m_search->text());
    cdsDTL.SetFiltered(!m_narrowing.isEmpty());
}

// The reading and the name joined by a line break, so a match never spans the two.
bool TfrmGTN1310::rowMatches(const ClientTable& table) const
{
    auto& row = const_cast<ClientTable&>(table);
    const QString text = row.FieldByName(P::kReading).AsString() + QLatin1Char('\n')
                         + row.FieldByName(P::kName).AsString();
    return text.contains(m_narrowing);
}

void TfrmGTN1310::clearSlots()
{
    AppState& app = m_context.app;
    for (QString* slot : {&app.SelSyohinCD, &app.SelSyohinNM, &app.SelSyohinTanka,
                          &app.SelSyohinKaiinCD, &app.SelSyohinKaiinNM,
                          &app.SelSyohinKaiinRyakusyo})
        slot->clear();
}

void TfrmGTN1310::registerProduct()
{
    QDialog* registration = m_registration ? m_registration() : nullptr;
    if (!registration) return;
    m_context.messages.execDialog(*registration);
    fetch();
}

void TfrmGTN1310::choose()
{
    clearSlots();
    if (!cdsDTL.IsEmpty()) {
        AppState& app = m_context.app;
        app.SelSyohinCD = cdsDTL.FieldByName(P::kCode).AsString();
        app.SelSyohinNM = cdsDTL.FieldByName(P::kName).AsString();
        app.SelSyohinTanka = cdsDTL.FieldByName(P::kPrice).AsString();
        app.SelSyohinKaiinCD = cdsDTL.FieldByName(P::kMemberCode).AsString();
        app.SelSyohinKaiinNM = cdsDTL.FieldByName(P::kMemberName).AsString();
        app.SelSyohinKaiinRyakusyo = cdsDTL.FieldByName(P::kMemberAbbr).AsString();
    }
    if (!m_context.app.SelSyohinCD.isEmpty()) done(QDialog::Accepted);
}

void TfrmGTN1310::back()
{
    clearSlots();
    done(QDialog::Rejected);
}

}  // namespace krb
