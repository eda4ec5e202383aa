#pragma once

namespace krb {

class ScreenRegistry;

// Registers the slip entry screens with the main window.
void registerSlipScreens(ScreenRegistry& registry);

}  // namespace krb
