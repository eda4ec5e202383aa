#pragma once

namespace krb {

class ScreenRegistry;

// Registers the statement and printing screens with the main window.
void registerStatementScreens(ScreenRegistry& registry);

}  // namespace krb
