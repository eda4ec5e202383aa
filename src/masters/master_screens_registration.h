#pragma once

namespace krb {

class ScreenRegistry;

// Registers the master screens and their long-lived dialogs with the main window.
void registerMasterScreens(ScreenRegistry& registry);

}  // namespace krb
