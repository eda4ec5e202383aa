/*
 * Runs the shared master maintenance screen, which fetches a list into the working tables, edits
 * one row at a time in the edit area and commits the whole marked list through the data service.
 * Each action follows one path: the edit row (cdsDTLE) is checked against its baseline
 * (cdsDTLE_ORG), checked by declared rules, then put into the list (cdsDTL), where insert, update
 * and delete flags mark it against the loaded baseline (cdsDTL_ORG). Commit sends cdsDTL and
 * normally reloads everything. m_entries and m_declared are parallel lists indexed by tab order,
 * and every per-field rule reads both at the same index.
 */
#include "shell/master_screen.h"

#include "app_core/app_state.h"
#include "app_core/error_table.h"
#include "data/code_numbering.h"
#include "data/data_service.h"
#include "data/schema.h"
#include "data/work_rows.h"
#include "platform/text_trim.h"
#include "shell/busy_cursor.h"
#include "shell/db_edit.h"
#include "shell/disabled_while_busy.h"
#include "shell/enter_key.h"
#include "shell/field_colour.h"
#include "shell/focus_reason.h"
#include "shell/function_key_bar.h"
#include "shell/grid_row_follow.h"
#include "shell/messages.h"
#include "shell/panel_frame.h"
#include "shell/program_id_label.h"
#include "shell/work_row_delegate.h"
#include "shell/work_row_grid.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableView>
#include <QVBoxLayout>

#include <stdexcept>
#include <utility>

