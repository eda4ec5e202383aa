#pragma once

#include <QFile>
#include <QObject>
#include <QStringList>
#include <QTimer>

class QWidget;

namespace krb {

// Where the focused control and a few named controls of the screen in front stand on the
// display, for the keyboard scenarios: screens inside the main window are no windows of
// their own, so nothing outside the program can see them.
//
// With KARUNEDA_LAYOUT_PROBE naming a file, each change of the focus appends one line of
// JSON to it, once the layout has settled:
//   {"screen": "GTN1000", "work_area": [x, y, w, h], "window": [x, y, w, h],
//    "focus": {"name": "dedSuryo25", "rect": [...], "visible": [...]},
//    "widgets": {"btnKousin": {"rect": [...], "visible": [...]}, ...}}
// Rectangles are in display pixels. "rect" is the control's own, "visible" the part of it
// not cut off by the areas around it (a scrolled area, the main window's workspace, the
// window); an empty part is [0, 0, 0, 0]. "work_area" is the display without its
// taskbar, "window" the window with its frame. "widgets" holds the controls named in
// KARUNEDA_LAYOUT_PROBE_WIDGETS (separated by commas) that the screen in front has.
class LayoutProbe : public QObject
{
public:
    // Starts the probe when the environment asks for it.
    static void startFromEnvironment();

    LayoutProbe(const QString& path, const QStringList& widgetNames);

    // One line describing the focused control, as written to the file.
    QByteArray describe() const;

    // The part of widget inside every widget around it up to its window, in display
    // pixels; empty when it or one around it is hidden.
    static QRect visibleRect(const QWidget* widget);

private:
    void write();

    QFile m_file;
    QStringList m_widgetNames;
    QTimer m_settle;
};

}  // namespace krb
