#pragma once

class QMdiArea;
class QMdiSubWindow;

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

// Puts window top pixels from the area's top, centred across, as it is now.
void centreAt(QMdiArea& area, QMdiSubWindow& window, int top);

// A window just shown: top pixels from the area's top, centred across. A screen gets at
// least the height its controls need; one taller than the room below top is fitted into
// it (Screen::fitHeight), so that on a small display its keys and totals stay in view.
void placeNewWindow(QMdiArea& area, QMdiSubWindow& window, int top);

}  // namespace krb::mdi
