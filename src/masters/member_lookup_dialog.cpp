#include "masters/member_lookup_dialog.h"

#include "masters/member_lookup_screen.h"
#include "app_core/app_state.h"
#include "shell/main_form.h"
#include "shell/messages.h"

#include <QShowEvent>
#include <QVBoxLayout>

namespace krb {

TfrmGTN1110::TfrmGTN1110(const ScreenContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmGTN1110Dialog"));
    setWindowTitle(MemberLookupScreen::caption());
    setModal(true);
    m_screen = new MemberLookupScreen(context, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_screen);
    connect(m_screen, &MemberLookupScreen::finished, this,
            [this](bool chosen) { done(chosen ? QDialog::Accepted : QDialog::Rejected); });
}

void TfrmGTN1110::setRegistrationDialog(std::function<QDialog*()> provider)
{
    m_screen->setRegistrationDialog(std::move(provider));
}

bool TfrmGTN1110::execLookup()
{
    AppState& app = m_screen->context().app;
    app.SelKaiinCD.clear();
    app.SelKaiinNM.clear();
    app.SelKaiinRyakusyo.clear();
    m_screen->context().messages.execDialog(*this);
    return !app.SelKaiinCD.isEmpty();
}

bool TfrmGTN1110::chooseMember(TMainForm& mainForm)
{
    auto* lookup = qobject_cast<TfrmGTN1110*>(mainForm.longLivedDialog(QStringLiteral("GTN1110")));
    return lookup && lookup->execLookup();
}

void TfrmGTN1110::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_sized) {
        m_sized = true;
        const AppState& app = m_screen->context().app;
        resize(sizeHint() + QSize(app.WidthAllowance, app.HeightAllowance));
    }
    if (!event->spontaneous()) m_screen->start();
}

}  // namespace krb
