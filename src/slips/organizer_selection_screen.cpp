/*
 * Screen where the user picks the organizer and the staff member for slip entry. On first showing,
 * open() empties the three client tables and loads the organizer and staff lists from the service,
 * each normally ending in a blank row. It then sets cdsSearch and both lists from the current
 * AppState choice. Picking in a combo copies that list row into the single cdsSearch record, which
 * the free-text organizer edit also writes. Decide and Back both run checkChoice, which stores a
 * valid choice in AppState; Back with an invalid choice may instead clear AppState's choice and
 * close.
 */
#include "slips/organizer_selection_screen.h"

#include "data/data_service.h"
#include "data/schema.h"
#include "data/table_layouts.h"
#include "data/work_rows.h"
#include "platform/text_trim.h"
#include "app_core/app_state.h"
#include "shell/db_edit.h"
#include "shell/db_lookup_combo.h"
#include "app_core/error_table.h"
#include "shell/field_colour.h"
#include "shell/function_key_bar.h"
#include "shell/messages.h"
#include "shell/program_id_label.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace krb {

namespace {

// Column names shared by the three tables; kShusai is also used as the caption of the direct-entry
// edit.
const QString kShusai = schema::keisan::ShusaiNM;
const QString kMinDate = schema::organizerList::SaisyoDempyoBi;
const QString kMaxDate = schema::organizerList::SaidaiDempyoBi;
const QString kCode = schema::keisan::TantoCD;
const QString kName = schema::keisan::TantoNM;
const QString kAbbr = schema::keisan::TantoRyakusyo;
// Exact trimmed length checkChoice requires of a staff code.
constexpr int kCodeWidth = 4;

QLabel* guide(const QString& text, QWidget* parent)
{
    return new QLabel(text, parent);
}

}  // namespace

// cdsSearch holds the one record being chosen; the other two tables hold the lists the combos
// show. Each table's fields are declared before CreateDataSet.
TfrmGTN1010::TfrmGTN1010(const ScreenContext& context, QWidget* parent)
    : Screen(context, QStringLiteral("GTN1010"), QStringLiteral("主催名入力"), parent)
{
    cdsSearch.SetName(QStringLiteral("cdsSearch"));
    cdsSearch.SetDeclaredFields({FieldDef::text(kShusai, 30), FieldDef::text(kCode, 4),
                                 FieldDef::text(kName, 50), FieldDef::text(kAbbr, 10)});
    cdsSearch.CreateDataSet();
    cdsShusaiIchiran.SetName(QStringLiteral("cdsShusaiIchiran"));
    cdsShusaiIchiran.SetDeclaredFields(layouts::organizerList().fields);
    cdsShusaiIchiran.CreateDataSet();
    cdsTantosyaMaster.SetName(QStringLiteral("cdsTantosyaMaster"));
    cdsTantosyaMaster.SetDeclaredFields({FieldDef::text(kCode, 4), FieldDef::text(kName, 50),
                                         FieldDef::text(kAbbr, 10)});
    cdsTantosyaMaster.CreateDataSet();

    buildControls();

    for (int key : {Qt::Key_F1, Qt::Key_F2, Qt::Key_F10, Qt::Key_F11}) swallowKey(key);
    sizeToPanels(sizeHint());
}

QString TfrmGTN1010::continueQuestion()
{
    return QStringLiteral("決定されていません、編集を継続しますか？");
}

