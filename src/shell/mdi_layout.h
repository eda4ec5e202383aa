#pragma once

class QMdiArea;

namespace krb::mdi {

// Window-menu arrangements of the main window's child windows that QMdiArea lacks.
// Minimized windows stay where they are in the tilings.

// One above the other, each as wide as the area.
void tileHorizontally(QMdiArea& area);
// Side by side, each as high as the area.
void tileVertically(QMdiArea& area);
void minimizeAll(QMdiArea& area);
// Lines the minimized windows up along the bottom edge, left to right.
void arrangeIcons(QMdiArea& area);

}  // namespace krb::mdi
