#pragma once

#include "masters/product_screen.h"

class QRadioButton;

namespace krb {

// GTN1300 product master maintenance: every product in the order the sort buttons
// choose (remembered in the third display setting), added, changed and deleted in the
// list and committed at once.
class TfrmGTN1300 : public ProductScreen
{
    Q_OBJECT

public:
    TfrmGTN1300(const ScreenContext& context, MemberLookup memberLookup,
                QWidget* parent = nullptr);

    // The display setting that remembers the order.
    static constexpr int kSortSetting = 2;

    QRadioButton* kanaButton() const { return m_rbnKana; }
    QRadioButton* codeButton() const { return m_rbnCode; }
    QRadioButton* nameButton() const { return m_rbnName; }

protected:
    void applyState(State state) override;
    bool reloadAfterCommit(int result) const override;
    void reportLoadResult(int result, const DataPacket& errors) override;

private:
    void buildSortButtons();
    // Orders the list (and its baseline, which is compared row by row) by the button's
    // order; store writes the button's code into the display setting.
    void sortBy(QRadioButton* button, bool store);

    QRadioButton* m_rbnKana = nullptr;
    QRadioButton* m_rbnCode = nullptr;
    QRadioButton* m_rbnName = nullptr;
};

}  // namespace krb