void TfrmGTN1010::buildControls()
{
    auto* root = new QVBoxLayout(this);
    root->addWidget(makeProgramIdLabel(QStringLiteral("PID：GTN1010 主催名条件入力"), this));

    m_pnlInput = new QWidget(this);
    m_pnlInput->setObjectName(QStringLiteral("pnlInput"));
    auto* grid = new QGridLayout(m_pnlInput);
    MessageLayer& messages = context().messages;

    m_dcbShusaiIchiran = new DbLookupCombo(m_pnlInput);
    m_dcbShusaiIchiran->setObjectName(QStringLiteral("dcbShusaiIchiran"));
    m_dcbShusaiIchiran->setListSource(&cdsShusaiIchiran, kShusai);
    m_dcbShusaiIchiran->setMinimumWidth(360);
    connect(m_dcbShusaiIchiran, &DbLookupCombo::chosen, this, &TfrmGTN1010::organizerChosen);

    m_dedShusai = new DbEdit(messages, m_pnlInput);
    m_dedShusai->setObjectName(QStringLiteral("dedShusai"));
    // dedShusai and both date edits are bound to the same list table as the combo above.
    m_dedShusai->setDataField(&cdsShusaiIchiran, kShusai);
    // Read-only and unfocusable: it only echoes the list row. The organizer actually used is
    // cdsSearch's, written through dedShusaiMei.
    m_dedShusai->setReadOnly(true);
    m_dedShusai->setFocusPolicy(Qt::NoFocus);

    m_dedShusaiMei = new DbEdit(messages, m_pnlInput);
    m_dedShusaiMei->setObjectName(QStringLiteral("dedShusaiMei"));
    m_dedShusaiMei->setDataField(&cdsSearch, kShusai);
    // The only free-text input. Because it is bound to cdsSearch, typing here overrides a list
    // choice.
    m_dedShusaiMei->setInputMode(DbEdit::InputMode::Japanese);

    m_dedHizukeMin = new DbEdit(messages, m_pnlInput);
    m_dedHizukeMin->setObjectName(QStringLiteral("dedHizukeMin"));
    m_dedHizukeMin->setDataField(&cdsShusaiIchiran, kMinDate);
    m_dedHizukeMin->setEnabled(false);
    m_dedHizukeMaxn = new DbEdit(messages, m_pnlInput);
    m_dedHizukeMaxn->setObjectName(QStringLiteral("dedHizukeMaxn"));
    m_dedHizukeMaxn->setDataField(&cdsShusaiIchiran, kMaxDate);
    m_dedHizukeMaxn->setEnabled(false);

    m_dcbTantosyaMaster = new DbLookupCombo(m_pnlInput);
    m_dcbTantosyaMaster->setObjectName(QStringLiteral("dcbTantosyaMaster"));
    m_dcbTantosyaMaster->setListSource(&cdsTantosyaMaster, kName);
    connect(m_dcbTantosyaMaster, &DbLookupCombo::chosen, this, &TfrmGTN1010::staffChosen);

    m_dedTantosya = new DbEdit(messages, m_pnlInput);
    m_dedTantosya->setObjectName(QStringLiteral("dedTantosya"));
    m_dedTantosya->setDataField(&cdsTantosyaMaster, kName);
    m_dedTantosya->setReadOnly(true);
    m_dedTantosya->setFocusPolicy(Qt::NoFocus);

    // Column 0 holds captions and inputs span columns 1 to 4. The period row splits those into
    // from-date, tilde, to-date and trailing text.
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("主催名一覧"), m_pnlInput), row, 0);
    grid->addWidget(m_dcbShusaiIchiran, row++, 1, 1, 4);
    grid->addWidget(m_dedShusai, row++, 1, 1, 4);
    grid->addWidget(new QLabel(kShusai, m_pnlInput), row, 0);
    grid->addWidget(m_dedShusaiMei, row++, 1, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("伝票期間"), m_pnlInput), row, 0);
    grid->addWidget(m_dedHizukeMin, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("～"), m_pnlInput), row, 2);
    grid->addWidget(m_dedHizukeMaxn, row, 3);
    grid->addWidget(new QLabel(QStringLiteral("があります。"), m_pnlInput), row++, 4);
    grid->addWidget(guide(QStringLiteral("主催名を主催名一覧から選択してください。"), m_pnlInput),
                    row++, 1, 1, 4);
    grid->addWidget(guide(QStringLiteral("主催名一覧に無い場合は、上記の主催名に"), m_pnlInput),
                    row++, 1, 1, 4);
    grid->addWidget(guide(QStringLiteral("直接入力してください。"), m_pnlInput), row++, 1, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("担当者一覧"), m_pnlInput), row, 0);
    grid->addWidget(m_dcbTantosyaMaster, row++, 1, 1, 4);
    grid->addWidget(m_dedTantosya, row++, 1, 1, 4);
    grid->addWidget(guide(QStringLiteral("担当者を担当者一覧から選択してください。"), m_pnlInput),
                    row++, 1, 1, 4);
    grid->addWidget(
        guide(QStringLiteral("担当者一覧に無い場合は担当者マスタメンテナンスで"), m_pnlInput),
        row++, 1, 1, 4);
    grid->addWidget(
        guide(QStringLiteral("登録してから再度この画面を開いて設定して下さい。"), m_pnlInput),
        row++, 1, 1, 4);
    root->addWidget(m_pnlInput);

    // Both actions also run from the function-key bar, with Decide on F9.
    m_actKettei = addScreenAction(QStringLiteral("actKettei"), QStringLiteral("決定"),
                                  [this] { kettei(); });
    m_actModoru = addScreenAction(QStringLiteral("actModoru"), QStringLiteral("戻る"),
                                  [this] { modoru(); });
    FunctionKeyBar keys(*this, 140);
    m_btnKettei = keys.addKey(Qt::Key_F9, m_actKettei, QStringLiteral("btnKettei"),
                              QStringLiteral("F09 ： 決　定"));
    m_btnModoru = keys.addBackKey(m_actModoru);
    root->addLayout(keys.layout());
}

