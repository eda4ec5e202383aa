/*
 * Builds the staff master maintenance screen on MasterScreen. The constructor registers the code,
 * name and abbreviation entries, each of the last two with its own blank and duplicate refusals.
 * definition() supplies the layouts, columns, service requests and four-byte code numbering that
 * MasterScreen works with. Enter on the name is the only step handled here: the name fills an
 * empty abbreviation before focus moves on. reloadAfterCommit tells MasterScreen which update
 * results fetch the list again.
 */
#include "masters/staff_master_screen.h"

#include "data/data_service.h"
#include "data/schema.h"
#include "data/table_layouts.h"
#include "platform/text_trim.h"
#include "shell/db_edit.h"

namespace krb {

namespace {

const QString kCode = schema::tanto::TantoCD;
const QString kName = schema::tanto::TantoNM;
const QString kAbbr = schema::tanto::TantoRyakusyo;
// Bytes of a staff code: numbering works to this width, and the edit field gets one more.
constexpr int kCodeWidth = 4;

}  // namespace

TfrmGTN1200::TfrmGTN1200(const ScreenContext& context, QWidget* parent)
    : MasterScreen(context, definition(), parent)
{
    // Only the code is coloured as the key and typed in Latin characters; it has no blank or
    // duplicate refusal of its own.
    addEntries(
        {{.objectName = QStringLiteral("dedSyubetsuCD"),
          .field = kCode,
          .label = QStringLiteral("担当者コード"),
          .note = QStringLiteral("(自動採番)"),
          .colour = FieldColour::Key,
          .input = DbEdit::InputMode::Latin},
         {.objectName = QStringLiteral("dedSyubetsuNM"),
          .field = kName,
          .label = QStringLiteral("担当者名"),
          .blank = Refusal{QStringLiteral("E00002"),
                           QStringLiteral("担当者名は必ず入力してください。")},
          .duplicate = Refusal{QStringLiteral("E00001"),
                               QStringLiteral("担当者名が重複しています。")}},
         {.objectName = QStringLiteral("dedTantoRyaksyo"),
          .field = kAbbr,
          .label = QStringLiteral("担当者略称"),
          .blank = Refusal{QStringLiteral("E00003"),
                           QStringLiteral("担当者名略称は必ず入力してください。")},
          .duplicate = Refusal{QStringLiteral("E00002"),
                               QStringLiteral("担当者名略称が重複しています。")}}});
    // The edits exist only after addEntries has made them, so these lookups must follow it.
    m_dedSyubetsuCD = entryEdit(QStringLiteral("dedSyubetsuCD"));
    m_dedSyubetsuNM = entryEdit(QStringLiteral("dedSyubetsuNM"));
    m_dedTantoRyaksyo = entryEdit(QStringLiteral("dedTantoRyaksyo"));
}

MasterScreen::Definition TfrmGTN1200::definition()
{
    // The list keeps the stored sizes; only the edit copy has the name widened to 30 and the code
    // to 5.
    const FieldDefs list = layouts::tanto().fields;
    FieldDefs edit = list;
    for (FieldDef& f : edit) {
        if (f.name == kName) f.size = 30;
        // Room for the digit a code grows by past 9999, so that the input check refuses
        // it instead of the field cutting it to an existing code.
        if (f.name == kCode) f.size = kCodeWidth + 1;
    }
    // The search row takes a code of 4 and a name of 50.
    return {.programId = QStringLiteral("GTN1200"),
            .caption = QStringLiteral("担当者マスタメンテナンス"),
            .identification = QStringLiteral("PID：GTN1200担当者マスタメンテナンス"),
            .searchFields = {FieldDef::text(kCode, 4), FieldDef::text(kName, 50)},
            .listFields = list,
            .editFields = edit,
            .keyField = kCode,
            .columns = {{kCode, QStringLiteral("コード"), Qt::AlignCenter, Qt::AlignCenter},
                        {kName, QStringLiteral("担　　　当　　　者        名")},
                        {kAbbr, QStringLiteral("担当者名略称")}},
            .fetch = requests::GetTantoMaster,
            .update = requests::UpdateTanto,
            .numbering = {.codeBytes = kCodeWidth,
                          .incomplete = {QStringLiteral("E00001"),
                                         QStringLiteral("担当者コードを４文字で入力してください。")}},
            .commitQuestion = QStringLiteral("更新します、宜しいですか？")};
}

void TfrmGTN1200::entryEnter(int index)
{
    // Any field other than the name goes through MasterScreen's Enter order.
    if (entryFields().value(index) == m_dedSyubetsuNM) {
        // The name goes into an empty abbreviation as typed; the field cuts it to its
        // bytes.
        if (!m_dedSyubetsuNM->commit()) return;
        // An abbreviation of blanks only counts as empty and is replaced; any other text in it is
        // kept.
        if (trimBlanks(editText(kAbbr)).isEmpty()) {
            setEditText(kAbbr, m_dedSyubetsuNM->text());
            // Redraws the abbreviation from the row, so it shows the value just set.
            m_dedTantoRyaksyo->refresh();
        }
        // Focus moves to the abbreviation whether or not it was filled.
        m_dedTantoRyaksyo->setFocus(Qt::OtherFocusReason);
        return;
    }
    MasterScreen::entryEnter(index);
}

bool TfrmGTN1200::reloadAfterCommit(int result) const
{
    // A refusal other than these leaves the list and its edits for another try.
    return result >= 0 || result == service::kConnectionLost || result == service::kErrors;
}

}  // namespace krb
