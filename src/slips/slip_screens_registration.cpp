#include "slips/slip_screens_registration.h"

#include "shell/screen_registry.h"

namespace krb {

void registerSlipScreens(ScreenRegistry& registry)
{
    Q_UNUSED(registry);
}

}  // namespace krb