namespace krb {

namespace {

// Short aliases for the schema's work and audit field names that the list and edit rows share.
const QString kGyoNo = schema::work::GyoNo;
const QString kDeleteKb = schema::work::DeleteKB;
const QString kInsertKb = schema::work::InsertKB;
const QString kUpdateKb = schema::work::UpdateKB;
const QString kCreatedBy = schema::audit::TorokuTantoCD;
const QString kCreatedOn = schema::audit::TorokuPcNM;
const QString kUpdatedBy = schema::audit::KoshinTantoCD;
const QString kUpdatedOn = schema::audit::KoshinPcNM;

// The calls run in this order because the index names a declared field, so it is set only after
// the fields are declared and the data set exists.
void setUp(ClientTable& table, const QString& name, const FieldDefs& fields,
           const QString& index)
{
    table.SetName(name);
    table.SetDeclaredFields(fields);
    table.CreateDataSet();
    table.SetIndexFieldNames(index);
}

// A master's list request and update request.
using Requests = std::pair<Request, Request>;

// The request a definition names, or else that of the master whose program ID it carries.
Request request(const MasterScreen::Definition& definition, Request Requests::*which)
{
    // The member pointer only chooses which optional to read: first is the list request and second
    // is the update request.
    const std::optional<Request>& named =
        which == &Requests::first ? definition.fetch : definition.update;
    if (named) return *named;
    namespace r = requests;
    const Requests masters[] = {
        {r::GetKaiinMaster, r::UpdateKaiin},
        {r::GetTantoMaster, r::UpdateTanto},
        {r::FindSyohin, r::UpdateSyohin},
        {r::GetZeiritsuMaster, r::UpdateZeiritsu},
    };
    for (const Requests& m : masters)
        if (definition.programId == m.first.programId) return m.*which;
    throw std::logic_error("a master screen without its requests");
}

}  // namespace

MasterScreen::MasterScreen(const ScreenContext& context, const Definition& definition,
                           QWidget* parent)
    : Screen(context, definition.programId, definition.caption, parent),
      m_keyField(definition.keyField), m_fetch(request(definition, &Requests::first)),
      m_update(request(definition, &Requests::second)),
      m_numbering(definition.numbering), m_commitQuestion(definition.commitQuestion),
      m_setPendingFrom(definition.setPendingFrom), m_clearPendingFrom(definition.clearPendingFrom)
{
    // All five tables are set up before createActions and buildLayout, because the grid model and
    // the entry edits bind to them there. The search row has no index.
    setUp(cdsSearch, QStringLiteral("cdsSearch"), definition.searchFields, {});
    setUp(cdsDTL, QStringLiteral("cdsDTL"), definition.listFields, m_keyField);
    setUp(cdsDTL_ORG, QStringLiteral("cdsDTL_ORG"), definition.listFields, m_keyField);
    setUp(cdsDTLE, QStringLiteral("cdsDTLE"), definition.editFields, m_keyField);
    setUp(cdsDTLE_ORG, QStringLiteral("cdsDTLE_ORG"), definition.editFields, m_keyField);
    createActions();
    buildLayout(definition);
}

MasterScreen::~MasterScreen()
{
    // The grid model and the entry fields follow the tables; let them go first.
    m_model->setTable(nullptr);
    // Only DbEdit entries are detached here; controls that a screen added itself are bound by that
    // screen.
    for (QWidget* w : std::as_const(m_entries))
        if (auto* edit = qobject_cast<DbEdit*>(w)) edit->setDataField(nullptr, {});
}

QString MasterScreen::noChangesMessage()
{
    return QStringLiteral("データに変更がありません。");
}

QString MasterScreen::updatedMessage()
{
    return QStringLiteral("正常に更新されました。");
}

void MasterScreen::createActions()
{
    m_actLoad = addScreenAction(QStringLiteral("actHeaderKensak1"), QStringLiteral("実　行"),
                                [this] { load(); });
    m_actMesaiSet = addScreenAction(QStringLiteral("actMesaiSet"), QStringLiteral("明細ｾｯﾄ"),
                                    [this] { setEditRow(); });
    m_actMesaiClear = addScreenAction(QStringLiteral("actMesaiClear"),
                                      QStringLiteral("明細ｸﾘｱ"), [this] { clearEditRow(); });
    m_actMesaiSakujyo = addScreenAction(QStringLiteral("actMesaiSakujyo"),
                                        QStringLiteral("明細削除"), [this] { deleteListRow(); });
    m_actEscape = addScreenAction(QStringLiteral("actEscape"), QStringLiteral("入力中断"),
                                  [this] { escape(); });
    m_actCancel = addScreenAction(QStringLiteral("actCancel"), QStringLiteral("キャンセル"),
                                  [this] { cancelEdits(); });
    m_actKousin = addScreenAction(QStringLiteral("actKousin"), QStringLiteral("更新"),
                                  [this] { commitList(); });
    m_actModoru = addScreenAction(QStringLiteral("actModoru"), QStringLiteral("戻る"),
                                  [this] { leave(); });
}

void MasterScreen::buildLayout(const Definition& definition)
{
    auto* root = new QVBoxLayout(this);

    root->addWidget(makeProgramIdLabel(definition.identification, this));

    m_pnlSearch = makePanel(QStringLiteral("pnlSEARCH"), this);
    // The search panel stays hidden until a screen asks for it through searchPanel().
    m_pnlSearch->hide();
    root->addWidget(m_pnlSearch);

    m_pnlMeisai = makePanel(QStringLiteral("pnlMEISAI"), this);
    auto* meisai = new QHBoxLayout(m_pnlMeisai);
    m_entryGrid = new QGridLayout;
    meisai->addLayout(m_entryGrid);
    meisai->addStretch(1);
    auto* rowButtons = new QVBoxLayout;
    m_btnMesaiSet = addActionButton(m_actMesaiSet, QStringLiteral("btnMesaiSet"),
                                    QStringLiteral("明細ｾｯﾄ"), m_pnlMeisai);
    m_btnMesaiClear = addActionButton(m_actMesaiClear, QStringLiteral("btnMesaiClear"),
                                      QStringLiteral("明細ｸﾘｱ"), m_pnlMeisai);
    m_btnMesaiSakujyo = addActionButton(m_actMesaiSakujyo, QStringLiteral("btnMesaiSakujyo"),
                                        QStringLiteral("明細削除"), m_pnlMeisai);
    for (QPushButton* b : {m_btnMesaiSet, m_btnMesaiClear, m_btnMesaiSakujyo})
        rowButtons->addWidget(b);
    rowButtons->addStretch(1);
    meisai->addLayout(rowButtons);
    root->addWidget(m_pnlMeisai);

    m_pnlSyosai = makePanel(QStringLiteral("pnlSYOSAI"), this);
    auto* syosai = new QVBoxLayout(m_pnlSyosai);
    m_model = new ClientTableModel(definition.columns, this);
    // The grid shows cdsDTL directly, so every Append, Delete or Post on the list appears in the
    // grid.
    m_model->setTable(&cdsDTL);
    m_grid = makeWorkRowGrid(m_pnlSyosai, m_model);
    sizeColumnsToFields(m_grid, definition.columns, definition.listFields, 260);
    syosai->addWidget(m_grid);
    root->addWidget(m_pnlSyosai, 1);
    // On a small display the list shows fewer lines; the entry fields and keys stay.
    setFlexiblePart(m_pnlSyosai);

    followCurrentRow(m_grid, m_model);
    // A double click runs the same path as Enter in the grid (previewKey).
    connect(m_grid, &QTableView::doubleClicked, this, [this] { takeListRow(); });

    FunctionKeyBar keys(*this, 140);
    m_keys = keys.addEditKeys(m_actEscape, m_actCancel, m_actKousin, m_actModoru,
                              QStringLiteral("F11 　：　 更　新"));
    root->addLayout(keys.layout());
    swallowKey(Qt::Key_F8);
}

DbEdit* MasterScreen::addEntryEdit(const QString& objectName, const QString& field,
                                   const QString& label, const QString& note)
{
    auto* edit = new DbEdit(context().messages, m_pnlMeisai);
    edit->setObjectName(objectName);
    edit->setDataField(&cdsDTLE, field);
    addEntryWidget(edit, label, note);
    return edit;
}

// Each declared field becomes either the screen's own control or a DbEdit bound to that field of
// the edit row. Either way it passes through addEntryWidget, which appends it to m_entries and
// appends a default declaration.
void MasterScreen::addEntries(const QList<EntryField>& fields)
{
    for (const EntryField& f : fields) {
        if (f.control) {
            if (!f.objectName.isEmpty()) f.control->setObjectName(f.objectName);
            addEntryWidget(f.control, f.label, f.note, f.besideLabel);
        } else {
            auto* edit = new DbEdit(context().messages, m_pnlMeisai);
            edit->setObjectName(f.objectName);
            edit->setDataField(&cdsDTLE, f.field);
            if (f.input) edit->setInputMode(*f.input);
            if (f.readOnly) edit->setReadOnly(true);
            if (f.maxLength > 0) edit->setMaxLength(f.maxLength);
            if (!f.displayFormat.isEmpty()) edit->setDisplayFormat(f.displayFormat);
            if (!f.editFormat.isEmpty()) edit->setEditFormat(f.editFormat);
            addEntryWidget(edit, f.label, f.note, f.besideLabel);
        }
        // Replaces the default declaration that addEntryWidget just appended with the full one, so
        // the colour, Enter target and refusals of this field come from the declaration.
        m_declared[m_entries.size() - 1] = f;
    }
}

// Searches entries by object name and returns null when the match is not a DbEdit.
DbEdit* MasterScreen::entryEdit(const QString& objectName) const
{
    for (QWidget* w : m_entries)
        if (w->objectName() == objectName) return qobject_cast<DbEdit*>(w);
    Q_ASSERT_X(false, "entryEdit", "no such entry field");
    return nullptr;
}

void MasterScreen::addEntryWidget(QWidget* field, const QString& label, const QString& note,
                                  QWidget* besideLabel)
{
    // The new field's grid row is the number of entries before it is appended; the first field
    // goes on row 0.
    const int row = int(m_entries.size());
    auto* caption = new QLabel(label, m_pnlMeisai);
    caption->setBuddy(field);
    field->setParent(m_pnlMeisai);
    // The note sits right beside its field, whatever the width of the longer fields.
    auto* line = new QHBoxLayout;
    line->addWidget(field);
    if (!note.isEmpty()) line->addWidget(new QLabel(note, m_pnlMeisai));
    line->addStretch(1);
    if (besideLabel) {
        besideLabel->setParent(m_pnlMeisai);
        auto* cell = new QHBoxLayout;
        cell->setSpacing(2);
        cell->addWidget(caption);
        cell->addWidget(besideLabel);
        cell->addStretch(1);
        m_entryGrid->addLayout(cell, row, 0);
    } else {
        m_entryGrid->addWidget(caption, row, 0);
    }
    m_entryGrid->addLayout(line, row, 1);
    // Tab order is chained from the previous entry, so declaration order becomes tab order.
    if (!m_entries.isEmpty()) setTabOrder(m_entries.last(), field);
    m_entries.append(field);
    // Fields added one by one keep the base's rules: the first is the key.
    EntryField declared;
    // The key (row 0) defaults to the key colour and every later field to the input colour.
    declared.colour = row == 0 ? FieldColour::Key : FieldColour::Input;
    m_declared.append(declared);
}

DbEdit* MasterScreen::keyEdit() const
{
    // value(0) yields null when no entry exists yet, which the assert catches.
    auto* key = qobject_cast<DbEdit*>(m_entries.value(0));
    Q_ASSERT(key);  // every master screen starts its edit area with the key field
    return key;
}

QFrame* MasterScreen::searchPanel()
{
    m_pnlSearch->show();
    return m_pnlSearch;
}

// ---- states, colours, tables ------------------------------------------------------------

void MasterScreen::setState(State state)
{
    m_state = state;
    applyState(state);
}

// Search enables only the search panel and load. Editing enables the edit area, the list and the
// row actions. Locked leaves cancel and commit disabled as well. Back is enabled in every state.
void MasterScreen::applyState(State state)
{
    const bool search = state == State::Search;
    const bool editing = state == State::Editing;
    m_pnlSearch->setEnabled(search);
    m_pnlMeisai->setEnabled(editing);
    m_pnlSyosai->setEnabled(editing);
    m_actLoad->setEnabled(search);
    for (QAction* a : {m_actMesaiSet, m_actMesaiClear, m_actMesaiSakujyo})
        a->setEnabled(editing);
    m_actCancel->setEnabled(state != State::Locked);
    m_actKousin->setEnabled(state != State::Locked);
    m_actModoru->setEnabled(true);
}

void MasterScreen::resetColours()
{
    // Uses each field's declared colour, which also clears the error colour left by a failed
    // check.
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        setFieldColour(m_entries[i], m_declared[i].colour);
}

void MasterScreen::clearEditTables()
{
    cdsDTLE.EmptyDataSet();
    cdsDTLE_ORG.EmptyDataSet();
}

// After emptying, initEditRow may write starting values. Posting them and copying the row into the
// baseline means those values alone never count as edits.
void MasterScreen::resetEditArea()
{
    clearEditTables();
    initEditRow();
    if (cdsDTLE.IsEditing() || !cdsDTLE.IsEmpty()) {
        cdsDTLE.Post();
        CopyRow(cdsDTLE, cdsDTLE_ORG, false);
    }
}

// The edit area is reset before the list is emptied. The list and its baseline are emptied
// together, so ListDiffers sees no changes afterwards.
void MasterScreen::resetAllTables()
{
    cdsSearch.EmptyDataSet();
    resetEditArea();
    cdsDTL.EmptyDataSet();
    cdsDTL_ORG.EmptyDataSet();
}

QString MasterScreen::editText(const QString& field)
{
    return cdsDTLE.FieldByName(field).AsString();
}

void MasterScreen::setEditText(const QString& field, const QString& value)
{
    // Writing a field needs the edit row in edit mode, so the row is put into it first when it is
    // not.
    if (!cdsDTLE.IsEditing()) cdsDTLE.Edit();
    cdsDTLE.FieldByName(field).SetAsString(value);
}

QString MasterScreen::lastListKey()
{
    // Reads the key of the last visible row, or an empty string when the list is empty.
    const auto& rows = cdsDTL.VisibleRows();
    if (rows.empty()) return {};
    return ClientTableModel::cellText(cdsDTL, cdsDTL.Store().fieldIndex(m_keyField),
                                      rows.back());
}

// The comparison is between strings, so equal-width codes order numerically: "0010" beats "0009".
// A list whose keys are all at or below floor returns floor.
QString MasterScreen::highestListKey(const QString& floor)
{
    QString highest = floor;
    const int field = cdsDTL.Store().fieldIndex(m_keyField);
    for (uint32_t row : cdsDTL.VisibleRows()) {
        const QString code = trimBlanks(ClientTableModel::cellText(cdsDTL, field, row));
        if (code > highest) highest = code;
    }
    return highest;
}

bool MasterScreen::editRowHasEdits(int fromField)
{
    return RowDiffers(cdsDTLE, cdsDTLE_ORG, fromField);
}

bool MasterScreen::hasPendingEdits()
{
    // Pending means the list differs from its baseline, or the edit row differs from its baseline
    // counting only from the field pendingFromField() names.
    return ListDiffers(cdsDTL, cdsDTL_ORG) || editRowHasEdits(pendingFromField());
}

// ---- focus and keys ------------------------------------------------------------------

void MasterScreen::focusKeyField()
{
    // The flag stops re-entry: committing the key or moving focus can raise another FocusIn on the
    // key field, which would call this again through eventFilter.
    if (m_enteringKey) return;
    const QScopedValueRollback guard(m_enteringKey, true);
    DbEdit* key = keyEdit();
    // A key that does not commit, for example one refused by the edit's own check, stops here and
    // nothing is numbered.
    if (!key->commit()) return;
    // A nonzero GyoNo means the row came from the list, so its key is locked and shown fixed. A
    // fresh row has GyoNo 0 and gets back the input colour if it was fixed before.
    const bool listed = cdsDTLE.FieldByName(kGyoNo).AsInteger() != 0;
    key->setReadOnly(listed);
    if (listed) setFieldColour(key, FieldColour::Fixed);
    else if (fieldColour(key) == FieldColour::Fixed) setFieldColour(key, FieldColour::Input);
    numberKey();
    // When the key is the only entry, the focus goes to the set button.
    QWidget* next = m_entries.size() > 1 ? m_entries[1] : m_btnMesaiSet;
    next->setFocus(Qt::OtherFocusReason);
}

void MasterScreen::entryEnter(int index)
{
    // Enter on the key runs the full key entry rule rather than a simple move.
    if (index == 0) {
        focusKeyField();
        return;
    }
    // A field whose value does not commit keeps the focus.
    if (auto* edit = qobject_cast<DbEdit*>(m_entries[index]); edit && !edit->commit()) return;
    QWidget* next = index + 1 < m_entries.size() ? m_entries[index + 1] : m_btnMesaiSet;
    // A declared Enter target overrides the next field. It is either the set button or another
    // entry found by object name.
    if (const QString& to = m_declared[index].enterTo; !to.isEmpty()) {
        next = to == m_btnMesaiSet->objectName() ? static_cast<QWidget*>(m_btnMesaiSet)
                                                 : entryEdit(to);
        Q_ASSERT(next);
    }
    next->setFocus(Qt::OtherFocusReason);
}

void MasterScreen::numberKey()
{
    const int bytes = m_numbering.codeBytes;
    Q_ASSERT(bytes > 0);  // a screen without a numbering rule numbers by itself
    // Nothing is numbered while numbering is held or when the key is already a complete code of
    // the declared width. A half-typed key is replaced.
    if (m_holdNumbering || IsCompleteCode(editText(m_keyField), bytes)) return;
    // LastRow relies on key order and reads the last row. HighestCode scans every row and starts
    // from the floor.
    const QString highest = m_numbering.from == NumberFrom::LastRow
                                ? lastListKey()
                                : highestListKey(m_numbering.floor);
    // A number past the code's width keeps all its digits, which the input check refuses.
    setEditText(m_keyField, NextCode(highest, bytes));
}

// Every failure is recorded rather than stopping at the first one, so all failing fields turn red.
// failCheck remembers the first failure for the focus.
void MasterScreen::checkInput()
{
    const int bytes = m_numbering.codeBytes;
    if (bytes > 0 && !IsCompleteCode(editText(m_keyField), bytes))
        failCheck(m_numbering.incomplete.code, m_numbering.incomplete.message,
                  m_entries.value(0));
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const EntryField& f = m_declared[i];
        if (f.blank && trimBlanks(editText(f.field)).isEmpty())
            failCheck(f.blank->code, f.blank->message, m_entries[i]);
    }
}

