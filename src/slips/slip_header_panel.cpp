/*
 * Builds the slip header line: the seller short name with its read-only full name, the slip date,
 * and a slip-number drop-down with a read-only edit laid over its text. All of these are bound to
 * the single row of cdsSearch and to the list in cdsDempyoNo. Key presses arrive through
 * handleKey, while the event filter resolves the seller when its field loses focus within the
 * window and keeps the number edit placed over the combo. Accepting a date fetches the number list
 * again from the data service, and editing the seller or the date empties it. takeForSearch
 * commits the edits into the header row, checks them and reports missing values; failures and
 * error-colour resets go back through the Hooks callbacks.
 */
#include "slips/slip_header_panel.h"

#include "app_core/app_state.h"
#include "app_core/error_table.h"
#include "data/client_table.h"
#include "data/data_service.h"
#include "data/work_rows.h"
#include "platform/text_trim.h"
#include "shell/busy_cursor.h"
#include "shell/date_field.h"
#include "shell/db_edit.h"
#include "shell/db_lookup_combo.h"
#include "shell/enter_key.h"
#include "shell/field_colour.h"
#include "shell/focus_reason.h"
#include "shell/messages.h"
#include "slips/slip_columns.h"
#include "slips/slip_member_resolver.h"
#include "slips/slip_work_tables.h"

#include <QAbstractButton>
#include <QDate>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScopedValueRollback>
#include <QStyleOptionComboBox>

namespace krb {

using namespace slipcol;

namespace {

// A raised, centred panel label for a field caption; 12 pixels are added to its natural width so
// the text keeps a margin inside the frame.
QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Raised);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumWidth(label->sizeHint().width() + 12);
    return label;
}

}  // namespace

// The context is copied, while the tables and resolver are held by reference, so both must outlive
// the panel; every control exists once the constructor returns.
SlipHeaderPanel::SlipHeaderPanel(const ScreenContext& context, SlipWorkTables& tables,
                                 SlipMemberResolver& resolver, Hooks hooks, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_tables(tables),
      m_resolver(resolver),
      m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("pnlSEARCH"));
    buildControls();
}

