#pragma once

#include "data/client_table.h"
#include "shell/screen.h"

#include <functional>

class QAction;
class QDialog;
class QFrame;
class QLabel;
class QPushButton;
class QTableView;

namespace krb {

class ClientTableModel;
class DateField;
class DbEdit;

// GTN1120 statement list: one member's statement for one slip date of the current
// organizer, the member's sales lines on the left and purchase lines on the right with
// the totals above them, and the printed statement (TfrmGTN1120PR1) from there. Nothing
// on it changes stored data.
class TfrmGTN1120 : public Screen
{
    Q_OBJECT

public:
    // Gives the member lookup (GTN1110) kept by the main window; nullptr when there is none.
    using MemberLookup = std::function<QDialog*()>;
    enum class State { Search, Result };

    TfrmGTN1120(const ScreenContext& context, MemberLookup memberLookup,
                QWidget* parent = nullptr);

    static QString caption();                // "計算書一覧"
    static QString noOrganizerMessage();     // "『主催名入力』を先に行って下さい。"
    static QString unknownMemberMessage();   // "会員名マスタに登録されていません。"
    static QString unreadableDateMessage();  // "変換できない日付形式、…"

    State state() const { return m_state; }

    DbEdit* dedDenpyoHizuke() const { return m_dedDate; }
    DbEdit* dedKaiinRyakusyo() const { return m_dedMember; }
    DbEdit* dedKaiinMei() const { return m_dedMemberName; }
    QTableView* dgrDTL() const { return m_dgrDTL; }
    QTableView* dgrDTL1() const { return m_dgrDTL1; }
    QLabel* lblDTLCount() const { return m_lblDTLCount; }
    QLabel* lblDTL1Count() const { return m_lblDTL1Count; }
    QPushButton* btnKensaku() const { return m_btnKensaku; }

    ClientTable cdsSearch;    // the search row
    ClientTable cdsDTL;       // sales lines
    ClientTable cdsDTL_ORG;   // sales lines as loaded
    ClientTable cdsDTL1;      // purchase lines
    ClientTable cdsDTL1_ORG;  // purchase lines as loaded
    ClientTable cdsDTLE00;    // the totals row
    ClientTable cdsKaiin;     // the member found for the typed short name

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool previewKey(QWidget* receiver, QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createTables();
    void buildControls();
    QFrame* buildHeader();
    QWidget* buildTotals(QWidget* parent);
    QWidget* buildSearchPanel(QWidget* parent);
    QFrame* buildDetail();
    QFrame* buildButtons();
    DbEdit* addTotalField(QWidget* parent, const QString& objectName, const QString& field);

    void FormShow();
    void FormActivate();
    void setState(State state);
    void computeTotals();
    void clearResult();

    void actKensakuExecute();
    void actDempyoExecute();
    void actCancelExecute();
    void actModoruExecute();
    void actEscapeExecute();

    void memberKeyPressed();
    void lookUpMember();
    void leaveMember();
    void setSearchValues(const QList<QPair<QString, QString>>& values);

    MemberLookup m_memberLookup;
    State m_state = State::Search;
    bool m_shown = false;
    bool m_activated = false;
    bool m_closing = false;

    QFrame* m_pnlHeader = nullptr;
    QWidget* m_pnlSearch = nullptr;
    QFrame* m_pnlDetail = nullptr;
    QLabel* m_lblShusai = nullptr;
    QLabel* m_lblTantoRyakusyo = nullptr;
    QLabel* m_lblTantoMei = nullptr;
    DbEdit* m_dedDate = nullptr;
    DateField* m_dateField = nullptr;
    DbEdit* m_dedMember = nullptr;
    DbEdit* m_dedMemberName = nullptr;
    QTableView* m_dgrDTL = nullptr;
    QTableView* m_dgrDTL1 = nullptr;
    ClientTableModel* m_modelDTL = nullptr;
    ClientTableModel* m_modelDTL1 = nullptr;
    QLabel* m_lblDTLCount = nullptr;
    QLabel* m_lblDTL1Count = nullptr;

    QAction* m_actEscape = nullptr;
    QAction* m_actDempyo = nullptr;
    QAction* m_actKensaku = nullptr;
    QAction* m_actCancel = nullptr;
    QAction* m_actModoru = nullptr;
    QPushButton* m_btnEscape = nullptr;
    QPushButton* m_btnDempyo = nullptr;
    QPushButton* m_btnKensaku = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QPushButton* m_btnModoru = nullptr;
};

}  // namespace krb
