#include "statements/statement_screens_registration.h"

#include "shell/screen_registry.h"
#include "statements/printer_selection_screen.h"

namespace krb {

void registerStatementScreens(ScreenRegistry& registry)
{
    registry.addScreen(QStringLiteral("GTN9000"), [](const ScreenContext& context, TMainForm&) {
        return new TfrmGTN9000(context);
    });
}

}  // namespace krb