void SlipHeaderPanel::buildControls()
{
    MessageLayer& messages = m_context.messages;
    m_line = new QHBoxLayout(this);
    m_line->setContentsMargins(2, 2, 2, 2);

    m_dedKaiin = new DbEdit(messages, this);
    m_dedKaiin->setObjectName(QStringLiteral("dedKaiin"));
    // The seller edit holds only the short name (kSeller); setSeller writes the code and the full
    // name alongside it in the same header row.
    m_dedKaiin->setDataField(&m_tables.cdsSearch, kSeller);
    m_dedKaiin->setInputMode(DbEdit::InputMode::Japanese);
    m_dedKaiinMei = new DbEdit(messages, this);
    m_dedKaiinMei->setObjectName(QStringLiteral("dedKaiinMei"));
    m_dedKaiinMei->setDataField(&m_tables.cdsSearch, kSellerName);
    m_dedKaiinMei->setReadOnly(true);
    m_dedKaiinMei->setFocusPolicy(Qt::NoFocus);
    m_dedKaiinMei->setFrame(false);
    m_dedKaiinMei->setAlignment(Qt::AlignRight | Qt::AlignVCenter);  // "様" follows it
    // Twelve times the advance of the measured character, so the width follows the font rather
    // than the name's length; the right alignment keeps a short name next to the honorific label.
    m_dedKaiinMei->setFixedWidth(m_dedKaiinMei->fontMetrics().horizontalAdvance(QChar(0x3042))
                                 * 12);
    // Giving the frameless name field the window colour as its base makes it read as a label
    // rather than an input.
    QPalette namePalette = m_dedKaiinMei->palette();
    namePalette.setColor(QPalette::Base, namePalette.color(QPalette::Window));
    m_dedKaiinMei->setPalette(namePalette);

    m_dedDempyoBi = new DbEdit(messages, this);
    m_dedDempyoBi->setObjectName(QStringLiteral("dedDempyoBi"));
    m_dedDempyoBi->setDataField(&m_tables.cdsSearch, kDate);
    m_dedDempyoBi->setInputMode(DbEdit::InputMode::Latin);
    // The date turns into its editing form also when the window comes back after a message.
    auto* date = new DateField(m_dedDempyoBi, messages, DateField::Option::EnterOnActivation);
    // Once a date is accepted, the organizer name from the app state goes into the header, and the
    // slip numbers for that date are fetched; the header is posted before the request goes out.
    connect(date, &DateField::accepted, this, [this] {
        setHeader(kOrganizer, trimBlanks(m_context.app.CurShusaiNM));
        buildNumberList();
    });

    m_dcbDempyoNo = new DbLookupCombo(this);
    m_dcbDempyoNo->setObjectName(QStringLiteral("dcbDempyoNo"));
    m_dcbDempyoNo->setListSource(&m_tables.cdsDempyoNo, kSlipNo);
    // Wide enough for ten digits, plus 30 pixels for the frame and the arrow.
    m_dcbDempyoNo->setMinimumWidth(m_dcbDempyoNo->fontMetrics().horizontalAdvance(
                                       QStringLiteral("0000000000"))
                                   + 30);
    // A choice from the popup moves the focus to the overlaid edit, where Enter and Down are
    // handled by handleKey.
    connect(m_dcbDempyoNo, &DbLookupCombo::chosen, this,
            [this] { m_dedDempyoNo->setFocus(Qt::OtherFocusReason); });
    // The read-only field lies over the drop-down's text, leaving its arrow free.
    m_dedDempyoNo = new DbEdit(messages, this);
    m_dedDempyoNo->setObjectName(QStringLiteral("dedDempyoNo"));
    // Bound to the same table and column as the combo's list, so it shows whichever entry of
    // cdsDempyoNo is current.
    m_dedDempyoNo->setDataField(&m_tables.cdsDempyoNo, kSlipNo);
    m_dedDempyoNo->setReadOnly(true);
    // Resize and move events of the combo reach eventFilter, which calls placeNumberEdit so the
    // edit stays over the combo's text area.
    m_dcbDempyoNo->installEventFilter(this);

    m_line->addWidget(caption(QStringLiteral("会員略称"), this));
    m_line->addWidget(m_dedKaiin);
    m_line->addWidget(m_dedKaiinMei);
    auto* honorific = new QLabel(QStringLiteral("様"), this);
    honorific->setObjectName(QStringLiteral("lblSama"));
    keepTextColourWhenDisabled(honorific);
    m_line->addWidget(honorific);
    m_line->addSpacing(12);
    m_line->addWidget(caption(QStringLiteral("伝票日付"), this));
    m_line->addWidget(m_dedDempyoBi);
    m_line->addSpacing(12);
    m_line->addWidget(caption(QStringLiteral("伝票番号"), this));
    m_line->addWidget(m_dcbDempyoNo);

    // The search button added later by setSearchButton goes after this stretch, so it sits at the
    // far right.
    m_line->addStretch(1);

    // Only the seller's focus-out is acted on in eventFilter; the number edit's events pass
    // through it unchanged.
    for (QWidget* w : {m_dedKaiin, m_dedDempyoNo}) w->installEventFilter(this);
    // The header stays readable while line entry disables it.
    for (QWidget* w : {m_dedKaiin, m_dedKaiinMei, m_dedDempyoBi, m_dedDempyoNo}) {
        QPalette palette = w->palette();
        palette.setColor(QPalette::Disabled, QPalette::Text,
                         palette.color(QPalette::Active, QPalette::Text));
        w->setPalette(palette);
    }
    // Tab runs from seller to date to combo to number edit; the name field takes no focus and is
    // left out.
    setTabOrder(m_dedKaiin, m_dedDempyoBi);
    setTabOrder(m_dedDempyoBi, m_dcbDempyoNo);
    setTabOrder(m_dcbDempyoNo, m_dedDempyoNo);
    paintFixed();
}

// The panel becomes the button's parent, so the button is deleted with the panel. It joins the tab
// chain after the number edit, and Enter in that edit moves the focus to it. The button must not
// be null.
void SlipHeaderPanel::setSearchButton(QAbstractButton* button)
{
    m_btnEnter = button;
    button->setParent(this);
    m_line->addWidget(button);
    setTabOrder(m_dedDempyoNo, button);
}

// Asks the combo's style for the edit-field rectangle of a non-editable combo. The read-only edit
// then spans from the combo's top-left to that rectangle's right edge, at full combo height; for
// example, a field ending at x 95 gives a 96-pixel edit. The arrow to its right stays clickable.
void SlipHeaderPanel::placeNumberEdit()
{
    QStyleOptionComboBox option;
    option.initFrom(m_dcbDempyoNo);
    option.editable = false;
    const QRect text = m_dcbDempyoNo->style()->subControlRect(
        QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, m_dcbDempyoNo);
    m_dedDempyoNo->setGeometry(QRect(m_dcbDempyoNo->geometry().topLeft(),
                                     QSize(text.right() + 1, m_dcbDempyoNo->height())));
    // Without raise, the combo, which is added to the layout, could paint over the edit.
    m_dedDempyoNo->raise();
}

// Leaves cdsSearch with exactly one row holding only today's date, in yyyy/MM/dd form, and empties
// the number list, so no slip number is selected.
void SlipHeaderPanel::startOver()
{
    m_tables.cdsSearch.EmptyDataSet();
    m_tables.cdsSearch.Append();
    m_tables.cdsSearch.FieldByName(kDate).SetAsString(
        QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));
    m_tables.cdsSearch.Post();
    emptyNumberList();
}

