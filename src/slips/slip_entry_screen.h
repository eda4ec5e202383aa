#pragma once

#include "shell/function_key_bar.h"
#include "shell/screen.h"
#include "slips/slip_calculation.h"
#include "slips/slip_member_resolver.h"
#include "slips/slip_page_transfer.h"
#include "slips/slip_work_tables.h"

#include <QPointer>

#include <functional>

class QDialog;
class QLabel;
class QLineEdit;
class QMdiSubWindow;
class QPushButton;

namespace krb {

class DbEdit;
class SlipHeaderPanel;
class SlipLineRows;

// GTN1000 slip entry: the sales of one seller on one date as a slip of up to five pages
// of 25 lines, opened from the stored lines or started new, edited page by page while the
// totals follow, and saved in one request.
//
// The screen goes through four modes: closed down and busy (nothing can be used), header
// entry (seller, date, slip number, F08 and F12) and line entry (the lines and every
// action but the header).
class TfrmGTN1000 : public Screen
{
    Q_OBJECT

public:
    enum class Mode { ClosedDown, HeaderEntry, LineEntry, Busy };

    // rateFor gives the commission rate in force on a slip date (the main window's
    // GetZeiritsu); the providers give the member lookup (GTN1110) and the product search
    // (GTN1310) when they are needed.
    TfrmGTN1000(const ScreenContext& context, RateForDate rateFor,
                SlipMemberResolver::DialogProvider memberLookup,
                SlipMemberResolver::DialogProvider productSearch, QWidget* parent = nullptr);
    ~TfrmGTN1000() override;

    static QString caption();
    static QString saveQuestion();
    static QString noOrganizerMessage();

    Mode mode() const { return m_mode; }
    int currentPage() const { return m_page; }
    int currentRow() const { return m_currentRow; }

    SlipWorkTables& tables() { return m_tables; }
    SlipHeaderPanel* header() const { return m_header; }
    SlipLineRows* lines() const { return m_lines; }
    QLineEdit* pageBox() const { return m_pageBox; }
    QLabel* dateLabel() const { return m_dateLabel; }
    DbEdit* total(const QString& column) const;

    QPushButton* btnEnter() const { return m_btnEnter; }
    QPushButton* btnZenmeisai() const { return m_btnZenmeisai; }
    QPushButton* btnJimeisai() const { return m_btnJimeisai; }
    QPushButton* btnMesaiClear() const { return m_btnMesaiClear; }
    QPushButton* btnSyohinKensak() const { return m_btnSyohinKensak; }
    QPushButton* btnEscape() const { return m_keys.escape; }
    QPushButton* btnCancel() const { return m_keys.cancel; }
    QPushButton* btnKousin() const { return m_keys.commit; }
    QPushButton* btnModoru() const { return m_keys.back; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool previewKey(QWidget* receiver, QKeyEvent* event) override;

private:
    void buildLayout();
    QWidget* buildInfoLine();
    QWidget* buildPageLine();
    QWidget* buildKeyLine();
    void createActions();
    void watchActivation();
    void scheduleOrganizerCheck();
    void checkOrganizer();

    void setMode(Mode mode);
    void closeDown();
    void enterHeaderEntry();
    void enterLineEntry();

    void openSlip();
    void turnPage(int step);
    void clearLine();
    void save();
    void cancel();
    void back();
    void escape();
    void lookUpBuyer();
    void searchProduct();

    void cellLeft(int row, int column);
    void resolveBuyer(int row);
    bool commitFocusedEdit();
    bool commitFocusedField();
    bool checkAndTransfer();
    void showPage();
    // False when an entry was refused for a total beyond the currency (message shown).
    bool recalculate();
    void resetErrorColours();
    SlipStamp stamp() const;
    void reportRequestFailure(int result, const DataPacket& errors);

    RateForDate m_rateFor;
    SlipWorkTables m_tables;
    SlipPageTransfer m_transfer{m_tables};
    SlipMemberResolver m_resolver;
    Mode m_mode = Mode::ClosedDown;
    int m_page = 1;
    int m_currentRow = 0;
    bool m_opened = false;
    bool m_organizerCheckPending = false;
    bool m_refused = false;
    QPointer<QMdiSubWindow> m_watchedWindow;

    SlipHeaderPanel* m_header = nullptr;
    SlipLineRows* m_lines = nullptr;
    QLineEdit* m_pageBox = nullptr;
    QLabel* m_dateLabel = nullptr;
    QLabel* m_organizerLabel = nullptr;
    QLabel* m_staffLabel = nullptr;
    QList<DbEdit*> m_totals;

    QAction* m_actHeaderKensak1 = nullptr;
    QAction* m_actKaiinKensak = nullptr;
    QAction* m_actSyohinKensak = nullptr;
    QAction* m_actZenmeisai = nullptr;
    QAction* m_actJimeisai = nullptr;
    QAction* m_actMesaiClear = nullptr;
    QAction* m_actEscape = nullptr;
    QAction* m_actCancel = nullptr;
    QAction* m_actKousin = nullptr;
    QAction* m_actModoru = nullptr;
    QPushButton* m_btnEnter = nullptr;
    QPushButton* m_btnZenmeisai = nullptr;
    QPushButton* m_btnJimeisai = nullptr;
    QPushButton* m_btnMesaiClear = nullptr;
    QPushButton* m_btnSyohinKensak = nullptr;
    FunctionKeyBar::EditKeys m_keys;
};

}  // namespace krb
