#pragma once

#include "data/table_field.h"

#include <QLineEdit>
#include <QList>
#include <QPointer>

namespace krb {

class ClientTable;
class MessageLayer;
class SjisLengthValidator;

// An entry field bound to one field of a table's current row.
//
// It shows the field's value (in the display format, or the edit format while it has
// the focus) and follows the table: a new current row, posted or cancelled edits, and
// writes to its field by code all show at once. What the user types goes back into the
// field when the entry is left or commit() is called; the table is put into Edit first
// when it is browsing. A value the field refuses (out of range, not a number) is shown
// as the engine's message and not taken, and the entry keeps the focus.
//
// Typing is limited to the text field's size in CP932 bytes.
class DbEdit : public QLineEdit
{
    Q_OBJECT

public:
    // Japanese input on (names) or off (codes, dates, numbers).
    enum class InputMode { Japanese, Latin };

    explicit DbEdit(MessageLayer& messages, QWidget* parent = nullptr);

    // Binds to table's field fieldName (nullptr: unbound). The table must outlive the
    // binding or be destroyed first.
    void setDataField(ClientTable* table, const QString& fieldName);
    ClientTable* table() const { return m_table; }
    const QString& fieldName() const { return m_fieldName; }
    // The bound field; invalid while unbound or while the table lacks it.
    Field field() const;

    // Number formats: "#,##0" (thousands separators), "#" (plain, zero shown empty), or
    // empty (the field's own text). Text fields ignore them.
    void setDisplayFormat(const QString& format);
    void setEditFormat(const QString& format);
    const QString& displayFormat() const { return m_displayFormat; }
    const QString& editFormat() const { return m_editFormat; }

    // Bound text fields start with Japanese input, other fields with Latin input.
    void setInputMode(InputMode mode);
    InputMode inputMode() const { return m_inputMode; }

    // The byte limit on typing; 0 when there is none.
    int maxBytes() const;

    // Writes the typed text into the field if it was changed. On a refusal shows the
    // message, selects the text, keeps the focus and returns false.
    bool commit();
    // Shows the field's value again, dropping what was typed.
    void refresh();
    // Shows text in place of the present text without touching the field. A text that
    // was wholly selected is selected again, so typing still replaces it.
    void showText(const QString& text);

    QSize sizeHint() const override;

signals:
    // The typed text went into the field.
    void committed();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebind();
    void applyInputMode();
    QString formatted(const QString& format) const;

    MessageLayer& m_messages;
    QPointer<ClientTable> m_table;
    QString m_fieldName;
    int m_fieldIndex = -1;
    QString m_displayFormat;
    QString m_editFormat;
    InputMode m_inputMode = InputMode::Japanese;
    bool m_inputModeSet = false;
    bool m_dirty = false;  // typed since the field was last shown
    bool m_writing = false;
    bool m_refocusing = false;
    SjisLengthValidator* m_validator = nullptr;
    QList<QMetaObject::Connection> m_connections;
};

}  // namespace krb
