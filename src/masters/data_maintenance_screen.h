#pragma once

#include "data/client_table.h"
#include "shell/screen.h"

class QLabel;

namespace krb {

// GTN1900 data maintenance: empties whole tables, each at the press of its button and
// without a question. Only the administrator (AppState::AdminUserCD) gets the buttons;
// everyone else sees the descriptions and F12.
class TfrmGTN1900 : public Screen
{
    Q_OBJECT

public:
    explicit TfrmGTN1900(const ScreenContext& context, QWidget* parent = nullptr);

    ClientTable cdsSearch;  // posted before every operation, sent nowhere

    QLabel* messageLine() const { return m_pnlMES; }
    static QString openingMessage();

private:
    struct Operation
    {
        const char* action;
        const char* button;
        QString description;
        QString caption;
        Request request;
        QString done;
    };
    static QList<Operation> masterOperations();
    static QList<Operation> dataOperations();

    QWidget* buildGroup(const QString& title, const QList<Operation>& operations, bool admin);
    void run(const Request& request, const QString& done);

    QLabel* m_pnlMES = nullptr;
};

}  // namespace krb
