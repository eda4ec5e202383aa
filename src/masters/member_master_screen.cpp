/*
 * Specialises the master maintenance screen for members. definition() turns a Variant into the
 * shared screen definition: the key is sized one byte over a code and the name by the variant. The
 * constructor adds the three entry fields with their refusals for blank and duplicate input. Name
 * and abbreviation pass through normalisedName() on Enter and on accepted focus loss, and Enter on
 * the name fills an empty abbreviation from it. The protected constructor lets a derived screen
 * reuse all of this with its own captions and name length.
 */
#include "masters/member_master_screen.h"

#include "app_core/common_routines.h"
#include "data/schema.h"
#include "data/table_layouts.h"
#include "platform/text_trim.h"
#include "shell/db_edit.h"
#include "shell/focus_reason.h"

#include <QEvent>
#include <QFocusEvent>

namespace krb {

namespace kaiin = schema::kaiin;

namespace {

constexpr int kCodeLength = 8;

}  // namespace

QString TfrmGTN1100::caption()
{
    return QStringLiteral("会員名マスタメンテナンス");
}

TfrmGTN1100::TfrmGTN1100(const ScreenContext& context, QWidget* parent)
    : TfrmGTN1100(context,
                  {QStringLiteral("GTN1100"), caption(),
                   QStringLiteral("PID：GTN1100会員名マスタメンテナンス"), 30},
                  parent)
{
}

TfrmGTN1100::TfrmGTN1100(const ScreenContext& context, const Variant& variant, QWidget* parent)
    : MasterScreen(context, definition(variant), parent)
{
    // Only the name and the abbreviation carry blank and duplicate refusals; the code entry has
    // neither.
    addEntries(
        {{.objectName = QStringLiteral("dedSyubetsuCD"),
          .field = kaiin::KaiinCD,
          .label = QStringLiteral("会員コード"),
          .note = QStringLiteral("(自動採番)"),
          .colour = FieldColour::Key,
          .input = DbEdit::InputMode::Latin},
         {.objectName = QStringLiteral("dedSyubetsuNM"),
          .field = kaiin::KaiinNM,
          .label = QStringLiteral("会 員 名"),
          .blank = Refusal{QStringLiteral("E00002"),
                           QStringLiteral("会員名が不正です、会員名は必ず入力してください。")},
          .duplicate =
              Refusal{QStringLiteral("E00001"), QStringLiteral("会員名が重複しています。")}},
         {.objectName = QStringLiteral("dedKaiinRyakusyo"),
          .field = kaiin::KaiinRyakusyo,
          .label = QStringLiteral("会員名略称"),
          .blank =
              Refusal{QStringLiteral("E00002"),
                      QStringLiteral("会員名略称が不正です、会員名略称は必ず入力してください。")},
          .duplicate =
              Refusal{QStringLiteral("E00002"), QStringLiteral("会員名略称が重複しています。")}}});
    m_code = entryEdit(QStringLiteral("dedSyubetsuCD"));
    m_name = entryEdit(QStringLiteral("dedSyubetsuNM"));
    m_abbr = entryEdit(QStringLiteral("dedKaiinRyakusyo"));
}

MasterScreen::Definition TfrmGTN1100::definition(const Variant& variant)
{
    const FieldDefs list = layouts::kaiin().fields;
    // Only the edit table gets the resized fields; the list and its grid keep the layout's sizes.
    FieldDefs edit = list;
    for (FieldDef& f : edit) {
        if (f.name == kaiin::KaiinNM) f.size = variant.nameBytes;
        // One byte more than a code holds, so a number past 99999999 reaches the input
        // check whole instead of being cut to a plausible 8-digit code.
        if (f.name == kaiin::KaiinCD) f.size = kCodeLength + 1;
    }
    return {
        .programId = variant.programId,
        .caption = variant.caption,
        .identification = variant.identification,
        .searchFields = {FieldDef::text(kaiin::KaiinCD, kCodeLength),
                         FieldDef::text(kaiin::KaiinNM, 50)},
        .listFields = list,
        .editFields = edit,
        .keyField = kaiin::KaiinCD,
        .columns = {{kaiin::KaiinCD, kaiin::KaiinCD, Qt::AlignCenter, Qt::AlignCenter},
                    {kaiin::KaiinNM, QStringLiteral("会          員          名")},
                    {kaiin::KaiinRyakusyo, kaiin::KaiinRyakusyo}},
        .fetch = requests::GetKaiinMaster,
        .update = requests::UpdateKaiin,
        .numbering = {.codeBytes = kCodeLength,
                      .from = NumberFrom::HighestCode,
                      .incomplete = {QStringLiteral("E00001"),
                                     QStringLiteral("会員コードを８文字で入力してください。")}}};
}

QString TfrmGTN1100::normalisedName(const QString& text)
{
    return RemoveZenkakuSpace(trimBlanks(text));
}

void TfrmGTN1100::normalise(DbEdit* edit)
{
    // A refused commit leaves the field as typed and writes nothing back.
    if (!edit->commit()) return;
    const QString value = editText(edit->fieldName());
    const QString clean = normalisedName(value);
    // The text is written back only when normalising changed it, so clean text leaves the edit row
    // untouched.
    if (clean != value) setEditText(edit->fieldName(), clean);
}

void TfrmGTN1100::entryEnter(int index)
{
    // Enter on the name bypasses the base handling: it normalises the name, may fill the
    // abbreviation, then moves to the abbreviation itself.
    if (index == 1) {
        normalise(m_name);
        // The abbreviation is filled only when its field shows nothing but blanks, so a typed
        // abbreviation is never replaced.
        if (trimBlanks(m_abbr->text()).isEmpty()) {
            // The abbreviation's field size cuts the name to 10 bytes on the way in.
            const QString name = editText(kaiin::KaiinNM);
            if (name != editText(kaiin::KaiinRyakusyo)) setEditText(kaiin::KaiinRyakusyo, name);
        }
        m_abbr->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (index == 2) normalise(m_abbr);
    MasterScreen::entryEnter(index);
}

bool TfrmGTN1100::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the name or the abbreviation normalises it, before the field's own
    // write-back, so the edit row never holds the raw text.
    if (event->type() == QEvent::FocusOut && (watched == m_name || watched == m_abbr)) {
        // Normalising happens only when movesWithinWindow accepts the event; other focus losses
        // leave the text as typed.
        if (movesWithinWindow(event)) normalise(static_cast<DbEdit*>(watched));
    }
    return MasterScreen::eventFilter(watched, event);
}

}  // namespace krb