void TfrmGTN1010::showEvent(QShowEvent* event)
{
    Screen::showEvent(event);
    // Restoring a minimized window shows it again; only the first showing loads.
    if (m_opened) return;
    m_opened = true;
    open();
}

void TfrmGTN1010::open()
{
    // Resets the input colours and empties all three tables before loading.
    setInputsWhite();
    cdsSearch.EmptyDataSet();
    cdsShusaiIchiran.EmptyDataSet();
    cdsTantosyaMaster.EmptyDataSet();
    m_pnlInput->setEnabled(true);
    m_actKettei->setEnabled(true);
    m_actModoru->setEnabled(true);

    // reportNoData is false for organizers, so an empty organizer list shows no message; an empty
    // staff list does.
    loadList(cdsShusaiIchiran, requests::GetShusaiIchiran, false);
    loadList(cdsTantosyaMaster, requests::GetTantoMaster, true);
    // Runs after both loads, since it locates the current choice in the loaded lists.
    standOnCurrentChoice();
    m_dcbShusaiIchiran->setFocus(Qt::OtherFocusReason);
}

void TfrmGTN1010::loadList(ClientTable& list, const Request& request, bool reportNoData)
{
    QList<DataPacket> results;
    DataPacket errors;
    // The result is a positive count on success, service::kNoData when nothing matched, or an
    // error code.
    const int result = callService(request, list.GetData(), results, errors);

    bool appendBlank = false;
    if (result > 0) {
        // Only the first result packet is loaded.
        if (!results.isEmpty()) LoadWorkRows(results.first(), list, 1);
        appendBlank = true;
    } else if (result == service::kNoData) {
        if (reportNoData) context().messages.error(QStringLiteral("データが存在しません。"));
        appendBlank = true;
    } else if (result == service::kConnectionLost || result == service::kErrors) {
        reportFailure(result, errors, {}, {});
    }
    // After a reported failure or any unlisted code, no blank row is added, so the list may stay
    // empty.
    if (appendBlank) {
        // This trailing blank row is where Last() lands in standOnCurrentChoice when the current
        // choice is not in the list.
        list.Append();
        list.Post();
    }
}

void TfrmGTN1010::standOnCurrentChoice()
{
    const AppState& app = context().app;
    cdsSearch.Append();
    // If found, the list's spelling is copied. If not, the list rests on its last row, blank after
    // a load, and the AppState name is kept as typed text; for example, an organizer typed earlier
    // that the list does not hold.
    if (cdsShusaiIchiran.Locate(kShusai, app.CurShusaiNM)) {
        cdsSearch.FieldByName(kShusai).SetAsString(
            cdsShusaiIchiran.FieldByName(kShusai).AsString());
    } else {
        cdsShusaiIchiran.Last();
        cdsSearch.FieldByName(kShusai).SetAsString(app.CurShusaiNM);
    }
    // A staff match by code fills all three staff fields. Otherwise those fields stay empty and
    // checkChoice rejects them.
    if (cdsTantosyaMaster.Locate(kCode, app.CurTantoCD)) {
        for (const QString& name : {kCode, kName, kAbbr}) {
            const QString value = cdsTantosyaMaster.FieldByName(name).AsString();
            cdsSearch.FieldByName(name).SetAsString(value);
        }
    } else {
        cdsTantosyaMaster.Last();
    }
    cdsSearch.Post();
}

// Copies the list's current organizer into cdsSearch, replacing anything typed in dedShusaiMei.
void TfrmGTN1010::organizerChosen()
{
    if (!cdsSearch.IsEditing()) cdsSearch.Edit();
    cdsSearch.FieldByName(kShusai).SetAsString(cdsShusaiIchiran.FieldByName(kShusai).AsString());
    cdsSearch.Post();
}

// Copies code, name and abbreviation together, so the three always come from the same staff row.
void TfrmGTN1010::staffChosen()
{
    if (!cdsSearch.IsEditing()) cdsSearch.Edit();
    for (const QString& name : {kCode, kName, kAbbr})
        cdsSearch.FieldByName(name).SetAsString(cdsTantosyaMaster.FieldByName(name).AsString());
    cdsSearch.Post();
}

// Only these three inputs are reset; fail() turns them to the error colour.
void TfrmGTN1010::setInputsWhite()
{
    for (QWidget* w : {static_cast<QWidget*>(m_dcbShusaiIchiran),
                       static_cast<QWidget*>(m_dedShusaiMei),
                       static_cast<QWidget*>(m_dcbTantosyaMaster)})
        setFieldColour(w, FieldColour::Input);
}

// Queues an error in the shared error table and marks the control; kettei displays the queue
// through showErrors.
void TfrmGTN1010::fail(const QString& code, const QString& message, QWidget* control)
{
    AddError(context().cdsError, code, message);
    setFieldColour(control, FieldColour::Error);
}