// Gathers each field that has a duplicate refusal into a rule carrying its widget, and only walks
// the list when at least one field has such a refusal.
void MasterScreen::checkDuplicates()
{
    QList<DuplicateRule> rules;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const EntryField& f = m_declared[i];
        if (f.duplicate) rules.append({f.field, f.duplicate->code, f.duplicate->message,
                                       m_entries[i]});
    }
    if (!rules.isEmpty()) checkDuplicatesBy(rules);
}

bool MasterScreen::previewKey(QWidget* receiver, QKeyEvent* event)
{
    // Only a plain Enter is handled; every other key passes through.
    if (!isPlainEnter(event)) return false;
    const qsizetype index = m_entries.indexOf(receiver);
    if (index >= 0) {
        entryEnter(int(index));
        return true;
    }
    // The grid and its viewport both count, because key events can arrive at either.
    if (receiver == m_grid || receiver == m_grid->viewport()) {
        takeListRow();
        return true;
    }
    return false;
}

bool MasterScreen::eventFilter(QObject* watched, QEvent* event)
{
    // Entering the key field by Tab or by the mouse runs its entry rule; the field never
    // keeps the focus, so it does not see the event.
    if (event->type() == QEvent::FocusIn && !m_entries.isEmpty() && watched == m_entries[0]) {
        // Focus moved by focusKeyField itself is skipped thanks to m_enteringKey, and focus that
        // does not move within the window is passed on.
        if (movesWithinWindow(event) && !m_enteringKey) {
            focusKeyField();
            return true;
        }
    }
    return Screen::eventFilter(watched, event);
}

