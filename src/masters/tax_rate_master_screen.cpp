/*
 * Builds the consumption-tax rate master screen on MasterScreen: rows keyed by a two-character row
 * number, each with a use flag, a start and an end date and a rate. The constructor adds five
 * entries, ties the use-flag check box to the row's flag both ways and sizes the date columns.
 * MasterScreen calls the overrides to number a new row, check it, decide what follows a commit or
 * a failed fetch and where focus goes. The input check stops at the first failure, and its period
 * test compares the edit row with the rows listed in cdsDTL. Leaving runs the callback given to
 * the constructor.
 */
#include "masters/tax_rate_master_screen.h"

#include "data/data_service.h"
#include "data/rate_rule.h"
#include "data/schema.h"
#include "data/table_layouts.h"
#include "platform/text_trim.h"
#include "shell/client_table_model.h"
#include "app_core/common_routines.h"
#include "shell/date_field.h"
#include "shell/db_edit.h"
#include "app_core/error_table.h"
#include "shell/field_colour.h"
#include "shell/messages.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>

namespace krb {

namespace {

const QString kGyoNo = schema::zeiritsu::GyoBango;
const QString kUseFlag = schema::zeiritsu::ShiyoFlag;
const QString kRate = schema::zeiritsu::Zeiritsu;
const QString kStart = schema::zeiritsu::KaishiBi;
const QString kEnd = schema::zeiritsu::SyuryoBi;
// Two characters hold row numbers 01 to 99; numberKey refuses to go past this.
constexpr int kHighestRow = 99;

// The stored layout, with the rate as a number; the edit row also keeps it in 0..100.
FieldDefs workingFields(bool withRange)
{
    // Only the rate field is replaced; every other field keeps its stored definition.
    FieldDefs fields = layouts::zeiritsu().fields;
    for (FieldDef& f : fields) {
        if (f.name != kRate) continue;
        f = FieldDef::floating(kRate);
        if (withRange) f = f.withRange(0, 100);
    }
    return fields;
}

}  // namespace

TfrmGTN1400::TfrmGTN1400(const ScreenContext& context, std::function<void()> refillRatesInForce,
                         QWidget* parent)
    : MasterScreen(context, definition(), parent),
      m_refillRatesInForce(std::move(refillRatesInForce))
{
    // Made before addEntries so it can be handed in as the flag's control; the flag has no DbEdit.
    m_ckbUseFlg = new QCheckBox(QStringLiteral("有効"), this);
    const auto latin = DbEdit::InputMode::Latin;
    addEntries({{.objectName = QStringLiteral("dedGyoNo"),
                 .field = kGyoNo,
                 .label = QStringLiteral("更新番号"),
                 .note = QStringLiteral("(自動採番)"),
                 .colour = FieldColour::Key,
                 .input = latin},
                {.objectName = QStringLiteral("ckbUseFlg"),
                 .field = kUseFlag,
                 .label = QStringLiteral("使用フラグ"),
                 .control = m_ckbUseFlg},
                {.objectName = QStringLiteral("dedSTdate"),
                 .field = kStart,
                 .label = QStringLiteral("使用開始日"),
                 .note = QStringLiteral("～"),
                 .input = latin},
                {.objectName = QStringLiteral("dedEDdate"),
                 .field = kEnd,
                 .label = QStringLiteral("使用完了日"),
                 .input = latin},
                {.objectName = QStringLiteral("dedZeiRitsu"),
                 .field = kRate,
                 .label = QStringLiteral("消費税率(%)"),
                 .note = QStringLiteral("％"),
                 .input = latin}});
    m_dedGyoNo = entryEdit(QStringLiteral("dedGyoNo"));
    m_dedSTdate = entryEdit(QStringLiteral("dedSTdate"));
    m_dedEDdate = entryEdit(QStringLiteral("dedEDdate"));
    m_dedZeiRitsu = entryEdit(QStringLiteral("dedZeiRitsu"));
    // Blanks are refused too, and what is no date shows empty when its field is entered.
    for (DbEdit* edit : {m_dedSTdate, m_dedEDdate})
        new DateField(edit, context.messages, DateField::Option::Strict);
    // The rate field is half as wide as a date field.
    m_dedZeiRitsu->setMaximumWidth(m_dedSTdate->sizeHint().width() / 2);

    // The box writes "1" or "0", the only values showUseFlag reads as ticked or not.
    connect(m_ckbUseFlg, &QCheckBox::toggled, this, [this](bool checked) {
        setEditText(kUseFlag, checked ? QStringLiteral("1") : QStringLiteral("0"));
    });
    // A change of data, current row or state re-reads the flag, so the box follows the row shown.
    for (auto signal : {&ClientTable::dataChanged, &ClientTable::currentChanged,
                        &ClientTable::stateChanged})
        connect(&cdsDTLE, signal, this, &TfrmGTN1400::showUseFlag);
    // No loop arises from the toggled handler writing the flag: showUseFlag blocks the box's
    // signals while it sets it.
    connect(&cdsDTLE, &ClientTable::fieldChanged, this, &TfrmGTN1400::showUseFlag);

    // Dates are digits, wider than the half-width characters the columns are sized by.
    const int dateWidth = grid()->fontMetrics().horizontalAdvance(QStringLiteral("0000/00/00"));
    // Columns 1 and 2 are the start and end dates in the column list of definition(), plus 16
    // pixels of margin.
    for (int column : {1, 2}) grid()->setColumnWidth(column, dateWidth + 16);

    buttonCancel()->setText(QStringLiteral("F10 ： キャンセル"));
    buttonKousin()->setText(QStringLiteral("F11 ：  更　新"));
    buttonModoru()->setText(QStringLiteral("F12 ： 戻　る"));
}

MasterScreen::Definition TfrmGTN1400::definition()
{
    const Qt::Alignment centre = Qt::AlignCenter;
    // The search row takes a row number of 2; the date columns are titled by their field names.
    return {.programId = QStringLiteral("GTN1400"),
            .caption = QStringLiteral("消費税率マスタメンテナンス"),
            .identification = QStringLiteral("PID：GTN1400 消費税率マスタメンテナンス"),
            .searchFields = {FieldDef::text(kGyoNo, 2)},
            .listFields = workingFields(false),
            .editFields = workingFields(true),
            .keyField = kGyoNo,
            .columns = {{kGyoNo, QStringLiteral("更新順"), centre, centre},
                        {kStart, kStart, centre, centre},
                        {kEnd, kEnd, centre, centre},
                        {kRate, kRate},
                        {kUseFlag, QStringLiteral("F"), centre, centre}},
            .fetch = requests::GetZeiritsuMaster,
            .update = requests::UpdateZeiritsu,
            .commitQuestion = QStringLiteral("更新します、宜しいですか？")};
}

QString TfrmGTN1400::unreadableDateMessage()
{
    return DateField::unreadableMessage();
}

void TfrmGTN1400::showUseFlag()
{
    // A row counts when the table holds one or one is being edited; with none the box shows
    // unticked whatever the edit text says.
    const bool hasRow = !cdsDTLE.IsEmpty() || cdsDTLE.IsEditing();
    const bool inUse = hasRow && editText(kUseFlag) == QLatin1String("1");
    const QSignalBlocker quiet(m_ckbUseFlg);
    m_ckbUseFlg->setChecked(inUse);
}

void TfrmGTN1400::initEditRow()
{
    // A new row starts unticked and not marked for deletion.
    setEditText(kUseFlag, QStringLiteral("0"));
    setEditText(schema::audit::SakujoFlag, QStringLiteral("0"));
}

void TfrmGTN1400::numberKey()
{
    // A row number already two characters long is kept as it is.
    if (trimBlanks(editText(kGyoNo)).size() == 2) return;
    // Prefixing "00" makes an empty last key read as 0, giving 1; a last key "07" reads "0007",
    // that is 7, giving 8.
    const int next = (QStringLiteral("00") + lastListKey()).toInt() + 1;
    // A last key "99" gives 100: the number is cleared and the error shown on the row-number
    // field.
    if (next > kHighestRow) {
        setEditText(kGyoNo, QString());
        clearErrors();
        failCheck(QStringLiteral("E00006"),
                  QStringLiteral("行番号が９９以上です、最大行番号または、行番号が９９を超えています。"),
                  m_dedGyoNo);
        showErrors();
        return;
    }
    // 8 becomes "0008", then its right two characters "08".
    setEditText(kGyoNo, QString::number(next).rightJustified(4, u'0').right(2));
}

void TfrmGTN1400::checkInput()
{
    // Only the first failing condition is reported.
    const auto fail = [this](const char* code, const QString& message, DbEdit* field,
                             DbEdit* also = nullptr) {
        failCheck(QLatin1String(code), message, field);
        if (also) setFieldColour(also, FieldColour::Error);
    };
    if (trimBlanks(editText(kGyoNo)).size() != 2)
        return fail("E00001", QStringLiteral("行番号を２文字で入力してください。"), m_dedGyoNo);
    const QString start = trimBlanks(editText(kStart));
    // Ten characters, the width of 0000/00/00; shorter or longer text is refused before it is
    // parsed.
    if (start.size() != 10)
        return fail("E00003", QStringLiteral("開始日を 西暦年月日で入力してください。"),
                    m_dedSTdate);
    if (!ParseDate(start))
        return fail("E00013", QStringLiteral("開始日が日付の形式でありません。"), m_dedSTdate);
    const QString end = trimBlanks(editText(kEnd));
    if (end.size() != 10)
        return fail("E00004", QStringLiteral("終了日を 西暦年月日で入力してください。"),
                    m_dedEDdate);
    if (!ParseDate(end))
        return fail("E00014", QStringLiteral("終了日が日付の形式でありません。"), m_dedEDdate);
    // Dates are compared as text; equal start and end pass.
    if (start > end)
        return fail("E00005", QStringLiteral("開始日 と　終了日の大小比較エラー。"), m_dedSTdate,
                    m_dedEDdate);
    // Tested only once both dates are valid and in order.
    if (overlapsAnotherRow(start, end))
        return fail("E00015", QStringLiteral("使用期間が重なっています。"), m_dedSTdate,
                    m_dedEDdate);
    // The rate is read from the edit row; a null rate is read as 0 only to keep AsFloat off it,
    // and fails the check anyway.
    const Field rate = cdsDTLE.FieldByName(kRate);
    const double value = rate.IsNull() ? 0 : rate.AsFloat();
    if (rate.IsNull() || trimBlanks(rate.AsString()).isEmpty() || !IsStorableRatePercent(value))
        return fail("E00006", QStringLiteral("消費税率を( 99% )形式で入力してください。"),
                    m_dedZeiRitsu);
}

bool TfrmGTN1400::overlapsAnotherRow(const QString& s, const QString& e)
{
    // Rows marked for deletion and rows not in use take part too.
    const QString mine = trimBlanks(editText(kGyoNo));
    const auto& store = cdsDTL.Store();
    const int gyoNo = store.fieldIndex(kGyoNo);
    const int startIndex = store.fieldIndex(kStart);
    const int endIndex = store.fieldIndex(kEnd);
    // Compares against the listed rows in cdsDTL, not the edit table.
    for (uint32_t row : cdsDTL.VisibleRows()) {
        // The listed row with the edit row's own number is skipped, so a row never overlaps
        // itself.
        if (trimBlanks(ClientTableModel::cellText(cdsDTL, gyoNo, row)) == mine) continue;
        const QString otherStart = trimBlanks(ClientTableModel::cellText(cdsDTL, startIndex, row));
        const QString otherEnd = trimBlanks(ClientTableModel::cellText(cdsDTL, endIndex, row));
        // Another row overlaps when it starts on s, starts inside s..e, or starts before s and
        // ends on or after s; one starting after e never does.
        if (otherStart == s || (otherStart > s && otherStart <= e)
            || (otherStart < s && otherEnd >= s))
            return true;
    }
    return false;
}

bool TfrmGTN1400::reloadAfterCommit(int result) const
{
    // Only a result of zero or more fetches the list again.
    return result >= 0;
}

void TfrmGTN1400::keepAfterCommit(int result)
{
    // Without a connection, or after errors the service returned, only leaving is left.
    if (result != service::kConnectionLost && result != service::kErrors) return;
    // The screen is locked and focus goes to the F12 button, the way out.
    setState(State::Locked);
    buttonModoru()->setFocus(Qt::OtherFocusReason);
}

// The error packet is not used; a failed fetch is reported by its result code alone.
void TfrmGTN1400::reportLoadResult(int result, const DataPacket&)
{
    if (result >= 0) return;
    if (result == service::kConnectionLost)
        context().messages.error(connectionLostMessage());
    else if (result == service::kNoData)
        context().messages.error(QStringLiteral("データが存在しません。"));
    else
        context().messages.error(QStringLiteral("オラクルデータベースエラー発生"));
}

void TfrmGTN1400::leaving()
{
    // An empty callback is allowed and skipped.
    if (m_refillRatesInForce) m_refillRatesInForce();
}

void TfrmGTN1400::focusAfterEmptied()
{
    // After emptying, focus goes to the list rather than to an entry field.
    grid()->setFocus(Qt::OtherFocusReason);
}

}  // namespace krb
