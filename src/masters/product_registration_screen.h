#pragma once

#include "masters/product_screen.h"

namespace krb {

// The product registration that TfrmGTN1320 shows: the product master without sort
// buttons, its list in code order, loading again every time it is shown, and locked
// while there is no product at all.
class ProductRegistrationScreen : public ProductScreen
{
    Q_OBJECT

public:
    ProductRegistrationScreen(const ScreenContext& context, MemberLookup memberLookup,
                              QWidget* parent = nullptr);

    // Empties everything and loads the list again.
    void reload();

signals:
    // F12 or Esc decided to leave; the dialog hides itself.
    void closeRequested();

protected:
    void applyState(State state) override;
    State stateAfterLoad(int result) const override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_shownBefore = false;
};

}  // namespace krb
