/*
 * Arranges the visible sub-windows of a QMdiArea and places new ones. windows() picks the visible
 * sub-windows that are, or are not, minimized, in creation order; the two tilings cut the viewport
 * into equal strips for the non-minimized ones, and arrangeIcons stacks the minimized ones in rows
 * upward from the bottom edge. placeNewWindow corrects the height of a sub-window that holds a
 * Screen, shrinking it through Screen::fitHeight when it would pass the bottom, and then centres
 * it with centreAt.
 */
#include "shell/mdi_layout.h"

#include "shell/screen.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace krb::mdi {

namespace {

QList<QMdiSubWindow*> windows(QMdiArea& area, bool minimized)
{
    QList<QMdiSubWindow*> out;
    // Hidden sub-windows are skipped whatever their state, so they are neither tiled nor arranged.
    for (QMdiSubWindow* w : area.subWindowList(QMdiArea::CreationOrder))
        if (w->isVisible() && w->isMinimized() == minimized) out << w;
    return out;
}

void tile(QMdiArea& area, bool rows)
{
    const QList<QMdiSubWindow*> list = windows(area, false);
    if (list.isEmpty()) return;
    const QRect r = area.viewport()->rect();
    const int n = int(list.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* w = list[i];
        if (w->isMaximized()) w->showNormal();
        if (rows) {
            // Edges come from integer division of the whole, so the strips fill it exactly: height
            // 100 with 3 windows gives tops 0, 33, 66 and heights 33, 33, 34.
            const int top = r.height() * i / n;
            w->setGeometry(0, top, r.width(), r.height() * (i + 1) / n - top);
        } else {
            const int left = r.width() * i / n;
            w->setGeometry(left, 0, r.width() * (i + 1) / n - left, r.height());
        }
    }
}

}  // namespace

void tileHorizontally(QMdiArea& area)
{
    tile(area, true);
}

void tileVertically(QMdiArea& area)
{
    tile(area, false);
}

void minimizeAll(QMdiArea& area)
{
    for (QMdiSubWindow* w : area.subWindowList(QMdiArea::CreationOrder)) w->showMinimized();
}

void arrangeIcons(QMdiArea& area)
{
    const QRect r = area.viewport()->rect();
    int x = 0;
    // Rows grow upward: each row's bottom is the previous row's bottom minus that row's tallest
    // window, starting at the viewport's height.
    int rowBottom = r.bottom() + 1;
    int rowHeight = 0;
    for (QMdiSubWindow* w : windows(area, true)) {
        const QSize size = w->size();
        // A window starts a new row only when it would pass the right edge and is not already
        // first in its row, so one wider than the viewport still gets placed. With width 300 and
        // windows 160 wide, the second goes to the row above.
        if (x > 0 && x + size.width() > r.width()) {
            x = 0;
            rowBottom -= rowHeight;
            rowHeight = 0;
        }
        w->move(x, rowBottom - size.height());
        x += size.width();
        rowHeight = qMax(rowHeight, size.height());
    }
}

void centreAt(QMdiArea& area, QMdiSubWindow& window, int top)
{
    // qMax keeps a window wider than the viewport at the left edge instead of a negative x.
    window.move(qMax(0, (area.viewport()->width() - window.width()) / 2), top);
}

void placeNewWindow(QMdiArea& area, QMdiSubWindow& window, int top)
{
    const QRect r = area.viewport()->rect();
    auto* screen = qobject_cast<Screen*>(window.widget());
    if (screen) {
        // The frame is whatever the sub-window adds around the screen, such as title bar and
        // borders.
        const QSize frame = window.size() - screen->size();
        // A screen sized before its controls took their style can be a pixel short.
        const int needed = screen->minimumSizeHint().height();
        if (screen->height() < needed) window.resize(window.width(), needed + frame.height());
        if (top + window.height() > r.height()) {
            // The screen gets the room below top minus the frame: area 480, top 20 and frame 30
            // leave 430.
            screen->fitHeight(r.height() - top - frame.height());
            window.resize(screen->size() + frame);
        }
    }
    centreAt(area, window, top);
}

}  // namespace krb::mdi
