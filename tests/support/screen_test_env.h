#pragma once

#include "data/main_tables.h"
#include "fake_data_service.h"
#include "member_rows.h"
#include "screen_test.h"
#include "scripted_messages.h"
#include "app_core/app_state.h"
#include "shell/error_dialog.h"
#include "shell/error_reporter.h"
#include "app_core/error_table.h"
#include "app_core/screen_context.h"

#include <QDialog>
#include <QStringList>

namespace krb::test {

// What a screen works with, without a main window: the program's values (user USER01 on
// PC01), empty main tables, the fake data service over them, scripted messages, the
// error table and the error dialog, and a stand-in for the member lookup whose answers
// tests script. Made after the QApplication.
struct ScreenTestEnv
{
    ScreenTestEnv();

    ScreenContext context();

    // Answers the next error dialog, recording "code|message" of its rows, or its single
    // database or system message (see krb::test::expectErrorDialog).
    void expectErrorDialog(QStringList* rows);
    // Expects the member lookup and answers it by choosing member; a member without a
    // code: no choice, leaving the chosen-member values as they were.
    void expectMemberLookup(const Member& member);
    // The member lookup a screen opens: the stand-in the expectations answer.
    QDialog* memberLookup() { return &m_memberLookup; }

    AppState app;
    MainTables tables;
    FakeDataService service{tables};
    ScriptedMessages messages;
    TdmlComERR errorModule;
    TfrmComERR errorDialog;
    ErrorReporter reporter{messages, errorDialog};

private:
    QDialog m_memberLookup;
};

}  // namespace krb::test
