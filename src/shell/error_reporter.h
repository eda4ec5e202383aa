#pragma once

#include <QString>

namespace krb {

class ClientTable;
class MessageLayer;
class TfrmComERR;

// Shows the error table in the error dialog and gives its class ("1" ordinary errors,
// "2" a system error, "3" a database error, "" no rows), as ClassifyErrors defines it.
class ErrorReporter
{
public:
    ErrorReporter(MessageLayer& messages, TfrmComERR& dialog)
        : m_messages(messages), m_dialog(dialog) {}

    // Classifies the rows, shows the list or the single message modally and returns the
    // class once the dialog is closed.
    QString ShowErrors(ClientTable& table);

private:
    MessageLayer& m_messages;
    TfrmComERR& m_dialog;
};

}  // namespace krb