void MasterScreen::showEvent(QShowEvent* event)
{
    Screen::showEvent(event);
    // The setup below runs only on the first show; later shows, such as restoring the window, keep
    // the list and the edits.
    if (m_started) return;
    m_started = true;
    sizeToPanels(sizeHint());
    resetColours();
    resetAllTables();
    setState(State::Search);
    load();
}

// ---- actions -------------------------------------------------------------------------

void MasterScreen::load()
{
    // An unposted search row would be left out of GetData, so it is posted first.
    if (cdsSearch.IsEditing()) cdsSearch.Post();
    resetColours();
    resetAllTables();
    clearErrors();
    QList<DataPacket> results;
    DataPacket errors;
    const int result = callService(m_fetch, cdsSearch.GetData(), results,
                                   errors);
    // The same packet fills the list and its baseline, so a fresh load has no differences. A
    // positive result with no packets goes to reportLoadResult like any other failure.
    if (result > 0 && !results.isEmpty()) {
        // A stored value the list cannot show (a product price written as text by hand)
        // is shown empty rather than hiding the whole list.
        LoadWorkRows(results.first(), cdsDTL, 1, UnreadableValue::LeaveEmpty);
        LoadWorkRows(results.first(), cdsDTL_ORG, 1, UnreadableValue::LeaveEmpty);
    } else {
        reportLoadResult(result, errors);
    }
    resetColours();
    const State after = stateAfterLoad(result);
    setState(after);
    // Focus moves to the key only when the screen is editable; it is not moved in a locked state.
    if (after != State::Locked) focusKeyField();
}

