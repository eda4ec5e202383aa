/*
 * Shared base for the product screens, built on MasterScreen. It names the product and member
 * columns, lays out the list, edit and search fields and the grid, and passes them with a
 * Variant's settings for fetching, updating and code numbering. It adds eight entry edits and a
 * seller lookup button. The seller's code, name and abbreviation are filled together from the
 * member lookup's AppState slots. When the abbreviation is edited by hand, code and name are
 * cleared, so a hand-typed abbreviation never stays paired with a member code. Code and name are
 * enabled only while editing.
 */
#include "masters/product_screen.h"

#include "app_core/app_state.h"
#include "data/schema.h"
#include "data/table_layouts.h"
#include "platform/text_trim.h"
#include "shell/db_edit.h"
#include "shell/enter_key.h"
#include "shell/field_colour.h"
#include "shell/messages.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

namespace krb {

const QString ProductScreen::kCode = schema::syohin::SyohinCD;
const QString ProductScreen::kName = schema::syohin::SyohinNM;
const QString ProductScreen::kReading = schema::syohin::SyohinKana;
const QString ProductScreen::kPrice = schema::syohin::Tanka;
const QString ProductScreen::kStockIn = schema::syohin::NyukoSu;
const QString ProductScreen::kStockOut = schema::syohin::SyukoSu;
const QString ProductScreen::kMemberCode = schema::kaiin::KaiinCD;
const QString ProductScreen::kMemberName = schema::kaiin::KaiinNM;
const QString ProductScreen::kMemberAbbr = schema::kaiin::KaiinRyakusyo;

namespace {

// Entry fields by their place in the tab order.
enum Entry { Code, Name, Price, StockIn, StockOut, Seller, SellerCode, Reading };
// The Enter target of both the stock-out and the seller abbreviation entries.
const QString kSetButton = QStringLiteral("btnMesaiSet");

FieldDef price()
{
    // Price is a currency field limited to 0 through 10,000,000.
    return FieldDef::currency(ProductScreen::kPrice).withRange(0, 10000000);
}

FieldDef stock(const QString& name)
{
    // Both stock counts are limited to -9999 through 9999.
    return FieldDef::floating(name).withRange(-9999, 9999);
}

// The audit and edit-row columns, as the product table declares them.
FieldDefs auditAndWorkColumns()
{
    // Takes the stored layout from the SakujoFlag column to its end; if that column is absent,
    // find_if gives end(), and mid of the full size returns an empty list.
    const FieldDefs stored = layouts::syohin().fields;
    const qsizetype from = std::find_if(stored.begin(), stored.end(), [](const FieldDef& f) {
                               return f.name == schema::audit::SakujoFlag;
                           }) - stored.begin();
    return stored.mid(from);
}

}  // namespace

FieldDefs ProductScreen::listFields()
{
    // The list's product code holds six characters, one fewer than the edit row's.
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
    // Only the member abbreviation is set by the lookup's fillSearchRow; code and name stay empty
    // there.
    return {FieldDef::text(kCode, 3), FieldDef::text(kName, 30), FieldDef::text(kMemberAbbr, 10)};
}

QList<ClientTableModel::GridColumn> ProductScreen::columns(const QString& readingTitle)
{
    // Only the reading column's title differs between variants.
    return {{kCode, QStringLiteral("商品コード"), Qt::AlignCenter, Qt::AlignCenter},
            {kName, QStringLiteral("商    品    名")},
            {kReading, readingTitle},
            {kMemberAbbr, QStringLiteral("会員名略称")},
            {kPrice, QStringLiteral("単    価"), Qt::AlignCenter, {}, QStringLiteral("#,##0")},
            {kStockIn, QStringLiteral("入庫数"), Qt::AlignCenter},
            {kStockOut, QStringLiteral("出庫数"), Qt::AlignCenter}};
}

// The Variant decides numbering, the member name's length, which fields the pending checks start
// from and whether the member slots are emptied before a lookup.
ProductScreen::ProductScreen(const ScreenContext& context, const Variant& variant,
                             MemberLookup memberLookup, QWidget* parent)
    : MasterScreen(context,
                   {.programId = variant.programId,
                    .caption = variant.caption,
                    .identification = variant.identification,
                    .searchFields = searchFields(),
                    .listFields = listFields(),
                    .editFields = editFields(variant.memberNameBytes),
                    .keyField = kCode,
                    .columns = columns(variant.readingTitle),
                    .fetch = requests::FindSyohin,
                    .update = requests::UpdateSyohin,
                    .numbering = {.codeBytes = kCodeBytes,
                                  .from = variant.numberFrom,
                                  .floor = variant.numberFloor,
                                  .incomplete = {QStringLiteral("E00001"),
                                                 QStringLiteral(
                                                     "商品コードを６文字で入力してください。")}},
                    .commitQuestion = QStringLiteral("更新します、宜しいですか？"),
                    .setPendingFrom = variant.setPendingFrom,
                    .clearPendingFrom = variant.clearPendingFrom},
                   parent),
      m_memberLookup(std::move(memberLookup)),
      m_emptySlotsBeforeLookup(variant.emptySlotsBeforeLookup)
{
    // The member lookup's button sits beside the seller code's label; Tab reaches it from
    // the seller's short name and the space bar presses it.
    m_sellerLookup = new QToolButton(this);
    m_sellerLookup->setObjectName(QStringLiteral("btnKaiinKensaku"));
    m_sellerLookup->setText(QStringLiteral("…"));
    m_sellerLookup->setToolTip(QStringLiteral("会員名照会"));
    // StrongFocus lets Tab and a click give the button focus, so the space bar can press it.
    m_sellerLookup->setFocusPolicy(Qt::StrongFocus);
    connect(m_sellerLookup, &QToolButton::clicked, this, [this] { lookUpSeller(); });

    using Mode = DbEdit::InputMode;
    // Listed in the same order as Entry. Enter runs from name to reading to price, and from stock
    // out to the set button.
    addEntries(
        {{.objectName = QStringLiteral("dedSyohinCD"),
          .field = kCode,
          .label = QStringLiteral("商品コード"),
          .note = QStringLiteral("(自動採番)"),
          .colour = FieldColour::Key,
          .input = Mode::Latin},
         {.objectName = QStringLiteral("dedSyohinmei"),
          .field = kName,
          .label = QStringLiteral("商　　　品　　　名"),
          .enterTo = QStringLiteral("dedSyohinYomi"),
          .blank = Refusal{variant.nameErrorCode, QStringLiteral("商品名をいれて下さい。")},
          .duplicate = Refusal{QStringLiteral("E00001"),
                               QStringLiteral("商品名が重複しています。")}},
         {.objectName = QStringLiteral("dedTanka"),
          .field = kPrice,
          .label = QStringLiteral("単　　価"),
          .displayFormat = QStringLiteral("#,##0"),
          .editFormat = QStringLiteral("#")},
         {.objectName = QStringLiteral("dedNyukosu"),
          .field = kStockIn,
          .label = QStringLiteral("入 庫 数"),
          .maxLength = 8},
         {.objectName = QStringLiteral("dedSyukosu"),
          .field = kStockOut,
          .label = QStringLiteral("出 庫 数"),
          .maxLength = 8,
          .enterTo = kSetButton},
         {.objectName = QStringLiteral("dedKaiinRS"),
          .field = kMemberAbbr,
          .label = QStringLiteral("売主略称名"),
          .colour = FieldColour::Fixed,
          .input = variant.sellerJapaneseInput ? Mode::Japanese : Mode::Latin,
          .enterTo = kSetButton},
         {.objectName = QStringLiteral("dedKaiinCD"),
          .field = kMemberCode,
          .label = variant.sellerCodeLabel,
          .colour = FieldColour::Key,
          .input = Mode::Latin,
          .readOnly = true,
          .besideLabel = m_sellerLookup},
         {.objectName = QStringLiteral("dedSyohinYomi"),
          .field = kReading,
          .label = QStringLiteral("読み方(半角カタカナ)"),
          .enterTo = QStringLiteral("dedTanka")}});
    m_code = entryEdit(QStringLiteral("dedSyohinCD"));
    m_name = entryEdit(QStringLiteral("dedSyohinmei"));
    m_price = entryEdit(QStringLiteral("dedTanka"));
    m_stockIn = entryEdit(QStringLiteral("dedNyukosu"));
    m_stockOut = entryEdit(QStringLiteral("dedSyukosu"));
    m_seller = entryEdit(QStringLiteral("dedKaiinRS"));
    m_sellerCode = entryEdit(QStringLiteral("dedKaiinCD"));
    m_reading = entryEdit(QStringLiteral("dedSyohinYomi"));
    // The seller code between them is read-only, so Tab goes from the abbreviation straight to the
    // lookup button.
    QWidget::setTabOrder(m_seller, m_sellerLookup);

    // textEdited fires only for user edits, so values set by setEditText or the lookup don't clear
    // the seller.
    connect(m_seller, &QLineEdit::textEdited, this, [this] { clearSellerOnTyping(); });
}

void ProductScreen::lookUpSeller()
{
    // With no lookup supplied, or none returned, the button does nothing.
    QDialog* lookup = m_memberLookup ? m_memberLookup() : nullptr;
    if (!lookup) return;
    AppState& app = context().app;
    // Emptied slots let an empty code after the dialog mean no choice was made.
    if (m_emptySlotsBeforeLookup) {
        app.SelKaiinCD.clear();
        app.SelKaiinNM.clear();
        app.SelKaiinRyakusyo.clear();
    }
    context().messages.execDialog(*lookup);
    // No choice leaves all three seller fields as they were.
    if (app.SelKaiinCD.isEmpty()) return;
    setEditText(kMemberCode, app.SelKaiinCD);
    setEditText(kMemberName, app.SelKaiinNM);
    setEditText(kMemberAbbr, app.SelKaiinRyakusyo);
}

void ProductScreen::applyState(State state)
{
    MasterScreen::applyState(state);
    const bool editing = state == State::Editing;
    // Code and name can be changed only in Editing; every other state disables them.
    m_code->setEnabled(editing);
    m_name->setEnabled(editing);
}

void ProductScreen::entryEnter(int index)
{
    // Enter in an empty seller field looks the seller up before it moves on.
    if (index == Seller) {
        // A refused commit keeps the focus in the seller field; committing first means the
        // emptiness test sees what was typed.
        if (!m_seller->commit()) return;
        // Blanks alone count as empty and open the member lookup.
        if (trimBlanks(editText(kMemberAbbr)).isEmpty()) lookUpSeller();
        // The focus moves on whether or not a seller was chosen.
        buttonMesaiSet()->setFocus(Qt::OtherFocusReason);
        return;
    }
    MasterScreen::entryEnter(index);
}

bool ProductScreen::previewKey(QWidget* receiver, QKeyEvent* event)
{
    // Enter is left out so that confirming the abbreviation keeps the seller; the clearing happens
    // before the base sees the key.
    if (receiver == m_seller && !isEnter(event)) clearSellerOnKey(event);
    return MasterScreen::previewKey(receiver, event);
}

// A key that edits the seller's abbreviation (or moves in it) drops the chosen seller
// before it acts.
void ProductScreen::clearSellerOnKey(const QKeyEvent* event)
{
    if (leavesTextAlone(event)) return;
    // Nothing is dropped from a read-only field or when no seller code is set.
    if (m_seller->isReadOnly() || editText(kMemberCode).isEmpty()) return;
    for (const QString& field : {kMemberCode, kMemberName, kMemberAbbr})
        setEditText(field, {});
}

// Every typed character leaves an abbreviation typed by hand, which names no member.
void ProductScreen::clearSellerOnTyping()
{
    // With code and name already empty, the typed text needs no commit here.
    if (editText(kMemberCode).isEmpty() && editText(kMemberName).isEmpty()) return;
    // What was typed goes into the row first: starting an edit shows the row's values.
    const int cursor = m_seller->cursorPosition();
    m_seller->commit();
    // The cursor goes back where it was, so typing continues in place.
    m_seller->setCursorPosition(cursor);
    // The abbreviation stays as typed; only the member code and name are emptied.
    setEditText(kMemberCode, {});
    setEditText(kMemberName, {});
}

}  // namespace krb
