#pragma once

#include "data/local_data_service.h"
#include "data/main_tables.h"
#include "scripted_messages.h"
#include "app_core/app_state.h"
#include "shell/error_dialog.h"
#include "shell/error_reporter.h"
#include "app_core/error_table.h"
#include "app_core/screen_context.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QHash>
#include <QTableView>
#include <QTest>

namespace krb::test {

// The in-program data service, except that chosen operation codes answer with a fixed
// result (and, for service::kErrors, the error rows in errorRows).
class ForcingService : public DataService
{
public:
    explicit ForcingService(MainTables& tables) : local(tables) {}

    LocalDataService local;
    QHash<QString, int> forced;  // operation code → result
    DataPacket errorRows;
    QHash<QString, int> calls;  // operation code → requests seen
    QStringList requests;       // "programId/code" of every request, in order

    int call(const QString& programId, const QString& code, const DataPacket& input,
             QList<DataPacket>& results, DataPacket& errors) override
    {
        ++calls[code];
        requests << programId + QLatin1Char('/') + code;
        if (forced.contains(code)) {
            errors = errorRows;
            return forced.value(code);
        }
        return local.call(programId, code, input, results, errors);
    }
};

// What a screen needs around it: the program's values, main tables, the data service,
// scripted messages and the error dialog. Made after the QApplication.
struct ScreenEnv
{
    ScreenEnv()
    {
        app.UserCD = QStringLiteral("USER01");
        app.PcName = QStringLiteral("PC01");
        tables.createAll();
        service.local.setOperator({app.UserCD, app.PcName});
    }

    ScreenContext context()
    {
        return {app, service, messages, reporter, errorModule.cdsError};
    }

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

    // Error rows as the service returns them.
    static DataPacket errorPacket(const QString& code, const QString& message)
    {
        TdmlComERR module;
        AddError(module.cdsError, code, message);
        return module.cdsError.GetData();
    }

    AppState app;
    MainTables tables;
    ForcingService service{tables};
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

inline QWidget* focused()
{
    return QApplication::focusWidget();
}

inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(focused(), key, modifiers);
}

// Master rows: the values given, then the audit columns of one earlier session.
inline QStringList masterRow(const QStringList& values)
{
    const QString stamp = QStringLiteral("2024/01/05 09:00:00");
    return values
        + QStringList{QStringLiteral("0"), stamp, QStringLiteral("USER01"),
                      QStringLiteral("PC01"), stamp, QStringLiteral("USER01"),
                      QStringLiteral("PC01")};
}

}  // namespace krb::test
