#include "masters/master_screens_registration.h"
#include "slips/slip_screens_registration.h"
#include "shell/screen_registry.h"
#include "statements/statement_screens_registration.h"

namespace krb {

// The screens of the main menu and the dialogs kept for the whole run. Each screen adds
// its line here when it is built, for example:
//   registry.addScreen(QStringLiteral("GTN1010"),
//                      [](const ScreenContext& context, TMainForm& mainForm) {
//                          return new TfrmGTN1010(context, mainForm);
//                      });
// The long-lived dialogs of the master screens go here too, created hidden at start:
//   registry.addLongLivedDialog(QStringLiteral("GTN1110"), ...);  // member lookup
//   registry.addLongLivedDialog(QStringLiteral("GTN1111"), ...);  // member registration
//   registry.addLongLivedDialog(QStringLiteral("GTN1310"), ...);  // product search
//   registry.addLongLivedDialog(QStringLiteral("GTN1320"), ...);  // product registration
void registerProgramScreens(ScreenRegistry& registry)
{
    registerMasterScreens(registry);
    registerSlipScreens(registry);
    registerStatementScreens(registry);
}

}  // namespace krb