void MasterScreen::failCheck(const QString& code, const QString& message, QWidget* field)
{
    AddError(context().cdsError, code, message);
    // A failure with no field records only the error row.
    if (!field) return;
    setFieldColour(field, FieldColour::Error);
    // Keeps the first field recorded; setEditRow clears this before each check pass.
    if (!m_firstFailed) m_firstFailed = field;
}

void MasterScreen::checkDuplicatesBy(const QList<DuplicateRule>& rules)
{
    QStringList mine;
    // mine[i] holds the edit row's trimmed value for rules[i]; the two lists stay parallel.
    for (const DuplicateRule& rule : rules) mine << trimBlanks(editText(rule.field));
    const QString myKey = trimBlanks(editText(m_keyField));
    const int keyIndex = cdsDTL.Store().fieldIndex(m_keyField);
    for (uint32_t row : cdsDTL.VisibleRows()) {
        // The row with the same trimmed key is the row being edited, so it never conflicts with
        // itself.
        if (trimBlanks(ClientTableModel::cellText(cdsDTL, keyIndex, row)) == myKey) continue;
        bool recorded = false;
        // Every matching rule on one row is recorded. For example, with rules on name and phone, a
        // row matching both records two errors and the walk stops at that row.
        for (qsizetype i = 0; i < rules.size(); ++i) {
            const int field = cdsDTL.Store().fieldIndex(rules[i].field);
            if (trimBlanks(ClientTableModel::cellText(cdsDTL, field, row)) != mine[i]) continue;
            failCheck(rules[i].code, rules[i].message, rules[i].widget);
            recorded = true;
        }
        if (recorded) return;
    }
}

