#include "slips/slip_screens_registration.h"

#include "shell/screen_registry.h"
#include "slips/organizer_selection_screen.h"

namespace krb {

void registerSlipScreens(ScreenRegistry& registry)
{
    Q_UNUSED(registry);
    registry.addScreen(QStringLiteral("GTN1010"), [](const ScreenContext& context, TMainForm&) {
        return new TfrmGTN1010(context);
    });
}

}  // namespace krb
