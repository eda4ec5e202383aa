/*
 * Shows ProductRegistrationScreen as a modal dialog with no margins. The screen's closeRequested
 * ends the dialog as Rejected, while the close box only asks the screen to leave. The size is set
 * once, at construction, from the screen's size hint plus the application's allowances.
 */
#include "masters/product_registration_dialog.h"

#include "masters/product_registration_screen.h"
#include "app_core/app_state.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace krb {

TfrmGTN1320::TfrmGTN1320(const ScreenContext& context, ProductScreen::MemberLookup memberLookup,
                         QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmGTN1320"));
    setWindowTitle(QStringLiteral("商品登録"));
    setModal(true);
    m_screen = new ProductRegistrationScreen(context, std::move(memberLookup), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_screen);
    connect(m_screen, &ProductRegistrationScreen::closeRequested, this,
            [this] { done(QDialog::Rejected); });
    const QSize size = m_screen->sizeHint();
    resize(size.width() + context.app.WidthAllowance, size.height() + context.app.HeightAllowance);
}

// The close box leaves as F12 does, so edits are not dropped without the question.
void TfrmGTN1320::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the dialog open; it goes only when the screen emits closeRequested.
    event->ignore();
    m_screen->leave();
}

}  // namespace krb