// Returns the first failing group. An organizer failure outranks staff failures, though both sets
// of messages are queued.
int TfrmGTN1010::checkChoice()
{
    clearErrors();
    // If dedShusaiMei rejects its text, checking stops here without queuing any error of its own.
    if (!m_dedShusaiMei->commit()) return OrganizerFailed;
    // Posting makes the reads below see the committed text.
    if (cdsSearch.IsEditing()) cdsSearch.Post();

    const QString organizer = cdsSearch.FieldByName(kShusai).AsString();
    const QString code = cdsSearch.FieldByName(kCode).AsString();
    const QString name = cdsSearch.FieldByName(kName).AsString();
    const QString abbr = cdsSearch.FieldByName(kAbbr).AsString();
    const QString staffError = QStringLiteral("E00002");

    int result = Passed;
    if (organizer.isEmpty()) {
        fail(QStringLiteral("E00001"), QStringLiteral("主催名を入れてください。"),
             m_dedShusaiMei);
        result = OrganizerFailed;
    }
    bool staffFailed = false;
    // Each failed staff rule queues its own E00002 message, so an empty code queues both the empty
    // message and the size message.
    const auto staff = [&](bool failed, const QString& message) {
        if (!failed) return;
        fail(staffError, message, m_dcbTantosyaMaster);
        staffFailed = true;
    };
    staff(code.isEmpty(), QStringLiteral("担当者コードを選択して下さい。"));
    // A code whose trimmed length is not exactly 4 fails, for example a 3-character code.
    staff(trimBlanks(code).size() != kCodeWidth, QStringLiteral("担当者コードのサイズが違います。"));
    staff(name.isEmpty(), QStringLiteral("担当者名を選択して下さい。"));
    // Text that trims to nothing passes the emptiness rule above but fails this one.
    staff(trimBlanks(name).isEmpty(), QStringLiteral("担当者名のサイズが違います。"));
    staff(abbr.isEmpty(), QStringLiteral("担当者名略称を選択して下さい。"));
    staff(trimBlanks(abbr).isEmpty(), QStringLiteral("担当者名略称のサイズが違います。"));
    // StaffFailed is returned only when the organizer passed, so controlFor focuses the organizer
    // edit first.
    if (staffFailed && result == Passed) result = StaffFailed;
    if (result != Passed) return result;

    AppState& app = context().app;
    // Only the organizer is stored trimmed; the staff values are stored as read.
    app.CurShusaiNM = trimBlanks(organizer);
    app.CurTantoCD = code;
    app.CurTantoNM = name;
    app.CurTantoRyakusyo = abbr;
    return Passed;
}

QWidget* TfrmGTN1010::controlFor(int result) const
{
    return result == OrganizerFailed ? static_cast<QWidget*>(m_dedShusaiMei)
                                     : static_cast<QWidget*>(m_dcbTantosyaMaster);
}

// Focus moves to the failing control, and moves there again after showErrors when it returns "1".
void TfrmGTN1010::kettei()
{
    setInputsWhite();
    const int result = checkChoice();
    if (result == Passed) {
        closeScreen();
        return;
    }
    QWidget* control = controlFor(result);
    control->setFocus(Qt::OtherFocusReason);
    if (showErrors() == QLatin1String("1")) control->setFocus(Qt::OtherFocusReason);
}

// With a valid choice, Back acts like Decide. Otherwise the user is asked whether to keep editing:
// yes leaves the screen open, while no clears all four AppState values and closes.
void TfrmGTN1010::modoru()
{
    setInputsWhite();
    if (checkChoice() == Passed) {
        closeScreen();
        return;
    }
    if (context().messages.askYesNo(continueQuestion())) return;
    AppState& app = context().app;
    app.CurShusaiNM.clear();
    app.CurTantoCD.clear();
    app.CurTantoNM.clear();
    app.CurTantoRyakusyo.clear();
    closeScreen();
}

// Enter moves focus from the organizer combo to the organizer edit, then to the staff combo, then
// to the Decide button. Other keys and receivers fall through to default handling.
bool TfrmGTN1010::previewKey(QWidget* receiver, QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return false;
    QWidget* next = nullptr;
    if (receiver == m_dcbShusaiIchiran) next = m_dedShusaiMei;
    else if (receiver == m_dedShusaiMei) next = m_dcbTantosyaMaster;
    else if (receiver == m_dcbTantosyaMaster) next = m_btnKettei;
    if (!next) return false;
    // Enter in dedShusaiMei is consumed but focus stays when its text will not commit.
    if (receiver == m_dedShusaiMei && !m_dedShusaiMei->commit()) return true;
    next->setFocus(Qt::TabFocusReason);
    return true;
}

}  // namespace krb