void MasterScreen::focusAfterSet(SetOutcome outcome, QWidget* failedField)
{
    if (outcome == SetOutcome::InputRefused && failedField)
        failedField->setFocus(Qt::OtherFocusReason);
    else
        focusKeyField();
}

bool MasterScreen::setEditRow()
{
    resetColours();
    // Edits are looked for only from m_setPendingFrom onward, so with a value of 1 a key written
    // by numbering alone is not an edit.
    if (!editRowHasEdits(m_setPendingFrom)) {
        context().messages.notice(noChangesMessage());
        focusAfterSet(SetOutcome::NoEdits, nullptr);
        return false;
    }
    clearErrors();
    m_firstFailed = nullptr;
    checkInput();
    if (!context().cdsError.IsEmpty()) {
        // The input check's first failing field is held before showErrors, which may change the
        // focus or state.
        QWidget* failed = m_firstFailed;
        if (failed) failed->setFocus(Qt::OtherFocusReason);
        showErrors();
        focusAfterSet(SetOutcome::InputRefused, failed);
        return false;
    }
    // The duplicate check runs only after the input check has passed, and starts from an empty
    // error table.
    clearErrors();
    m_firstFailed = nullptr;
    checkDuplicates();
    if (!context().cdsError.IsEmpty()) {
        showErrors();
        focusAfterSet(SetOutcome::DuplicateRefused, m_firstFailed);
        return false;
    }
    // Once the row is in the list, the edit area is emptied and a new baseline is taken, ready for
    // the next row.
    putEditRowIntoList();
    resetEditArea();
    setState(State::Editing);
    focusAfterSet(SetOutcome::Done, nullptr);
    return true;
}

