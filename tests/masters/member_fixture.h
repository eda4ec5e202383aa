#pragma once

#include "data/data_service.h"
#include "data/local_data_service.h"
#include "data/main_tables.h"
#include "scripted_messages.h"
#include "app_core/app_state.h"
#include "shell/error_dialog.h"
#include "shell/error_reporter.h"
#include "app_core/error_table.h"
#include "app_core/screen_context.h"

#include <QHash>
#include <QStringList>

#include <memory>

class QWidget;

namespace krb::test {

// The in-program data service, except that chosen operations can be made to answer
// with a fixed result (and error rows) instead.
class SwitchableService : public DataService
{
public:
    explicit SwitchableService(MainTables& tables) : local(tables) {}

    LocalDataService local;
    QHash<QString, int> forced;  // operation code → result
    QList<QStringList> errorRows;  // ERRORCD, ERRORMSG sent with a forced result
    QHash<QString, int> calls;   // operation code → how often it was asked

    int call(const QString& programId, const QString& code, const DataPacket& input,
             QList<DataPacket>& results, DataPacket& errors) override;

    QStringList programIds;  // of every request, in order
};

// What the member screens need around them: tables with three members, the service,
// scripted messages and the error dialog.
struct MemberFixture
{
    MemberFixture();

    ScreenContext context();
    // Answers the next error dialog, recording "code|message" of its rows.
    void expectErrorDialog(QStringList* rows);
    // Replaces the member table's rows: one per code, named 会員<code> / 略<n>.
    void setMemberCodes(const QStringList& codes);

    AppState app;
    std::unique_ptr<MainTables> tables;
    std::unique_ptr<SwitchableService> service;
    ScriptedMessages messages;
    std::unique_ptr<TdmlComERR> errorModule;
    std::unique_ptr<TfrmComERR> errorDialog;
    std::unique_ptr<ErrorReporter> reporter;
};

QStringList memberRow(const QString& code, const QString& name, const QString& abbr);
// Types text as key presses carrying each character.
void typeText(QWidget* w, const QString& text);
// Empties an entry field with the keyboard and types text into it.
void retype(QWidget* edit, const QString& text);
QWidget* focused();
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

}  // namespace krb::test
