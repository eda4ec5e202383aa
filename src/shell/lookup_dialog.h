#pragma once

#include "data/client_table.h"
#include "data/requests.h"
#include "shell/client_table_model.h"
#include "app_core/screen_context.h"

#include <QDialog>
#include <QEvent>

#include <functional>

class QAction;
class QFrame;
class QKeyEvent;
class QPushButton;
class QTableView;

namespace krb {

class Screen;

// The base of the modal lookups (members, products): made once and reused, it fetches its
// list on every show and hands the chosen row back through the main window's selection
// slots.
//
// The base owns the identification line, a search panel the lookup may fill, the list and
// its grid, the keys and the fetch: F1 opens the registration dialog and fetches again,
// F9 or Enter in the list chooses, F12 empties the slots and leaves, Esc does nothing.
// Each time the dialog becomes active, an Enter still held down from the caller is
// ignored until it is released, so it chooses nothing here.
//
// A concrete lookup says which slots it fills (takeRow, hasChoice, clearSlots) and may
// fill the search row, react to the fetch's result and take Enter in its own controls.
class LookupDialog : public QDialog
{
    Q_OBJECT

public:
    enum class State { Locked, Search, Editing };
    // Gives the registration dialog for F1; may give nullptr.
    using Registration = std::function<QDialog*()>;

    ~LookupDialog() override;

    ClientTable cdsSearch;   // the search row sent with the fetch
    ClientTable cdsDTL;      // the list
    ClientTable cdsDTL_ORG;  // the list as loaded

    const ScreenContext& context() const { return m_context; }
    State state() const { return m_state; }
    QTableView* grid() const { return m_grid; }
    ClientTableModel* gridModel() const { return m_model; }
    void setRegistrationDialog(Registration registration);

    // The lookup's actions, as its keys and buttons run them.
    void registerNew();  // F1
    void choose();       // F9, Enter in the list
    void back();         // F12

protected:
    struct Definition
    {
        QString programId;
        QString caption;
        QString identification;     // the "PID：..." line
        Request fetch;              // the request that fetches the list
        FieldDefs searchFields;
        FieldDefs listFields;
        QList<ClientTableModel::GridColumn> columns;
        QString registerName;       // "KaiinToroku": actKaiinToroku, btnKaiinToroku
        QString registerText;       // "会員登録"
        QString chooseCaption;      // the F9 button's caption
        bool emptyChoiceLeaves;     // F9 on no row ends the lookup (as a choice of nothing)
        bool doubleClickChooses;
    };

    LookupDialog(const ScreenContext& context, const Definition& definition,
                 Registration registration, QWidget* parent);

    // The body carries the screens' key rules; the lookup's controls go into it.
    Screen* body() const { return m_body; }
    // The search panel, shown once asked for.
    QFrame* searchPanel();
    QPushButton* registerButton() const { return m_btnRegister; }
    QPushButton* backButton() const { return m_btnBack; }
    void setState(State state);

    // ---- hooks ----
    // Every show, before the fetch.
    virtual void opening() {}
    // Before every fetch: the search row as it is to be sent.
    virtual void fillSearchRow() {}
    // After every fetch and its failure report: by default the editing state with the
    // focus in the list.
    virtual void fetched(int result);
    // Fills the slots from the list's current row; empties them when the list is empty.
    virtual void takeRow() = 0;
    // Whether the slots hold a choice.
    virtual bool hasChoice() const = 0;
    virtual void clearSlots() = 0;
    // Enter in a control other than the list; true when it was taken.
    virtual bool enterPressed(QWidget* receiver)
    {
        Q_UNUSED(receiver);
        return false;
    }

    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    class Body;

    void buildLayout(const Definition& definition);
    void start();
    void fetch();
    bool listEnter(QWidget* receiver);
    bool heldEnter(const QKeyEvent* key, QEvent::Type type);

    const ScreenContext m_context;
    Request m_fetch;
    bool m_emptyChoiceLeaves;
    Registration m_registration;
    State m_state = State::Locked;
    bool m_enterHeld = false;  // an Enter down since the dialog became active
    bool m_sized = false;

    Screen* m_body = nullptr;
    QFrame* m_pnlSearch = nullptr;
    QFrame* m_pnlSyosai = nullptr;
    QTableView* m_grid = nullptr;
    ClientTableModel* m_model = nullptr;
    QAction* m_actRegister = nullptr;
    QAction* m_actKettei = nullptr;
    QAction* m_actModoru = nullptr;
    QPushButton* m_btnRegister = nullptr;
    QPushButton* m_btnBack = nullptr;
};

}  // namespace krb
