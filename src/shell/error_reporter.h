#pragma once

#include "app_core/error_presenter.h"

#include <QString>

namespace krb {

class ClientTable;
class MessageLayer;
class TfrmComERR;

// Shows the error table in the program's error dialog.
class ErrorReporter : public ErrorPresenter
{
public:
    ErrorReporter(MessageLayer& messages, TfrmComERR& dialog)
        : m_messages(messages), m_dialog(dialog) {}

    // Classifies the rows, shows the list or the single message modally and returns the
    // class once the dialog is closed.
    QString ShowErrors(ClientTable& table) override;

private:
    MessageLayer& m_messages;
    TfrmComERR& m_dialog;
};

}  // namespace krb
