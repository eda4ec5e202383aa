#include "masters/product_registration_screen.h"


#include <QAction>
#include <QCloseEvent>

namespace krb {

ProductRegistrationScreen::ProductRegistrationScreen(const ScreenContext& context,
                                                     MemberLookup memberLookup, QWidget* parent)
    : ProductScreen(context,
                    {QStringLiteral("GTN1320"), QStringLiteral("商品登録"),
                     QStringLiteral("PID：GTN1320 商品登録"), kReading,
                     QStringLiteral("売主コード"), QStringLiteral("E00003"), 30, false, true,
                     // The code after the list's last one in code order.
                     NumberFrom::LastRow, {}, 1, 0},
                    std::move(memberLookup), parent)
{
}

void ProductRegistrationScreen::reload()
{
    resetColours();
    setState(State::Search);
    resetAllTables();
    load();
}

void ProductRegistrationScreen::applyState(State state)
{
    ProductScreen::applyState(state);
    // F10 loads again even while locked.
    actionCancel()->setEnabled(true);
}

MasterScreen::State ProductRegistrationScreen::stateAfterLoad(int result) const
{
    // Without any product there is nothing to number from: the first one is entered in
    // the product master.
    return result == 0 ? State::Locked : State::Editing;
}

void ProductRegistrationScreen::showEvent(QShowEvent* event)
{
    const bool again = m_shownBefore && !event->spontaneous();
    m_shownBefore = true;
    ProductScreen::showEvent(event);  // loads on the first show
    if (again) reload();
}

void ProductRegistrationScreen::closeEvent(QCloseEvent* event)
{
    event->ignore();
    emit closeRequested();
}

}  // namespace krb
