/*
 * Binds a QLineEdit to one field of a ClientTable, found by name. setDataField connects the
 * table's signals. A change of fields calls rebind(), which finds the field again and takes over
 * its byte limit, alignment and input mode. Changes of data, current row or state rewrite the text
 * through refresh(). Typing marks the edit dirty, and leaving it by a focus move inside the window
 * calls commit(), which writes the text into the field after putting the row into Edit. The text
 * shows the display format, or the edit format while the edit has the focus.
 */
#include "shell/db_edit.h"

#include "data/client_table.h"
#include "shell/messages.h"
#include "shell/sjis_length_validator.h"

#include <QFocusEvent>
#include <QFontMetrics>

namespace krb {

namespace {

bool isNumeric(FieldType type)
{
    return type == FieldType::Integer || type == FieldType::Currency
        || type == FieldType::Float;
}

}  // namespace

DbEdit::DbEdit(MessageLayer& messages, QWidget* parent) : QLineEdit(parent), m_messages(messages)
{
    // QLineEdit forgets its modified flag when a validator shortens the text, so typing
    // is tracked here.
    connect(this, &QLineEdit::textEdited, this, [this] { m_dirty = true; });
    applyInputMode();
}

void DbEdit::setDataField(ClientTable* table, const QString& fieldName)
{
    // Connections to an earlier table are dropped first, so that table no longer drives this edit.
    for (const auto& c : std::as_const(m_connections)) disconnect(c);
    m_connections.clear();
    m_table = table;
    m_fieldName = fieldName;
    if (table) {
        m_connections << connect(table, &ClientTable::structureChanged, this, &DbEdit::rebind)
                      << connect(table, &ClientTable::dataChanged, this, &DbEdit::refresh)
                      << connect(table, &ClientTable::currentChanged, this, &DbEdit::refresh)
                      << connect(table, &ClientTable::stateChanged, this, &DbEdit::refresh)
                      << connect(table, &ClientTable::fieldChanged, this, [this](int index) {
                             // Only changes to the bound field refresh the text; changes to other
                             // fields are ignored.
                             if (index == m_fieldIndex) refresh();
                         });
    }
    rebind();
}

Field DbEdit::field() const
{
    // The field index can be stale after the table's fields change, so it is checked against the
    // current count.
    if (!m_table || m_fieldIndex < 0 || m_fieldIndex >= m_table->FieldCount()) return {};
    return Field(m_table, m_fieldIndex);
}

// The table's fields were created or replaced: find the field again and take over its
// size limit, alignment and input mode.
void DbEdit::rebind()
{
    m_fieldIndex = -1;
    if (m_table) {
        const Field f = m_table->FindField(m_fieldName);
        if (f.isValid()) m_fieldIndex = f.Index();
    }
    const Field f = field();
    const int bytes = f.isValid() && f.DataType() == FieldType::Text ? f.Size() : 0;
    if (bytes > 0) {
        // The validator is replaced only when the byte limit changes. Non-text fields, and text
        // fields without a size, get no validator.
        if (!m_validator || m_validator->maxBytes() != bytes) {
            delete m_validator;
            m_validator = new SjisLengthValidator(bytes, this);
            setValidator(m_validator);
        }
    } else if (m_validator) {
        // The validator is detached from the edit before it is deleted.
        setValidator(nullptr);
        delete m_validator;
        m_validator = nullptr;
    }
    if (f.isValid()) {
        const bool numeric = isNumeric(f.DataType());
        setAlignment((numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        // An input mode set by setInputMode stays. Otherwise text fields get Japanese input and
        // all other types get Latin.
        if (!m_inputModeSet)
            m_inputMode = f.DataType() == FieldType::Text ? InputMode::Japanese : InputMode::Latin;
    }
    applyInputMode();
    // sizeHint depends on the byte limit just set.
    updateGeometry();
    refresh();
}

void DbEdit::setDisplayFormat(const QString& format)
{
    Q_ASSERT(format.isEmpty() || format == QLatin1String("#,##0") || format == QLatin1String("#"));
    m_displayFormat = format;
    refresh();
}

void DbEdit::setEditFormat(const QString& format)
{
    Q_ASSERT(format.isEmpty() || format == QLatin1String("#,##0") || format == QLatin1String("#"));
    m_editFormat = format;
    refresh();
}

void DbEdit::setInputMode(InputMode mode)
{
    m_inputMode = mode;
    m_inputModeSet = true;
    applyInputMode();
}

void DbEdit::applyInputMode()
{
    const bool japanese = m_inputMode == InputMode::Japanese;
    setAttribute(Qt::WA_InputMethodEnabled, japanese && !isReadOnly());
    setInputMethodHints(japanese ? Qt::ImhNone
                                 : Qt::ImhPreferLatin | Qt::ImhNoPredictiveText);
}

int DbEdit::maxBytes() const
{
    return m_validator ? m_validator->maxBytes() : 0;
}

QString DbEdit::formatted(const QString& format) const
{
    const Field f = field();
    if (!f.isValid()) return {};
    // With no current row and no row being inserted, there is nothing to show.
    if (m_table->TableState() != ClientTable::State::Insert
        && m_table->CurrentRow() == UINT32_MAX)
        return {};
    if (format.isEmpty() || !isNumeric(f.DataType()) || f.IsNull()) return f.AsString();
    const Currency value = f.AsCurrency();
    // "#" gives formatPlain and "#,##0" gives formatThousands. Null values and non-numeric fields
    // show AsString as it is.
    return format == QLatin1String("#") ? value.formatPlain() : value.formatThousands();
}

void DbEdit::refresh()
{
    // During commit(), the write signals back through fieldChanged and dataChanged. Without this
    // guard, the typed text would be replaced while it is still being written.
    if (m_writing) return;
    setText(formatted(hasFocus() ? m_editFormat : m_displayFormat));
    // The text now matches the field, so nothing is pending.
    m_dirty = false;
}

bool DbEdit::commit()
{
    const Field f = field();
    // An edit nobody typed in writes nothing, so merely leaving a field never puts the row into
    // Edit.
    if (!m_dirty || !f.isValid()) return true;
    m_writing = true;
    try {
        if (!m_table->IsEditing()) m_table->Edit();
        f.SetAsString(text());
    } catch (const TableError& error) {
        m_writing = false;
        m_messages.error(error.message());
        if (!hasFocus()) setFocus(Qt::OtherFocusReason);
        selectAll();
        // m_dirty stays set, so the next leave tries the same text again.
        return false;
    }
    m_writing = false;
    refresh();
    emit committed();
    return true;
}

void DbEdit::showText(const QString& shown)
{
    // An unchanged text is left alone so that the cursor and selection stay where they are.
    if (shown == text()) return;
    const bool whole = hasSelectedText() && selectedText() == text();
    setText(shown);
    if (whole) selectAll();
}

// The focus set while the window was inactive arrives only when it is active again, after
// the text was selected; the edit format must not undo that selection.
void DbEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // The focus coming back from a refused commit() must not reformat what was typed.
    if (m_refocusing) return;
    // Typed text that was never committed is kept; otherwise the value is shown in the edit
    // format.
    if (!m_dirty && m_editFormat != m_displayFormat) showText(formatted(m_editFormat));
}

void DbEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Leaving the window or opening a menu is no leaving of the field.
    if (event->reason() == Qt::ActiveWindowFocusReason
        || event->reason() == Qt::PopupFocusReason || m_refocusing)
        return;
    // commit() may show a message and set the focus back. The flag keeps the resulting focus
    // events from committing or reformatting a second time.
    m_refocusing = true;
    const bool taken = commit();
    m_refocusing = false;
    // A refused entry stays as typed; an accepted one is shown in the display format.
    if (taken && field().isValid()) setText(formatted(m_displayFormat));
}

void DbEdit::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    // QLineEdit turns the input method back on when it becomes writable.
    if (event->type() == QEvent::ReadOnlyChange) applyInputMode();
}

QSize DbEdit::sizeHint() const
{
    QSize hint = QLineEdit::sizeHint();
    const int bytes = maxBytes();
    if (bytes > 0) {
        // Half a full-width character per byte, plus the frame and margins.
        const QFontMetrics fm(font());
        const int perByte = fm.horizontalAdvance(QChar(0x3042)) / 2;
        // Example: if a full-width character is 16 pixels wide and 'x' is 7, a 10-byte field is 10
        // × 8 + 14 = 94 pixels wide.
        hint.setWidth(bytes * perByte + fm.horizontalAdvance(QLatin1Char('x')) * 2);
    }
    return hint;
}

}  // namespace krb
