#include "masters/master_screens_registration.h"

#include "shell/screen_registry.h"

namespace krb {

void registerMasterScreens(ScreenRegistry& registry)
{
    Q_UNUSED(registry);
}

}  // namespace krb
