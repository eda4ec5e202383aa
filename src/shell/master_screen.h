#pragma once

#include "data/client_table.h"
#include "shell/client_table_model.h"
#include "shell/db_edit.h"
#include "shell/field_colour.h"
#include "shell/function_key_bar.h"
#include "shell/screen.h"

#include <QList>

#include <optional>

class QFrame;
class QGridLayout;
class QLabel;
class QTableView;

namespace krb {

// The shared base of the master maintenance screens: a read-only list of all rows, an
// edit area holding one row, and one commit that hands the whole marked list to the
// data service.
//
// The base owns the working tables, the layout (identification line, search panel,
// edit area with "明細ｾｯﾄ" / "明細ｸﾘｱ" / "明細削除", the list, the Esc/F10/F11/F12
// buttons), the states, loading, putting the edit row into the list, deleting, taking
// a list row, cancelling, committing and leaving. A concrete screen passes its tables,
// columns, numbering rule and commit question in a Definition and declares its entry
// fields in a table (addEntries): control, label, colour, input mode, where Enter goes,
// and the checks of "明細ｾｯﾄ". Numbering, the input check and the duplicate check follow
// those declarations; a screen with rules beyond them overrides numberKey() or
// checkInput(). The other hooks have the member master's behaviour by default.
//
// The list loads when the screen is first shown.
class MasterScreen : public Screen
{
    Q_OBJECT

public:
    enum class State { Locked, Search, Editing };

    // A refusal of "明細ｾｯﾄ": its error code and message.
    struct Refusal
    {
        QString code;
        QString message;
    };

    // One field of the edit area. Fields are declared in tab order; the first is the key.
    struct EntryField
    {
        QString objectName;
        QString field;  // the edit row's field the control shows and writes
        QString label;
        QString note = {};  // right beside the control: "(自動採番)", "～"
        FieldColour colour = FieldColour::Input;  // outside a failed check
        // None leaves the edit's own choice by the field's type.
        std::optional<DbEdit::InputMode> input = {};
        bool readOnly = false;
        int maxLength = 0;  // characters; 0 leaves only the field's byte size
        QString displayFormat = {};
        QString editFormat = {};
        // Where Enter goes: the object name of another field or of a button; empty for
        // the next field, the last field's to the "明細ｾｯﾄ" button.
        QString enterTo = {};
        std::optional<Refusal> blank = {};      // refuses a value blank after trimming
        std::optional<Refusal> duplicate = {};  // refuses a trimmed value another row has
        QWidget* control = nullptr;      // a control of the screen's own instead of an edit
        QWidget* besideLabel = nullptr;  // put right after the label (a lookup button)
    };

    // Where numbering takes the code it counts on.
    enum class NumberFrom { LastRow, HighestCode };
    struct Numbering
    {
        int codeBytes = 0;  // a complete code; 0 when the screen numbers by itself
        NumberFrom from = NumberFrom::LastRow;
        QString floor = {};  // HighestCode: the code counted from when none is higher
        Refusal incomplete = {};  // the input check's refusal of an incomplete key
    };

    struct Definition
    {
        QString programId;
        QString caption;
        QString identification;  // the "PID：..." line
        FieldDefs searchFields;
        FieldDefs listFields;  // the list and its baseline
        FieldDefs editFields;  // the edit row and its baseline
        QString keyField;      // the index of every working table; what numbering fills
        QList<ClientTableModel::GridColumn> columns;
        // The requests that fetch the list and hand the edited list back; none: those
        // of the master whose program ID the definition carries.
        std::optional<Request> fetch = {};
        std::optional<Request> update = {};
        Numbering numbering = {};
        QString commitQuestion = QStringLiteral("変更します。よろしいですか？");
        // The fields from which "明細ｾｯﾄ" and "明細ｸﾘｱ" look for edits of the edit row.
        int setPendingFrom = 0;
        int clearPendingFrom = 0;
    };

    ~MasterScreen() override;

    ClientTable cdsSearch;    // the search row sent with the fetch
    ClientTable cdsDTL;       // the list
    ClientTable cdsDTL_ORG;   // the list as loaded
    ClientTable cdsDTLE;      // the edit row
    ClientTable cdsDTLE_ORG;  // the edit row as it was taken into the edit area

    State state() const { return m_state; }

    // The screen's actions; the buttons and keys trigger these.
    void load();           // fetch and fill the list
    bool setEditRow();     // "明細ｾｯﾄ"; true when the row went into the list
    void clearEditRow();   // "明細ｸﾘｱ"
    void deleteListRow();  // "明細削除"
    void takeListRow();    // Enter in the list or a double click
    void cancelEdits();    // F10
    void commitList();     // F11
    void leave();          // F12
    void escape();         // Esc

    QTableView* grid() const { return m_grid; }
    ClientTableModel* gridModel() const { return m_model; }

    static QString noChangesMessage();
    static QString updatedMessage();

protected:
    MasterScreen(const ScreenContext& context, const Definition& definition,
                 QWidget* parent = nullptr);

    // Adds an entry field bound to the edit row's field, with its label and an optional
    // note beside it, in tab order.
    DbEdit* addEntryEdit(const QString& objectName, const QString& field, const QString& label,
                         const QString& note = {});
    // Adds another kind of entry field (a check box) that the screen binds itself.
    void addEntryWidget(QWidget* field, const QString& label, const QString& note = {},
                        QWidget* besideLabel = nullptr);
    // Adds the declared fields in order.
    void addEntries(const QList<EntryField>& fields);
    const QList<QWidget*>& entryFields() const { return m_entries; }
    // The declared edit of that object name.
    DbEdit* entryEdit(const QString& objectName) const;
    DbEdit* keyEdit() const;
    // The search panel, shown once asked for; empty unless the screen fills it.
    QFrame* searchPanel();