// An empty list gives an empty string, so callers never read a field from an empty table.
QString SlipHeaderPanel::currentSlipNo() const
{
    ClientTable& numbers = m_tables.cdsDempyoNo;
    return numbers.IsEmpty() ? QString() : numbers.FieldByName(kSlipNo).AsString();
}

// The values are given as date, seller code, seller name, seller short name and slip number, in
// the order the braces fill SlipHeaderValues.
SlipHeaderValues SlipHeaderPanel::values() const
{
    ClientTable& header = m_tables.cdsSearch;
    return {header.FieldByName(kDate).AsString(), header.FieldByName(kSellerCode).AsString(),
            header.FieldByName(kSellerName).AsString(), header.FieldByName(kSeller).AsString(),
            currentSlipNo()};
}

// Edit is called only when no edit is pending, so a pending change is posted together with this
// value.
void SlipHeaderPanel::setHeader(const QString& column, const QString& value)
{
    ClientTable& header = m_tables.cdsSearch;
    if (!header.IsEditing()) header.Edit();
    header.FieldByName(column).SetAsString(value);
    header.Post();
}

// The three seller columns change in one post; passing three empty strings drops a resolved seller
// entirely.
void SlipHeaderPanel::setSeller(const QString& code, const QString& name, const QString& abbr)
{
    ClientTable& header = m_tables.cdsSearch;
    if (!header.IsEditing()) header.Edit();
    header.FieldByName(kSellerCode).SetAsString(code);
    header.FieldByName(kSellerName).SetAsString(name);
    header.FieldByName(kSeller).SetAsString(abbr);
    header.Post();
}

int SlipHeaderPanel::takeForSearch(const QString& organizer, ClientTable& errors)
{
    // Commits both edits first so that typed but unposted text reaches the row, then rewrites the
    // header from what the widgets show.
    for (DbEdit* edit : {m_dedKaiin, m_dedDempyoBi}) edit->commit();
    ClientTable& header = m_tables.cdsSearch;
    if (!header.IsEditing()) header.Edit();
    header.FieldByName(kOrganizer).SetAsString(trimBlanks(organizer));
    header.FieldByName(kDate).SetAsString(m_dedDempyoBi->text());
    header.FieldByName(kSeller).SetAsString(trimBlanks(m_dedKaiin->text()));
    header.FieldByName(kSlipNo).SetAsString(currentSlipNo());
    header.Post();

    int first = 0;
    // Each empty column adds its error and paints its field as an error. Only the first failure's
    // focus code is kept, in the order seller, date, slip number. For example, with the seller set
    // but no date and no slip number, two errors are added and Date (2) is returned.
    const auto check = [&](const QString& column, const char* code, const char* message,
                           QWidget* field, int focusCode) {
        if (!header.FieldByName(column).AsString().isEmpty()) return;
        AddError(errors, QString::fromLatin1(code), QString::fromUtf8(message));
        setFieldColour(field, FieldColour::Error);
        if (first == 0) first = focusCode;
    };
    check(kSeller, "E00001", "会員名略称を選択して下さい。", m_dedKaiin, Seller);
    check(kDate, "E00002", "伝票日付入れて下さい。", m_dedDempyoBi, Date);
    // Without a slip number the date is where the list comes from.
    check(kSlipNo, "E00003", "伝票番号を選択して下さい。", m_dedDempyoNo, Date);
    // The value is 0 only when all three columns are non-empty.
    return first;
}

// Moving in by key selects the field's text, so typing replaces it.
void SlipHeaderPanel::focusField(int code)
{
    DbEdit* fields[] = {m_dedKaiin, m_dedDempyoBi, m_dedDempyoNo};
    // Codes 1 to 3 map to array indexes 0 to 2; any other code leaves the focus where it is.
    if (code < Seller || code > SlipNo) return;
    fields[code - 1]->setFocus(Qt::TabFocusReason);
    fields[code - 1]->selectAll();
}

void SlipHeaderPanel::paintFixed()
{
    for (QWidget* w : {m_dedKaiin, m_dedDempyoBi, m_dedDempyoNo})
        setFieldColour(w, FieldColour::Fixed);
}

void SlipHeaderPanel::paintAfterErrors()
{
    // The date is painted as an input here, unlike paintFixed, which paints all three fields as
    // fixed.
    setFieldColour(m_dedDempyoBi, FieldColour::Input);
    setFieldColour(m_dedDempyoNo, FieldColour::Fixed);
}

