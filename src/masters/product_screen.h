#pragma once

#include "shell/master_screen.h"

#include <functional>

class QDialog;
class QToolButton;

namespace krb {

// What the product master (TfrmGTN1300) and the product registration (inside TfrmGTN1320)
// share: the working tables, the eight entry fields with their Enter order, the input and
// duplicate checks, the seller field with its member lookup, and the list columns.
class ProductScreen : public MasterScreen
{
    Q_OBJECT

public:
    // Gives the member lookup dialog (GTN1110) when it is needed; may give nullptr.
    using MemberLookup = std::function<QDialog*()>;

    static const QString kCode;
    static const QString kName;
    static const QString kReading;
    static const QString kPrice;
    static const QString kStockIn;
    static const QString kStockOut;
    static const QString kMemberCode;
    static const QString kMemberName;
    static const QString kMemberAbbr;
    static constexpr int kCodeBytes = 6;

    // The list and its baseline, shared with the product lookup.
    static FieldDefs listFields();
    // The edit row; the seller's name holds memberNameBytes.
    static FieldDefs editFields(int memberNameBytes);
    // The search row; all three are emptied before every fetch.
    static FieldDefs searchFields();
    // The list's columns, the reading titled readingTitle.
    static QList<ClientTableModel::GridColumn> columns(const QString& readingTitle);

    DbEdit* codeEdit() const { return m_code; }
    DbEdit* nameEdit() const { return m_name; }
    DbEdit* priceEdit() const { return m_price; }
    DbEdit* stockInEdit() const { return m_stockIn; }
    DbEdit* stockOutEdit() const { return m_stockOut; }
    DbEdit* sellerEdit() const { return m_seller; }
    DbEdit* sellerCodeEdit() const { return m_sellerCode; }
    DbEdit* readingEdit() const { return m_reading; }
    QToolButton* sellerLookupButton() const { return m_sellerLookup; }

    // Runs the member lookup and takes the chosen member as the product's seller.
    void lookUpSeller();

protected:
    struct Variant
    {
        QString programId;
        QString caption;
        QString identification;
        QString readingTitle;     // the reading's list column
        QString sellerCodeLabel;
        QString nameErrorCode;    // of "商品名をいれて下さい。"
        int memberNameBytes = 50;
        bool sellerJapaneseInput = true;
        bool emptySlotsBeforeLookup = false;
        NumberFrom numberFrom = NumberFrom::LastRow;
        QString numberFloor = {};
        int setPendingFrom = 0;
        int clearPendingFrom = 0;
    };

    ProductScreen(const ScreenContext& context, const Variant& variant,
                  MemberLookup memberLookup, QWidget* parent = nullptr);

    void applyState(State state) override;
    void entryEnter(int index) override;
    bool previewKey(QWidget* receiver, QKeyEvent* event) override;

private:
    void clearSellerOnKey(const QKeyEvent* event);
    void clearSellerOnTyping();

    MemberLookup m_memberLookup;
    bool m_emptySlotsBeforeLookup = false;

    DbEdit* m_code = nullptr;
    DbEdit* m_name = nullptr;
    DbEdit* m_price = nullptr;
    DbEdit* m_stockIn = nullptr;
    DbEdit* m_stockOut = nullptr;
    DbEdit* m_seller = nullptr;
    DbEdit* m_sellerCode = nullptr;
    DbEdit* m_reading = nullptr;
    QToolButton* m_sellerLookup = nullptr;
};

}  // namespace krb
