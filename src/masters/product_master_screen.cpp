#include "masters/product_master_screen.h"

#include "data/data_service.h"
#include "app_core/app_state.h"
#include "shell/radio_tab_stop.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QTableView>

namespace krb {

namespace {

// The sort buttons' codes in the display setting and the orders they stand for.
const char* const kKanaCode = "00";
const char* const kCodeCode = "01";
const char* const kNameCode = "02";

}  // namespace

TfrmGTN1300::TfrmGTN1300(const ScreenContext& context, MemberLookup memberLookup,
                         QWidget* parent)
    : ProductScreen(context,
                    {QStringLiteral("GTN1300"), QStringLiteral("商品マスタメンテナンス"),
                     QStringLiteral("PID：GTN1300 商品マスタメンテナンス"),
                     QStringLiteral("読　　み　　方"), QStringLiteral(" 売主コード"),
                     QStringLiteral("E00002"), 50, true, false,
                     // The highest code of the whole list, whatever its order, counted from
                     // "000001": so the first product of an empty list is 000002.
                     NumberFrom::HighestCode, QStringLiteral("000001"), 0, 1},
                    std::move(memberLookup), parent)
{
    buildSortButtons();
}

void TfrmGTN1300::buildSortButtons()
{
    QFrame* panel = searchPanel();
    auto* row = new QHBoxLayout(panel);
    auto* group = new QButtonGroup(this);
    const auto add = [&](const char* name, const QString& caption, const char* code,
                         const QString& order) {
        auto* button = new QRadioButton(caption, panel);
        button->setObjectName(QLatin1String(name));
        button->setProperty("sortCode", QLatin1String(code));
        button->setProperty("sortOrder", order);
        group->addButton(button);
        row->addWidget(button);
        connect(button, &QRadioButton::clicked, this, [this, button] {
            sortBy(button, true);
            grid()->setFocus(Qt::OtherFocusReason);
        });
        return button;
    };
    m_rbnKana = add("rbnKana", QStringLiteral("読み方順"), kKanaCode,
                    kReading + QLatin1Char(';') + kCode);
    m_rbnCode = add("rbnCode", QStringLiteral("商品コード順"), kCodeCode, kCode);
    m_rbnName = add("rbnName", QStringLiteral("商品名順"), kNameCode,
                    kName + QLatin1Char(';') + kCode);
    tabStopOnCheckedButton(group->buttons());
    row->addStretch(1);

    const QString setting = context().app.HyojiSettei.value(kSortSetting);
    QRadioButton* chosen = nullptr;
    for (QRadioButton* b : {m_rbnKana, m_rbnCode, m_rbnName})
        if (b->property("sortCode").toString() == setting) chosen = b;
    // A setting that names no button leaves the name order, and the setting as it was.
    sortBy(chosen ? chosen : m_rbnName, chosen != nullptr);
}

void TfrmGTN1300::sortBy(QRadioButton* button, bool store)
{
    button->setChecked(true);
    const QString order = button->property("sortOrder").toString();
    cdsDTL.SetIndexFieldNames(order);
    cdsDTL_ORG.SetIndexFieldNames(order);
    QStringList& settings = context().app.HyojiSettei;
    if (store && settings.size() > kSortSetting)
        settings[kSortSetting] = button->property("sortCode").toString();
}

void TfrmGTN1300::applyState(State state)
{
    ProductScreen::applyState(state);
    // The sort buttons stay usable, and the list is open whenever the screen is not locked.
    searchPanel()->setEnabled(true);
    grid()->parentWidget()->setEnabled(state != State::Locked);
}

bool TfrmGTN1300::reloadAfterCommit(int result) const
{
    return result >= 0 || result == service::kConnectionLost || result == service::kErrors;
}

void TfrmGTN1300::reportLoadResult(int result, const DataPacket& errors)
{
    if (result < service::kNoData)
        reportFailure(result, errors, QStringLiteral("E00003"),
                      QStringLiteral("抽出処理に失敗しました。"));
}

}  // namespace krb
