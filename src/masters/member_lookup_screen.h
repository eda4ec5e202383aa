#pragma once

#include "data/client_table.h"
#include "shell/client_table_model.h"
#include "shell/screen.h"

#include <functional>

class QDialog;
class QFrame;
class QTableView;

namespace krb {

// The contents of the member lookup dialog (GTN1110): every member in delivery order,
// F9 or Enter chooses the selected one into the selection slots, F12 chooses nothing,
// F1 registers a member through the registration dialog and fetches the list again.
class MemberLookupScreen : public Screen
{
    Q_OBJECT

public:
    enum class State { Locked, Search, Editing };

    explicit MemberLookupScreen(const ScreenContext& context, QWidget* parent = nullptr);
    ~MemberLookupScreen() override;

    static QString caption();

    ClientTable cdsSearch;   // sent unchanged with the fetch
    ClientTable cdsDTL;      // the members as delivered
    ClientTable cdsDTL_ORG;  // the same, as loaded

    State state() const { return m_state; }
    QTableView* grid() const { return m_grid; }
    ClientTableModel* gridModel() const { return m_model; }

    // Where F1 finds the registration dialog; none disables nothing, F1 then only
    // fetches again.
    void setRegistrationDialog(std::function<QDialog*()> provider);

    // What every show runs: all tables emptied, the search state, then the fetch.
    void start();
    void registerMember();  // F1
    void choose();          // F9, Enter in the list
    void goBack();          // F12

signals:
    // F9 or F12 ended the lookup; chosen when the slots hold a member.
    void finished(bool chosen);

protected:
    bool previewKey(QWidget* receiver, QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void fetch();
    void setState(State state);

    State m_state = State::Locked;
    std::function<QDialog*()> m_registration;

    QFrame* m_pnlSearch = nullptr;
    QFrame* m_pnlSyosai = nullptr;
    QTableView* m_grid = nullptr;
    ClientTableModel* m_model = nullptr;
    QAction* m_actKaiinToroku = nullptr;
    QAction* m_actKettei = nullptr;
    QAction* m_actModoru = nullptr;
    QPushButton* m_btnKaiinToroku = nullptr;
    QPushButton* m_btnKettei = nullptr;
    QPushButton* m_btnModoru = nullptr;
};

}  // namespace krb
