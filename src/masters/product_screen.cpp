#include "masters/product_screen.h"

#include "data/code_numbering.h"
#include "data/table_layouts.h"
#include "platform/text_trim.h"
#include "shell/app_state.h"
#include "shell/db_edit.h"
#include "shell/field_colour.h"
#include "shell/messages.h"

#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

namespace krb {

const QString ProductScreen::kCode = QStringLiteral("商品コード");
const QString ProductScreen::kName = QStringLiteral("商品名");
const QString ProductScreen::kReading = QStringLiteral("商品名カタカナ");
const QString ProductScreen::kPrice = QStringLiteral("単価");
const QString ProductScreen::kStockIn = QStringLiteral("入庫数");
const QString ProductScreen::kStockOut = QStringLiteral("出庫数");
const QString ProductScreen::kMemberCode = QStringLiteral("会員コード");
const QString ProductScreen::kMemberName = QStringLiteral("会員名");
const QString ProductScreen::kMemberAbbr = QStringLiteral("会員名略称");

namespace {

// Entry fields by their place in the tab order.
enum Entry { Code, Name, Price, StockIn, StockOut, Seller, SellerCode, Reading };

FieldDef price()
{
    return FieldDef::currency(ProductScreen::kPrice).withRange(0, 10000000);
}

FieldDef stock(const QString& name)
{
    return FieldDef::floating(name).withRange(-9999, 9999);
}

// The audit and edit-row columns, as the product table declares them.
FieldDefs auditAndWorkColumns()
{
    const FieldDefs stored = layouts::syohin().fields;
    const qsizetype from = std::find_if(stored.begin(), stored.end(), [](const FieldDef& f) {
                               return f.name == QStringLiteral("レコード削除フラグ");
                           }) - stored.begin();
    return stored.mid(from);
}

bool isEnter(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

}  // namespace

FieldDefs ProductScreen::listFields()
{
    return FieldDefs{FieldDef::text(kCode, 6),        FieldDef::text(kName, 30),
                     FieldDef::text(kMemberCode, 8),  FieldDef::text(kReading, 30),
                     FieldDef::text(kMemberName, 50), stock(kStockIn),
                     stock(kStockOut),                price(),
                     FieldDef::text(kMemberAbbr, 10)}
        + auditAndWorkColumns();
}

FieldDefs ProductScreen::editFields(int memberNameBytes)
{
    // The code holds one character more than a product code, so that a number grown past
    // six digits reaches the input check whole and is refused there instead of being cut
    // to six characters that may name another product.
    return FieldDefs{FieldDef::text(kCode, 7),
                     FieldDef::text(kName, 30),
                     FieldDef::text(kReading, 30),
                     FieldDef::text(kMemberCode, 8),
                     FieldDef::text(kMemberName, memberNameBytes),
                     FieldDef::text(kMemberAbbr, 10)}
        + auditAndWorkColumns() + FieldDefs{price(), stock(kStockIn), stock(kStockOut)};
}

FieldDefs ProductScreen::searchFields()
{
    return {FieldDef::text(kCode, 3), FieldDef::text(kName, 30), FieldDef::text(kMemberAbbr, 10)};
}

QList<ClientTableModel::GridColumn> ProductScreen::columns(const QString& readingTitle)
{
    return {{kCode, QStringLiteral("商品コード"), Qt::AlignCenter, Qt::AlignCenter},
            {kName, QStringLiteral("商    品    名")},
            {kReading, readingTitle},
            {kMemberAbbr, QStringLiteral("会員名略称")},
            {kPrice, QStringLiteral("単    価"), Qt::AlignCenter, {}, QStringLiteral("#,##0")},
            {kStockIn, QStringLiteral("入庫数"), Qt::AlignCenter},
            {kStockOut, QStringLiteral("出庫数"), Qt::AlignCenter}};
}

ProductScreen::ProductScreen(const ScreenContext& context, const Variant& variant,
                             MemberLookup memberLookup, QWidget* parent)
    : MasterScreen(context,
                   {variant.programId, variant.caption, variant.identification, searchFields(),
                    listFields(), editFields(variant.memberNameBytes), kCode,
                    columns(variant.readingTitle), QStringLiteral("0110")},
                   parent),
      m_memberLookup(std::move(memberLookup)), m_nameErrorCode(variant.nameErrorCode),
      m_emptySlotsBeforeLookup(variant.emptySlotsBeforeLookup)
{
    // All three screens of products ask the service as the product master.
    setRequestProgramId(QStringLiteral("GTN1300"));

    m_code = addEntryEdit(QStringLiteral("dedSyohinCD"), kCode, QStringLiteral("商品コード"),
                          QStringLiteral("(自動採番)"));
    m_code->setInputMode(DbEdit::InputMode::Latin);
    m_name = addEntryEdit(QStringLiteral("dedSyohinmei"), kName,
                          QStringLiteral("商　　　品　　　名"));
    m_price = addEntryEdit(QStringLiteral("dedTanka"), kPrice, QStringLiteral("単　　価"));
    m_price->setDisplayFormat(QStringLiteral("#,##0"));
    m_price->setEditFormat(QStringLiteral("#"));
    m_stockIn = addEntryEdit(QStringLiteral("dedNyukosu"), kStockIn, QStringLiteral("入 庫 数"));
    m_stockOut = addEntryEdit(QStringLiteral("dedSyukosu"), kStockOut,
                              QStringLiteral("出 庫 数"));
    for (DbEdit* count : {m_stockIn, m_stockOut}) count->setMaxLength(8);
    m_seller = addEntryEdit(QStringLiteral("dedKaiinRS"), kMemberAbbr,
                            QStringLiteral("売主略称名"));
    m_seller->setInputMode(variant.sellerJapaneseInput ? DbEdit::InputMode::Japanese
                                                       : DbEdit::InputMode::Latin);
    m_sellerCode = addEntryEdit(QStringLiteral("dedKaiinCD"), kMemberCode,
                                variant.sellerCodeLabel);
    m_sellerCode->setInputMode(DbEdit::InputMode::Latin);
    m_sellerCode->setReadOnly(true);
    m_reading = addEntryEdit(QStringLiteral("dedSyohinYomi"), kReading,
                             QStringLiteral("読み方(半角カタカナ)"));
    addSellerLookupButton();

    connect(m_seller, &QLineEdit::textEdited, this, [this] { clearSellerOnTyping(); });
}

void ProductScreen::addSellerLookupButton()
{
    m_sellerLookup = new QToolButton(m_sellerCode->parentWidget());
    m_sellerLookup->setObjectName(QStringLiteral("btnKaiinKensaku"));
    m_sellerLookup->setText(QStringLiteral("…"));
    m_sellerLookup->setToolTip(QStringLiteral("会員名照会"));
    // Reached by Tab from the seller's short name and pressed with the space bar.
    m_sellerLookup->setFocusPolicy(Qt::StrongFocus);
    QWidget::setTabOrder(m_seller, m_sellerLookup);
    connect(m_sellerLookup, &QToolButton::clicked, this, [this] { lookUpSeller(); });

    // The button sits on the seller code's label, in the label's cell of the entry grid.
    QLabel* caption = nullptr;
    for (auto* label : m_sellerCode->parentWidget()->findChildren<QLabel*>())
        if (label->buddy() == m_sellerCode) caption = label;
    QGridLayout* grid = nullptr;
    for (auto* layout : m_sellerCode->parentWidget()->findChildren<QGridLayout*>())
        if (layout->indexOf(caption) >= 0) grid = layout;
    Q_ASSERT(caption && grid);
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(caption), &row, &column, &rowSpan, &columnSpan);
    grid->removeWidget(caption);
    auto* cell = new QHBoxLayout;
    cell->setSpacing(2);
    cell->addWidget(caption);
    cell->addWidget(m_sellerLookup);
    cell->addStretch(1);
    grid->addLayout(cell, row, column);
}

void ProductScreen::lookUpSeller()
{
    QDialog* lookup = m_memberLookup ? m_memberLookup() : nullptr;
    if (!lookup) return;
    AppState& app = context().app;
    if (m_emptySlotsBeforeLookup) {
        app.SelKaiinCD.clear();
        app.SelKaiinNM.clear();
        app.SelKaiinRyakusyo.clear();
    }
    context().messages.execDialog(*lookup);
    if (app.SelKaiinCD.isEmpty()) return;
    setEditText(kMemberCode, app.SelKaiinCD);
    setEditText(kMemberName, app.SelKaiinNM);
    setEditText(kMemberAbbr, app.SelKaiinRyakusyo);
}

void ProductScreen::checkInput()
{
    if (!IsCompleteCode(editText(kCode), kCodeBytes))
        failCheck(QStringLiteral("E00001"), QStringLiteral("商品コードを６文字で入力してください。"),
                  m_code);
    if (trimBlanks(editText(kName)).isEmpty())
        failCheck(m_nameErrorCode, QStringLiteral("商品名をいれて下さい。"), m_name);
}

void ProductScreen::checkDuplicates()
{
    checkDuplicatesBy(
        {{kName, QStringLiteral("E00001"), QStringLiteral("商品名が重複しています。"), m_name}});
}

QString ProductScreen::commitQuestion() const
{
    return QStringLiteral("更新します、宜しいですか？");
}

void ProductScreen::resetColours()
{
    MasterScreen::resetColours();
    setFieldColour(m_seller, FieldColour::Fixed);
    setFieldColour(m_sellerCode, FieldColour::Key);
}

void ProductScreen::applyState(State state)
{
    MasterScreen::applyState(state);
    const bool editing = state == State::Editing;
    m_code->setEnabled(editing);
    m_name->setEnabled(editing);
}

void ProductScreen::entryEnter(int index)
{
    // Enter leaves the tab order: from the name to the reading, from the reading back to
    // the price; the stock out and the seller end at "明細ｾｯﾄ".
    int next = -1;
    switch (index) {
    case Name: next = Reading; break;
    case Reading: next = Price; break;
    case StockOut:
    case Seller: break;
    default: MasterScreen::entryEnter(index); return;
    }
    auto* edit = static_cast<DbEdit*>(entryFields()[index]);
    if (!edit->commit()) return;
    if (index == Seller && trimBlanks(editText(kMemberAbbr)).isEmpty()) lookUpSeller();
    QWidget* target = next < 0 ? static_cast<QWidget*>(buttonMesaiSet()) : entryFields()[next];
    target->setFocus(Qt::OtherFocusReason);
}

bool ProductScreen::previewKey(QWidget* receiver, QKeyEvent* event)
{
    if (receiver == m_seller && !isEnter(event)) clearSellerOnKey(event);
    return MasterScreen::previewKey(receiver, event);
}

// A key that edits the seller's abbreviation drops the chosen seller before it acts. Tab
// and the modifier keys alone only move on or prepare another key.
void ProductScreen::clearSellerOnKey(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
        return;
    default: break;
    }
    if (m_seller->isReadOnly() || editText(kMemberCode).isEmpty()) return;
    for (const QString& field : {kMemberCode, kMemberName, kMemberAbbr})
        setEditText(field, {});
}

// Every typed character leaves an abbreviation typed by hand, which names no member.
void ProductScreen::clearSellerOnTyping()
{
    if (editText(kMemberCode).isEmpty() && editText(kMemberName).isEmpty()) return;
    // What was typed goes into the row first: starting an edit shows the row's values.
    const int cursor = m_seller->cursorPosition();
    m_seller->commit();
    m_seller->setCursorPosition(cursor);
    setEditText(kMemberCode, {});
    setEditText(kMemberName, {});
}

}  // namespace krb
