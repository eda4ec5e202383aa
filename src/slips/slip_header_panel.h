#pragma once

#include "app_core/screen_context.h"
#include "slips/slip_page_transfer.h"

#include <QWidget>

#include <functional>

class QAbstractButton;
class QHBoxLayout;
class QKeyEvent;

namespace krb {

class ClientTable;
class DataPacket;
class DbEdit;
class DbLookupCombo;
class SlipMemberResolver;
class SlipWorkTables;

// The slip header (pnlSEARCH): seller, slip date and slip number with the search button.
// It resolves the seller as the field is left, opens the member lookup on Enter in an
// empty seller field, edits the date as yyyymmdd and shows it as yyyy/mm/dd, and builds
// the list of the seller's slip numbers on that date, ending with "新規".
class SlipHeaderPanel : public QWidget
{
    Q_OBJECT

public:
    // What the panel needs of its screen.
    struct Hooks
    {
        std::function<void(int result, const DataPacket& errors)> reportFailure;
        std::function<void()> resetErrorColours;
    };

    // Position codes of the header fields.
    enum FieldCode { Seller = 1, Date = 2, SlipNo = 3 };

    SlipHeaderPanel(const ScreenContext& context, SlipWorkTables& tables,
                    SlipMemberResolver& resolver, Hooks hooks, QWidget* parent = nullptr);

    DbEdit* dedKaiin() const { return m_dedKaiin; }
    DbEdit* dedKaiinMei() const { return m_dedKaiinMei; }
    DbEdit* dedDempyoBi() const { return m_dedDempyoBi; }
    DbLookupCombo* dcbDempyoNo() const { return m_dcbDempyoNo; }
    DbEdit* dedDempyoNo() const { return m_dedDempyoNo; }

    // Places the search button ("F08 ： 検索") after the slip number.
    void setSearchButton(QAbstractButton* button);

    // The header with today's date and nothing else; the slip-number list empty.
    void startOver();
    // The header as it stands, the slip number being the list's current entry.
    SlipHeaderValues values() const;

    // Takes the header for opening a slip under organizer and checks it: every missing
    // value adds its error and paints its field. The focus code of the first failure, or
    // 0 when the header is complete.
    int takeForSearch(const QString& organizer, ClientTable& errors);

    void focusField(int code);
    // The three fields sky blue.
    void paintFixed();
    // After an error: the date white and the slip number sky blue again.
    void paintAfterErrors();

    void buildNumberList();
    void emptyNumberList();

    // A key press sent to a header control; true when it was handled and is consumed.
    bool handleKey(QWidget* receiver, QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    QString currentSlipNo() const;
    void placeNumberEdit();
    void setHeader(const QString& column, const QString& value);
    void setSeller(const QString& code, const QString& name, const QString& abbr);
    void sellerEnter();
    void sellerLeft();

    ScreenContext m_context;
    SlipWorkTables& m_tables;
    SlipMemberResolver& m_resolver;
    Hooks m_hooks;
    DbEdit* m_dedKaiin = nullptr;
    DbEdit* m_dedKaiinMei = nullptr;
    DbEdit* m_dedDempyoBi = nullptr;
    DbLookupCombo* m_dcbDempyoNo = nullptr;
    DbEdit* m_dedDempyoNo = nullptr;
    QAbstractButton* m_btnEnter = nullptr;
    QHBoxLayout* m_line = nullptr;
    bool m_leavingSeller = false;
};

}  // namespace krb
