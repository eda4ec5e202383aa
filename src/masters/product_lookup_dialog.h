#pragma once

#include "data/client_table.h"
#include "app_core/screen_context.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QRadioButton;
class QTableView;

namespace krb {

class ClientTableModel;
class Screen;

// GTN1310 product lookup: a modal dialog made once and reused. It lists the products of
// one seller together with the products of no seller, narrows the list as the user types
// a part of a reading or name, and returns the chosen product in the six product slots
// of AppState (SelSyohinCD, SelSyohinNM, SelSyohinTanka, SelSyohinKaiinCD,
// SelSyohinKaiinNM, SelSyohinKaiinRyakusyo). SelSyohinKaiinRyakusyo is also its input.
class TfrmGTN1310 : public QDialog
{
    Q_OBJECT

public:
    // Gives the product registration dialog (GTN1320) for F1; may give nullptr.
    using Registration = std::function<QDialog*()>;

    TfrmGTN1310(const ScreenContext& context, Registration registration,
                QWidget* parent = nullptr);
    ~TfrmGTN1310() override;

    // For the slip entry: empties the slots, opens the lookup modally on the products of
    // the seller with this abbreviation (all products for an empty one) and tells whether
    // a product was chosen; the slots then hold it.
    bool lookUp(const QString& sellerAbbreviation);

    // The display setting that remembers the order.
    static constexpr int kSortSetting = 1;

    ClientTable cdsSearch;   // the search row sent with the fetch
    ClientTable cdsDTL;      // the list
    ClientTable cdsDTL_ORG;  // the list as loaded

    QTableView* grid() const { return m_grid; }
    QLineEdit* searchBox() const { return m_search; }
    QRadioButton* kanaButton() const { return m_rbnKana; }
    QRadioButton* codeButton() const { return m_rbnCode; }
    QRadioButton* nameButton() const { return m_rbnName; }

    // The dialog's actions, as its keys and buttons run them.
    void registerProduct();  // F1
    void choose();           // F9, Enter in the list
    void back();             // F12

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void fetch();
    void sortBy(QRadioButton* button, bool store);
    void narrow();
    bool rowMatches(const ClientTable& table) const;
    void clearSlots();

    const ScreenContext m_context;
    Registration m_registration;
    Screen* m_body = nullptr;
    QLineEdit* m_search = nullptr;
    QRadioButton* m_rbnKana = nullptr;
    QRadioButton* m_rbnCode = nullptr;
    QRadioButton* m_rbnName = nullptr;
    QTableView* m_grid = nullptr;
    ClientTableModel* m_model = nullptr;
    QString m_seller;             // the abbreviation the lookup was opened for
    QString m_narrowing;          // the trimmed search text the filter looks for
    bool m_enterHeld = false;     // an Enter pressed before the dialog became active
};

}  // namespace krb
