#pragma once

#include <QString>

namespace krb {

// The guide for first-time users shown in the main window's side panel.
QString guideText();

}  // namespace krb
