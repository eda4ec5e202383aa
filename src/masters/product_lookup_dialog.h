#pragma once

#include "shell/lookup_dialog.h"

class QLineEdit;
class QRadioButton;

namespace krb {

// GTN1310 product lookup: the products of one seller together with the products of no
// seller, narrowed as the user types a part of a reading or name, in the order of the
// sort buttons. It returns the chosen product in the six product slots of AppState
// (SelSyohinCD, SelSyohinNM, SelSyohinTanka, SelSyohinKaiinCD, SelSyohinKaiinNM,
// SelSyohinKaiinRyakusyo); SelSyohinKaiinRyakusyo is also its input.
class TfrmGTN1310 : public LookupDialog
{
    Q_OBJECT

public:
    // registration gives the product registration dialog (GTN1320) for F1.
    TfrmGTN1310(const ScreenContext& context, Registration registration,
                QWidget* parent = nullptr);

    // For the slip entry: empties the slots, opens the lookup modally on the products of
    // the seller with this abbreviation (all products for an empty one) and tells whether
    // a product was chosen; the slots then hold it.
    bool lookUp(const QString& sellerAbbreviation);

    // The display setting that remembers the order.
    static constexpr int kSortSetting = 1;

    QLineEdit* searchBox() const { return m_search; }
    QRadioButton* kanaButton() const { return m_rbnKana; }
    QRadioButton* codeButton() const { return m_rbnCode; }
    QRadioButton* nameButton() const { return m_rbnName; }

protected:
    void opening() override;
    void fillSearchRow() override;
    void takeRow() override;
    bool hasChoice() const override;
    void clearSlots() override;
    bool enterPressed(QWidget* receiver) override;

private:
    void buildSearchPanel();
    void sortBy(QRadioButton* button, bool store);
    void narrow();
    bool rowMatches(const ClientTable& table) const;

    QLineEdit* m_search = nullptr;
    QRadioButton* m_rbnKana = nullptr;
    QRadioButton* m_rbnCode = nullptr;
    QRadioButton* m_rbnName = nullptr;
    QString m_seller;     // the abbreviation the lookup was opened for
    QString m_narrowing;  // the trimmed search text the filter looks for
};

}  // namespace krb
