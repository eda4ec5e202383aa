#pragma once

#include "data/local_data_service.h"
#include "data/main_tables.h"
#include "scripted_messages.h"
#include "shell/app_state.h"
#include "shell/error_dialog.h"
#include "shell/error_reporter.h"
#include "shell/error_table.h"
#include "shell/screen_context.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QTableView>
#include <QTest>

namespace krb::test {

// The in-program data service, except that chosen operation codes answer with a fixed
// result (and the error rows in errorRows).
class SlipForcingService : public DataService
{
public:
    explicit SlipForcingService(MainTables& tables) : local(tables) {}

    LocalDataService local;
    QHash<QString, int> forced;  // operation code → result
    DataPacket errorRows;
    QStringList requests;        // "programId/code" of every request

    int call(const QString& programId, const QString& code, const DataPacket& input,
             QList<DataPacket>& results, DataPacket& errors) override
    {
        requests << programId + QLatin1Char('/') + code;
        if (forced.contains(code)) {
            errors = errorRows;
            return forced.value(code);
        }
        return local.call(programId, code, input, results, errors);
    }
};

// The program's values, main tables, data service, scripted messages and error dialog a
// slip screen works with. Made after the QApplication.
struct SlipScreenEnv
{
    SlipScreenEnv()
    {
        app.UserCD = QStringLiteral("USER01");
        app.PcName = QStringLiteral("PC01");
        tables.createAll();
        service.local.setOperator({app.UserCD, app.PcName});
    }

    ScreenContext context() { return {app, service, messages, reporter, errorModule.cdsError}; }

    // Answers the next error dialog, recording "code|message" of its rows.
    void expectErrorDialog(QStringList* rows)
    {
        messages.onDialog(
            [rows](QDialog& dialog) {
                auto* list = dialog.findChild<QTableView*>(QStringLiteral("dgrError"));
                for (int r = 0; r < list->model()->rowCount(); ++r)
                    *rows << list->model()->index(r, 0).data().toString() + QLatin1Char('|')
                            + list->model()->index(r, 1).data().toString();
                return int(QDialog::Accepted);
            },
            QStringLiteral("メッセージウインドウ"));
    }

    static DataPacket errorPacket(const QString& code, const QString& message)
    {
        TdmlComERR module;
        AddError(module.cdsError, code, message);
        return module.cdsError.GetData();
    }

    AppState app;
    MainTables tables;
    SlipForcingService service{tables};
    ScriptedMessages messages;
    TdmlComERR errorModule;
    TfrmComERR errorDialog;
    ErrorReporter reporter{messages, errorDialog};
};

// Types text as key presses carrying each character, Japanese included.
inline void typeText(QWidget* w, const QString& text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

}  // namespace krb::test
