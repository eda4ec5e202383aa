#include "shell/date_field.h"

#include "app_core/common_routines.h"
#include "data/client_table.h"
#include "platform/text_trim.h"
#include "shell/db_edit.h"
#include "shell/focus_reason.h"
#include "shell/messages.h"

#include <QFocusEvent>
#include <QScopedValueRollback>

namespace krb {

namespace {

// One for all date fields: the focus taken back by one of them passes through others.
bool g_leaving = false;

}  // namespace

DateField::DateField(DbEdit* edit, MessageLayer& messages, Options options)
    : QObject(edit), m_edit(edit), m_messages(messages), m_options(options)
{
    edit->installEventFilter(this);
}

QString DateField::unreadableMessage()
{
    return QStringLiteral("変換できない日付形式、または変換不可の日付が入力されました。");
}

bool DateField::readable(const QString& text)
{
    return trimBlanks(text).isEmpty() || ParseDate(text).has_value();
}

bool DateField::leaveInProgress()
{
    return g_leaving;
}

void DateField::showForEditing()
{
    const QString text = m_edit->text();
    const QString plain = ToPlainDate(text);
    if (!plain.isEmpty() || (m_options.testFlag(Option::Strict) && !text.isEmpty()))
        m_edit->showText(plain);
}

bool DateField::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched != m_edit || (type != QEvent::FocusIn && type != QEvent::FocusOut)
        || g_leaving)
        return false;
    // A field being destroyed gives up the focus as a bare QWidget; there is nothing to
    // leave then.
    if (!qobject_cast<DbEdit*>(watched)) return false;
    if (type == QEvent::FocusIn) {
        if (!!movesWithinWindow(event) || m_options.testFlag(Option::EnterOnActivation)) {
            showForEditing();
            emit entered();
        }
        return false;
    }
    // A refused entry has the focus back; the field must not see itself left.
    return !!movesWithinWindow(event) && !leave();
}

bool DateField::leave()
{
    const QString typed = m_edit->text();
    const bool strict = m_options.testFlag(Option::Strict);
    if (strict ? typed.isEmpty() : trimBlanks(typed).isEmpty()) return true;
    const QScopedValueRollback guard(g_leaving, true);
    const QString date = ToSlashDate(typed);
    if (!date.isEmpty()) {
        write(date);
        m_edit->refresh();
        emit accepted(date);
        return true;
    }
    if (!m_options.testFlag(Option::KeepLastDate)) m_edit->commit();
    m_messages.info(unreadableMessage());
    m_edit->setFocus(Qt::OtherFocusReason);
    // Taking the focus back was no entering; the field is shown as entered all the same.
    showForEditing();
    return false;
}

// As typing does: the row goes into Edit and stays there.
void DateField::write(const QString& date)
{
    const Field field = m_edit->field();
    if (!field.isValid() || field.AsString() == date) return;
    ClientTable* table = m_edit->table();
    if (!table->IsEditing()) table->Edit();
    field.SetAsString(date);
}

}  // namespace krb
