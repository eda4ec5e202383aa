#pragma once

#include "masters/product_screen.h"

#include <QDialog>

namespace krb {

class ProductRegistrationScreen;

// GTN1320 product registration: a modal dialog made once and reused, opened from the
// product lookup so that a product can be added without leaving the slip.
class TfrmGTN1320 : public QDialog
{
    Q_OBJECT

public:
    TfrmGTN1320(const ScreenContext& context, ProductScreen::MemberLookup memberLookup,
                QWidget* parent = nullptr);

    ProductRegistrationScreen* screen() const { return m_screen; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ProductRegistrationScreen* m_screen = nullptr;
};

}  // namespace krb