void SlipHeaderPanel::emptyNumberList()
{
    // Emptying the list also empties what the number edit shows, and makes currentSlipNo return an
    // empty string.
    m_tables.cdsDempyoNo.EmptyDataSet();
}

// The pending header edit is posted so that the request carries the current seller and date; the
// whole header is then sent to the slip-number request. A negative result goes to reportFailure
// and leaves the list empty. A result of zero, or no packets, gives a one-row list holding
// kNewSlip. Otherwise the rows of the first packet are loaded. Error colours are reset in every
// case.
void SlipHeaderPanel::buildNumberList()
{
    ClientTable& header = m_tables.cdsSearch;
    if (header.IsEditing()) header.Post();
    emptyNumberList();
    QList<DataPacket> results;
    DataPacket errors;
    int result = 0;
    {
        // The busy cursor's scope ends with the call, so the cursor is restored before any result
        // is handled.
        BusyCursor busy;
        result = m_context.data.call(requests::GetDempyoNoIchiran,
                                     header.GetData(), results, errors);
    }
    ClientTable& numbers = m_tables.cdsDempyoNo;
    if (result < 0) {
        m_hooks.reportFailure(result, errors);
    } else if (result == 0 || results.isEmpty()) {
        numbers.Append();
        numbers.FieldByName(kSlipNo).SetAsString(kNewSlip);
        numbers.Post();
    } else {
        LoadWorkRows(results.first(), numbers, 1);
    }
    m_hooks.resetErrorColours();
}

// Only an empty seller field opens the member lookup, and a cancelled or empty choice leaves the
// header unchanged; in both cases the focus moves on to the date.
void SlipHeaderPanel::sellerEnter()
{
    if (trimBlanks(m_dedKaiin->text()).isEmpty()) {
        if (const std::optional<SlipMember> chosen = m_resolver.lookUpMember())
            setSeller(chosen->code, chosen->name, chosen->abbr);
    }
    focusField(Date);
}

void SlipHeaderPanel::sellerLeft()
{
    // The normalised text is written back first, so the field shows exactly the name that is
    // resolved.
    const QString shortName = SlipMemberResolver::normalised(m_dedKaiin->text());
    m_dedKaiin->setText(shortName);
    m_hooks.resetErrorColours();
    const SlipMemberResolver::Resolution found = m_resolver.resolve(shortName);
    // setSeller still runs after a failure, with whatever member the resolution carries.
    if (found.result < 0) m_hooks.reportFailure(found.result, found.errors);
    setSeller(found.member.code, found.member.name, found.member.abbr);
}

// In the seller field, a key that changes the text while a seller code is set clears the seller
// and the list. In the date field, any such key empties the list. Both keys return false, so the
// edit still receives them.
bool SlipHeaderPanel::handleKey(QWidget* receiver, QKeyEvent* event)
{
    const bool enter = isEnter(event->key());
    if (receiver == m_dedKaiin) {
        if (enter) {
            sellerEnter();
            return true;
        }
        if (!leavesTextAlone(event)
            && !m_tables.cdsSearch.FieldByName(kSellerCode).AsString().isEmpty()) {
            setSeller({}, {}, {});
            emptyNumberList();
        }
        return false;
    }
    if (receiver == m_dedDempyoBi) {
        if (enter) {
            focusField(SlipNo);
            return true;
        }
        if (!leavesTextAlone(event)) emptyNumberList();
        return false;
    }
    if (receiver == m_dedDempyoNo && enter && m_btnEnter) {
        m_btnEnter->setFocus(Qt::OtherFocusReason);
        return true;
    }
    // Down or Alt+Down opens the list of slip numbers ("新規" among them), as on a
    // drop-down; a choice brings the focus back to the number field.
    if (receiver == m_dedDempyoNo && event->key() == Qt::Key_Down
        && (event->modifiers() & ~(Qt::AltModifier | Qt::KeypadModifier)) == 0) {
        m_dcbDempyoNo->showPopup();
        return true;
    }
    return false;
}

bool SlipHeaderPanel::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == m_dcbDempyoNo) {
        // The filter never consumes the combo's events; it only re-places the edit after the combo
        // is laid out again.
        if (type == QEvent::Resize || type == QEvent::Move) placeNumberEdit();
        return QWidget::eventFilter(watched, event);
    }
    // Leaving only counts within the window, and not while the date takes the focus back.
    if (watched == m_dedKaiin && type == QEvent::FocusOut && movesWithinWindow(event)
        && !m_leavingSeller && !DateField::leaveInProgress()) {
        // The flag blocks re-entry if the lookup work moves the focus again; the rollback sets it
        // back to false when the block ends.
        const QScopedValueRollback guard(m_leavingSeller, true);
        // Committing writes the typed short name into the row before sellerLeft resolves it.
        m_dedKaiin->commit();
        sellerLeft();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace krb