void MasterScreen::putEditRowIntoList()
{
    const AppState& app = context().app;
    // Pending edits are posted first so the GyoNo and field values read below are final.
    if (cdsDTLE.IsEditing()) cdsDTLE.Post();
    const int gyono = cdsDTLE.FieldByName(kGyoNo).AsInteger();
    // A nonzero GyoNo that exists in the list updates that row in place; otherwise the row is
    // appended.
    if (gyono != 0 && cdsDTL.Locate(kGyoNo, gyono)) {
        CopyRow(cdsDTLE, cdsDTL, true);
        // A row missing from the loaded baseline (added since the load) always counts as changed.
        const bool changed = !cdsDTL_ORG.Locate(kGyoNo, gyono) || RowDiffers(cdsDTLE, cdsDTL_ORG);
        cdsDTL.Edit();
        if (!changed) {
            // An edit that was undone is no change.
            cdsDTL.FieldByName(kUpdateKb).Clear();
        } else if (!FlagSet(cdsDTL, kInsertKb)) {
            cdsDTL.FieldByName(kUpdateKb).SetAsString(QStringLiteral("1"));
            cdsDTL.FieldByName(kUpdatedBy).SetAsString(app.UserCD);
            cdsDTL.FieldByName(kUpdatedOn).SetAsString(app.PcName);
        }
        cdsDTL.Post();
        return;
    }
    cdsDTLE.Edit();
    // A new row gets the current user and PC name as both creator and updater before it is copied.
    for (const QString& by : {kCreatedBy, kUpdatedBy})
        cdsDTLE.FieldByName(by).SetAsString(app.UserCD);
    for (const QString& on : {kCreatedOn, kUpdatedOn})
        cdsDTLE.FieldByName(on).SetAsString(app.PcName);
    cdsDTLE.Post();
    const int count = cdsDTL.RecordCount();
    cdsDTL.Append();
    // Fields whose names start with an underscore are not copied from the edit row into the list.
    for (int i = 0; i < cdsDTL.FieldCount(); ++i) {
        const Field target = cdsDTL.Fields(i);
        if (target.FieldName().startsWith(u'_')) continue;
        target.SetAsString(cdsDTLE.FieldByName(target.FieldName()).AsString());
    }
    cdsDTL.FieldByName(kInsertKb).SetAsString(QStringLiteral("1"));
    // The new row's GyoNo is the row count before the append plus one: a list of 4 rows gives 5.
    cdsDTL.FieldByName(kGyoNo).SetAsInteger(count + 1);
    cdsDTL.Post();
}

void MasterScreen::clearEditRow()
{
    // Nothing is asked when there are no edits from m_clearPendingFrom onward. When the question
    // is declined, the edit row stays and the focus goes back to the key.
    if (!editRowHasEdits(m_clearPendingFrom) || confirmDiscardEdits()) {
        resetColours();
        resetEditArea();
        setState(State::Editing);
        focusAfterEmptied();
        return;
    }
    focusKeyField();
}

