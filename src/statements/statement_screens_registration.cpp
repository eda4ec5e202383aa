/*
 * Registers three screen factories by screen code. Each factory builds a new form from the screen
 * context it is given, and the GTN1120 form also gets a callback that returns the main form's
 * long-lived GTN1110 dialog.
 */
#include "statements/statement_screens_registration.h"

#include "shell/main_form.h"
#include "shell/screen_registry.h"
#include "statements/print_conditions_screen.h"
#include "statements/printer_selection_screen.h"
#include "statements/statement_list_screen.h"

namespace krb {

void registerStatementScreens(ScreenRegistry& registry)
{
    registry.addScreen(QStringLiteral("GTN9000"), [](const ScreenContext& context, TMainForm&) {
        return new TfrmGTN9000(context);
    });
    registry.addScreen(QStringLiteral("GTN1500"), [](const ScreenContext& context, TMainForm&) {
        return new TfrmGTN1500(context);
    });
    registry.addScreen(QStringLiteral("GTN1120"),
                       [](const ScreenContext& context, TMainForm& mainForm) {
                           // mainForm is captured by reference, so the dialog is looked up only
                           // when the form calls the callback, and the main form must outlive that
                           // form.
                           return new TfrmGTN1120(context, [&mainForm] {
                               return mainForm.longLivedDialog(QStringLiteral("GTN1110"));
                           });
                       });
}

}  // namespace krb
