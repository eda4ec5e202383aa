#include "masters/member_registration_screen.h"

#include <QAction>
#include <QCloseEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QTableView>

namespace krb {

QString MemberRegistrationScreen::caption()
{
    return QStringLiteral("会員名登録");
}

MemberRegistrationScreen::MemberRegistrationScreen(const ScreenContext& context,
                                                   QWidget* parent)
    : TfrmGTN1100(context,
                  {QStringLiteral("GTN1111"), caption(), QStringLiteral("PID：GTN1111会員名登録"),
                   50},
                  parent)
{
    // Rows stay in delivery order, added rows at the end.
    for (ClientTable* table : {&cdsDTL, &cdsDTL_ORG, &cdsDTLE, &cdsDTLE_ORG})
        table->SetIndexFieldNames({});
}

int MemberRegistrationScreen::pendingFromField() const
{
    // F11 compares the whole edit row, F10 and F12 from the name on. Each key moves the
    // focus to its own button before its action runs.
    return focusWidget() == buttonKousin() ? 0 : 1;
}

void MemberRegistrationScreen::applyState(State state)
{
    TfrmGTN1100::applyState(state);
    if (state == State::Search) actionModoru()->setEnabled(false);
}

bool MemberRegistrationScreen::reloadAfterCommit(int) const
{
    return false;
}

void MemberRegistrationScreen::keepAfterCommit(int)
{
    setState(State::Search);
    reloadQuietly();
    buttonModoru()->setFocus(Qt::OtherFocusReason);
}

void MemberRegistrationScreen::focusAfterSet(SetOutcome outcome, QWidget* failedField)
{
    switch (outcome) {
    case SetOutcome::Done: buttonKousin()->setFocus(Qt::OtherFocusReason); break;
    case SetOutcome::InputRefused: TfrmGTN1100::focusAfterSet(outcome, failedField); break;
    case SetOutcome::NoEdits:
    case SetOutcome::DuplicateRefused: break;
    }
}

void MemberRegistrationScreen::focusAfterEmptied()
{
    grid()->setFocus(Qt::OtherFocusReason);
}

void MemberRegistrationScreen::reloadQuietly()
{
    const QScopedValueRollback hold(m_holdNumbering, true);
    load();
}

void MemberRegistrationScreen::showEvent(QShowEvent* event)
{
    // The first show loads in the base; every later one loads again, and the focus goes
    // to the code field so a new code is numbered at once.
    TfrmGTN1100::showEvent(event);
    if (event->spontaneous()) return;
    if (m_shownBefore) {
        resetColours();
        resetAllTables();
        setState(State::Search);
        load();
    }
    m_shownBefore = true;
}

void MemberRegistrationScreen::closeEvent(QCloseEvent* event)
{
    event->ignore();
    emit leaveRequested();
}

}  // namespace krb