    // ---- hooks ----
    // Writes the next key into the edit row unless it already holds a complete one: by
    // default the next code after the declared source, unless numbering is held.
    virtual void numberKey();
    // Records each failed check with failCheck: by default an incomplete key and the
    // declared blank refusals, in field order.
    virtual void checkInput();
    // Records conflicts with other list rows with failCheck: by default the declared
    // duplicate refusals (checkDuplicatesBy).
    virtual void checkDuplicates();
    // The commit question: the declared one by default.
    virtual QString commitQuestion() const { return m_commitQuestion; }
    // The field from which F10, F11 and F12 look for edits of the edit row, so a key
    // that numbering wrote alone is no edit.
    virtual int pendingFromField() const { return 1; }
    // Every entry field in its declared colour (key yellow, the others white unless
    // declared otherwise).
    void resetColours();
    // Values a fresh edit row starts with; written before its baseline is taken.
    virtual void initEditRow() {}
    // Enables panels and actions for the state; overrides add their own actions.
    virtual void applyState(State state);
    // Enter in entry field index: the key field numbers, the others move on, the last
    // to the "明細ｾｯﾄ" button.
    virtual void entryEnter(int index);
    // Whether a commit answered Yes reloads the list after its result.
    virtual bool reloadAfterCommit(int result) const;
    // After a commit answered Yes whose result does not reload the list.
    virtual void keepAfterCommit(int result) { Q_UNUSED(result); }
    // A fetch that delivered no rows: by default only failures below service::kNoData
    // are reported, with the service's own errors.
    virtual void reportLoadResult(int result, const DataPacket& errors);
    // F12 once its question is answered, just before the screen closes.
    virtual void leaving() {}
    // Where the focus goes once "明細削除" or "明細ｸﾘｱ" emptied the edit area: the key
    // field by default.
    virtual void focusAfterEmptied() { focusKeyField(); }
    // The state a load ends in for its fetch result: editing by default. A load that ends
    // locked leaves the focus alone.
    virtual State stateAfterLoad(int result) const
    {
        Q_UNUSED(result);
        return State::Editing;
    }

    enum class SetOutcome { NoEdits, InputRefused, DuplicateRefused, Done };
    // Where the focus goes after "明細ｾｯﾄ": the failing field after a refused input
    // check, otherwise the key field.
    virtual void focusAfterSet(SetOutcome outcome, QWidget* failedField);

    // ---- helpers for the hooks ----
    // Records a failed check: an error row, the field painted red; the first field
    // recorded is the one focused.
    void failCheck(const QString& code, const QString& message, QWidget* field);
    struct DuplicateRule
    {
        QString field;
        QString code;
        QString message;
        QWidget* widget;
    };
    // Walks the list from the first row, skipping rows with the edit row's key (both
    // trimmed), and records every rule whose trimmed values are equal; stops after the
    // first row that recorded anything. Rows marked for deletion take part.
    void checkDuplicatesBy(const QList<DuplicateRule>& rules);

    bool editRowHasEdits(int fromField);
    QString editText(const QString& field);
    void setEditText(const QString& field, const QString& value);
    // The key of the list's last row (the highest, the list being in key order).
    QString lastListKey();
    // The highest trimmed key of the whole list, whatever its order; floor when none is
    // higher.
    QString highestListKey(const QString& floor);
    // The key field's entry rule: read-only and sky blue for a listed row, numbering,
    // then the focus on to the next field.
    void focusKeyField();
    void resetEditArea();
    void resetAllTables();
    void setState(State state);

    QPushButton* buttonMesaiSet() const { return m_btnMesaiSet; }
    QPushButton* buttonCancel() const { return m_keys.cancel; }
    QPushButton* buttonKousin() const { return m_keys.commit; }
    QPushButton* buttonModoru() const { return m_keys.back; }
    QPushButton* buttonEscape() const { return m_keys.escape; }
    QAction* actionCancel() const { return m_actCancel; }
    QAction* actionModoru() const { return m_actModoru; }

    bool previewKey(QWidget* receiver, QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

    // While set, entering the key field leaves the key alone.
    bool m_holdNumbering = false;

private:
    void buildLayout(const Definition& definition);
    void createActions();
    void clearEditTables();
    void putEditRowIntoList();
    bool hasPendingEdits();

    QString m_keyField;
    Request m_fetch;
    Request m_update;
    Numbering m_numbering;
    QString m_commitQuestion;
    int m_setPendingFrom = 0;
    int m_clearPendingFrom = 0;
    QList<EntryField> m_declared;  // per entry field, in tab order
    State m_state = State::Locked;
    bool m_started = false;
    bool m_enteringKey = false;
    QWidget* m_firstFailed = nullptr;

    QFrame* m_pnlSearch = nullptr;
    QFrame* m_pnlMeisai = nullptr;
    QFrame* m_pnlSyosai = nullptr;
    QGridLayout* m_entryGrid = nullptr;
    QList<QWidget*> m_entries;
    QTableView* m_grid = nullptr;
    ClientTableModel* m_model = nullptr;

    QAction* m_actLoad = nullptr;
    QAction* m_actMesaiSet = nullptr;
    QAction* m_actMesaiClear = nullptr;
    QAction* m_actMesaiSakujyo = nullptr;
    QAction* m_actEscape = nullptr;
    QAction* m_actCancel = nullptr;
    QAction* m_actKousin = nullptr;
    QAction* m_actModoru = nullptr;
    QPushButton* m_btnMesaiSet = nullptr;
    QPushButton* m_btnMesaiClear = nullptr;
    QPushButton* m_btnMesaiSakujyo = nullptr;
    FunctionKeyBar::EditKeys m_keys;
};

}  // namespace krb