void MasterScreen::deleteListRow()
{
    if (!cdsDTL.IsEmpty()) {
        // A row added since the load is removed outright. A loaded row only toggles its delete
        // flag, so a second delete undoes the first.
        if (FlagSet(cdsDTL, kInsertKb)) {
            // Rows after an added row close the gap it leaves.
            const int at = cdsDTL.RecNo();
            // Controls stay detached while rows are renumbered, so the grid does not follow each
            // SetRecNo.
            cdsDTL.DisableControls();
            cdsDTL.Delete();
            // Each row from the deleted position to the end loses one from its GyoNo. For example,
            // deleting position 3 of 5 leaves 4 rows, and positions 3 and 4 drop by one.
            for (int r = at; r <= cdsDTL.RecordCount(); ++r) {
                cdsDTL.SetRecNo(r);
                cdsDTL.Edit();
                const Field gyono = cdsDTL.FieldByName(kGyoNo);
                gyono.SetAsInteger(gyono.AsInteger() - 1);
                cdsDTL.Post();
            }
            // The cursor goes to the row that took the deleted one's place, or to the new last
            // row.
            if (!cdsDTL.IsEmpty()) cdsDTL.SetRecNo(std::min(at, cdsDTL.RecordCount()));
            cdsDTL.EnableControls();
        } else {
            const bool marked = FlagSet(cdsDTL, kDeleteKb);
            cdsDTL.Edit();
            cdsDTL.FieldByName(kDeleteKb).SetAsString(marked ? QString() : QStringLiteral("1"));
            cdsDTL.Post();
        }
    }
    resetColours();
    resetEditArea();
    setState(State::Editing);
    focusAfterEmptied();
}

void MasterScreen::takeListRow()
{
    // Edits are counted from field 0, so even a typed key counts. An empty list, or a declined
    // discard, leaves the focus in the grid.
    if (cdsDTL.IsEmpty() || (editRowHasEdits(0) && !confirmDiscardEdits())) {
        setState(State::Editing);
        m_grid->setFocus(Qt::OtherFocusReason);
        return;
    }
    clearEditTables();
    // The list row is copied into both the edit row and its baseline, so taking a row is not an
    // edit.
    CopyRow(cdsDTL, cdsDTLE, false);
    CopyRow(cdsDTL, cdsDTLE_ORG, false);
    setState(State::Editing);
    focusKeyField();
}

void MasterScreen::cancelEdits()
{
    // Declining the discard question keeps everything as it is. Otherwise the screen goes back to
    // search and reloads.
    if (hasPendingEdits() && !confirmDiscardEdits()) return;
    resetColours();
    setState(State::Search);
    resetAllTables();
    load();
}

bool MasterScreen::reloadAfterCommit(int) const
{
    return true;
}

void MasterScreen::reportLoadResult(int result, const DataPacket& errors)
{
    // Results at or above service::kNoData, such as an empty fetch, are silent by default.
    if (result < service::kNoData) reportFailure(result, errors, {}, {});
}

void MasterScreen::commitList()
{
    resetColours();
    // A pending edit row is set into the list first. A refusal leaves errors in the table and
    // stops the commit.
    if (editRowHasEdits(pendingFromField())) setEditRow();
    else clearErrors();
    if (!context().cdsError.IsEmpty()) return;
    if (!ListDiffers(cdsDTL, cdsDTL_ORG)) {
        context().messages.notice(noChangesMessage());
        return;
    }
    int result = 0;
    {
        // The cursor and the disabled widgets last only for this block, so the reload below runs
        // with the screen enabled again.
        BusyCursor busy;
        const DisabledWhileBusy disabled(this);
        if (!context().messages.askYesNo(commitQuestion())) return;
        QList<DataPacket> results;
        DataPacket errors;
        result = callService(m_update, cdsDTL.GetData(), results, errors);
        // Any non-negative result counts as success and empties every table. A negative one is
        // reported with the error code and message given here.
        if (result >= 0) {
            context().messages.notice(updatedMessage());
            resetAllTables();
        } else {
            reportFailure(result, errors, QStringLiteral("E00003"),
                          QStringLiteral("更新処理に失敗しました。"));
        }
    }
    resetColours();
    // By default the list is reloaded whatever the result; an override can keep the screen as it
    // is through keepAfterCommit.
    if (!reloadAfterCommit(result)) {
        keepAfterCommit(result);
        return;
    }
    setState(State::Search);
    load();
}

void MasterScreen::leave()
{
    // F12 asks only when something is pending, and calls leaving() just before the screen closes.
    if (hasPendingEdits() && !confirmDiscardEdits()) return;
    leaving();
    closeScreen();
}

void MasterScreen::escape()
{
    // Esc closes without checking pending edits, subject only to its own confirmation.
    if (confirmForcedExit()) closeScreen();
}

}  // namespace krb
