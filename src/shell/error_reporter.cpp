/*
 * Shows the error table's rows as a list for class "1", or as the one classified message
 * otherwise, modally, and returns the class.
 */
#include "shell/error_reporter.h"

#include "shell/error_dialog.h"
#include "app_core/error_table.h"
#include "shell/messages.h"

namespace krb {

QString ErrorReporter::ShowErrors(ClientTable& table)
{
    // Hiding first lets the reused dialog be shown again from a clean state.
    m_dialog.hide();
    QString message;
    const QString errorClass = ClassifyErrors(table, &message);
    if (errorClass == QLatin1String("1")) m_dialog.showList(table);
    else m_dialog.showMessage(message);
    m_messages.execDialog(m_dialog);
    return errorClass;
}

}  // namespace krb
