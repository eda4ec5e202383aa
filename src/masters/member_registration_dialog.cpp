/*
 * Shows MemberRegistrationScreen as a modal dialog with no margins, and ends it as Rejected
 * whenever the screen emits leaveRequested. The close box goes through reject. There, a focused
 * DbEdit is committed first, and only then is the screen asked to leave. The dialog is sized on
 * its first show from its size hint plus the application's allowances.
 */
#include "masters/member_registration_dialog.h"

#include "masters/member_registration_screen.h"
#include "app_core/app_state.h"
#include "shell/db_edit.h"

#include <QVBoxLayout>

namespace krb {

TfrmGTN1111::TfrmGTN1111(const ScreenContext& context, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGTN1111Dialog"));
    setWindowTitle(MemberRegistrationScreen::caption());
    setModal(true);
    m_screen = new MemberRegistrationScreen(context, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_screen);
    connect(m_screen, &MemberRegistrationScreen::leaveRequested, this,
            [this] { done(QDialog::Rejected); });
}

void TfrmGTN1111::reject()
{
    // The close box takes no focus, so what was typed last is written back here.
    if (auto* edit = qobject_cast<DbEdit*>(focusWidget()); edit && !edit->commit()) return;
    // Reached only when no DbEdit had focus or its commit succeeded; the screen then decides
    // whether leaveRequested is emitted.
    m_screen->leave();
}

void TfrmGTN1111::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Later shows keep whatever size the dialog has by then.
    if (m_sized) return;
    m_sized = true;
    const AppState& app = m_screen->context().app;
    resize(sizeHint() + QSize(app.WidthAllowance, app.HeightAllowance));
}

}  // namespace krb
