/*
 * Lets the user pick a product for the slip on top of LookupDialog, fetching with FindSyohin.
 * lookUp empties the six product slots, puts the seller abbreviation in AppState and runs the
 * dialog. opening copies that abbreviation into m_seller, clears the search box and restores the
 * sort button from the display setting. fillSearchRow then sends only the abbreviation in the
 * search row. Typing narrows the fetched rows on the client through rowMatches. takeRow writes the
 * current row into the slots, and hasChoice reads the code slot back.
 */
#include "masters/product_lookup_dialog.h"

#include "masters/product_screen.h"
#include "platform/text_trim.h"
#include "app_core/app_state.h"
#include "shell/messages.h"
#include "shell/radio_tab_stop.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>

namespace krb {

namespace {

using P = ProductScreen;

}  // namespace

TfrmGTN1310::TfrmGTN1310(const ScreenContext& context, Registration registration,
                         QWidget* parent)
    : LookupDialog(context,
                   {QStringLiteral("GTN1310"),
                    QStringLiteral("商品マスタ照会"),
                    QStringLiteral("PID：GTN1310 検索条件"),
                    requests::FindSyohin,
                    ProductScreen::searchFields(),
                    ProductScreen::listFields(),
                    {{P::kCode, QStringLiteral("商品コード"), Qt::AlignCenter, Qt::AlignCenter},
                     {P::kName, QStringLiteral("商    品    名")},
                     {P::kReading, QStringLiteral("読　　み　　方")},
                     {P::kMemberAbbr, QStringLiteral("会員名略称")},
                     {P::kPrice, QStringLiteral("単    価"), Qt::AlignCenter, {},
                      QStringLiteral("#,##0")}},
                    QStringLiteral("SyohinToroku"),
                    QStringLiteral("商品登録"),
                    QStringLiteral("F09　：　決　定"),
                    false,
                    false},
                   std::move(registration), parent)
{
    setObjectName(QStringLiteral("TfrmGTN1310"));
    // The callback filters rows only while narrow has switched filtering on.
    cdsDTL.SetOnFilterRecord([this](const ClientTable& table) { return rowMatches(table); });
    buildSearchPanel();
}

void TfrmGTN1310::buildSearchPanel()
{
    QFrame* search = searchPanel();
    auto* row = new QHBoxLayout(search);
    auto* label = new QLabel(QStringLiteral("商品検索"), search);
    m_search = new QLineEdit(search);
    m_search->setObjectName(QStringLiteral("edLikeSearch"));
    m_search->setMaxLength(30);
    m_search->setToolTip(QStringLiteral("商品名　または　カナ名を入力します。"));
    m_search->setStatusTip(m_search->toolTip());
    m_search->setAttribute(Qt::WA_InputMethodEnabled, true);
    // The box is wide enough for sixteen of one wide character in its own font.
    m_search->setMinimumWidth(QFontMetrics(m_search->font()).horizontalAdvance(QChar(0x30A2))
                              * 16);
    label->setBuddy(m_search);
    row->addWidget(label);
    row->addWidget(m_search);
    row->addSpacing(16);
    auto* group = new QButtonGroup(this);
    const auto addSort = [&](const char* name, const QString& caption, const char* code,
                             const QString& order) {
        auto* button = new QRadioButton(caption, search);
        button->setObjectName(QLatin1String(name));
        // sortCode is what the display setting stores; sortOrder gives the index fields, with the
        // code added as a tie-breaker so rows with equal readings or names keep code order.
        button->setProperty("sortCode", QLatin1String(code));
        button->setProperty("sortOrder", order);
        group->addButton(button);
        row->addWidget(button);
        connect(button, &QRadioButton::clicked, this, [this, button] {
            // A click stores the chosen code in the display setting.
            sortBy(button, true);
            grid()->setFocus(Qt::OtherFocusReason);
        });
        return button;
    };
    m_rbnKana = addSort("rbnKana", QStringLiteral("読み方順"), "00",
                        P::kReading + QLatin1Char(';') + P::kCode);
    m_rbnCode = addSort("rbnCode", QStringLiteral("商品コード順"), "01", P::kCode);
    m_rbnName = addSort("rbnName", QStringLiteral("商品名順"), "02",
                        P::kName + QLatin1Char(';') + P::kCode);
    // Kana is checked from the start, so the fallback in opening always finds a checked button and
    // never passes null to sortBy.
    m_rbnKana->setChecked(true);
    tabStopOnCheckedButton(group->buttons());
    row->addStretch(1);
    // Every change to the text, typed or cleared, applies the filter again.
    connect(m_search, &QLineEdit::textChanged, this, [this] { narrow(); });
}

bool TfrmGTN1310::lookUp(const QString& sellerAbbreviation)
{
    clearSlots();
    // The abbreviation travels through AppState because opening reads it from there.
    context().app.SelSyohinKaiinRyakusyo = sellerAbbreviation;
    context().messages.execDialog(*this);
    // True only when takeRow found a row and wrote its code.
    return hasChoice();
}

void TfrmGTN1310::opening()
{
    const AppState& app = context().app;
    m_seller = app.SelSyohinKaiinRyakusyo;
    // Each opening starts from the whole list, so a product just registered is seen.
    m_search->clear();
    const QString setting = app.HyojiSettei.value(kSortSetting);
    QRadioButton* chosen = nullptr;
    for (QRadioButton* b : {m_rbnKana, m_rbnCode, m_rbnName})
        if (b->property("sortCode").toString() == setting) chosen = b;
    // A setting that names no button keeps the button checked before, and the setting.
    if (!chosen)
        for (QRadioButton* b : {m_rbnKana, m_rbnCode, m_rbnName})
            if (b->isChecked()) chosen = b;
    // Stores only when the setting matched a button: a setting of "07", for example, leaves the
    // previously checked button in force and "07" unchanged in the setting.
    sortBy(chosen, chosen->property("sortCode").toString() == setting);
}

void TfrmGTN1310::fillSearchRow()
{
    cdsSearch.EmptyDataSet();
    cdsSearch.Append();
    cdsSearch.FieldByName(P::kMemberAbbr).SetAsString(m_seller);
    cdsSearch.Post();
}

void TfrmGTN1310::sortBy(QRadioButton* button, bool store)
{
    button->setChecked(true);
    const QString order = button->property("sortOrder").toString();
    cdsDTL.SetIndexFieldNames(order);
    cdsDTL_ORG.SetIndexFieldNames(order);
    QStringList& settings = context().app.HyojiSettei;
    // The setting is written only when the list already reaches this index; it is never extended.
    if (store && settings.size() > kSortSetting)
        settings[kSortSetting] = button->property("sortCode").toString();
}

void TfrmGTN1310::narrow()
{
    m_narrowing = trimBlanks(m_search->text());
    // Blank or whitespace-only text switches the filter off, so every fetched row shows.
    cdsDTL.SetFiltered(!m_narrowing.isEmpty());
}

// The reading and the name joined by a line break, so a match never spans the two.
bool TfrmGTN1310::rowMatches(const ClientTable& table) const
{
    // FieldByName is reached through a non-const reference, hence the cast.
    auto& row = const_cast<ClientTable&>(table);
    const QString text = row.FieldByName(P::kReading).AsString() + QLatin1Char('\n')
                         + row.FieldByName(P::kName).AsString();
    // The match is case-sensitive and is a plain substring test on the trimmed text.
    return text.contains(m_narrowing);
}

bool TfrmGTN1310::enterPressed(QWidget* receiver)
{
    // Enter in the search box is always consumed, even with an empty list; other receivers are
    // left to the base.
    if (receiver != m_search) return false;
    if (!cdsDTL.IsEmpty()) grid()->setFocus(Qt::OtherFocusReason);
    return true;
}

void TfrmGTN1310::takeRow()
{
    clearSlots();
    // With no rows, the slots stay empty, so hasChoice returns false.
    if (cdsDTL.IsEmpty()) return;
    AppState& app = context().app;
    app.SelSyohinCD = cdsDTL.FieldByName(P::kCode).AsString();
    app.SelSyohinNM = cdsDTL.FieldByName(P::kName).AsString();
    app.SelSyohinTanka = cdsDTL.FieldByName(P::kPrice).AsString();
    app.SelSyohinKaiinCD = cdsDTL.FieldByName(P::kMemberCode).AsString();
    app.SelSyohinKaiinNM = cdsDTL.FieldByName(P::kMemberName).AsString();
    // The abbreviation slot, which carried the input, now holds the chosen product's member
    // abbreviation.
    app.SelSyohinKaiinRyakusyo = cdsDTL.FieldByName(P::kMemberAbbr).AsString();
}

bool TfrmGTN1310::hasChoice() const
{
    return !context().app.SelSyohinCD.isEmpty();
}

void TfrmGTN1310::clearSlots()
{
    AppState& app = context().app;
    for (QString* slot : {&app.SelSyohinCD, &app.SelSyohinNM, &app.SelSyohinTanka,
                          &app.SelSyohinKaiinCD, &app.SelSyohinKaiinNM,
                          &app.SelSyohinKaiinRyakusyo})
        slot->clear();
}

}  // namespace krb
