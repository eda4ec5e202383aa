/*
 * Writes where the focused control and a chosen set of named controls stand on the display: one
 * JSON line per settled focus change, appended to a file named by the environment.
 * startFromEnvironment creates the probe as a child of the application object. The constructor
 * opens the file and restarts a single-shot timer on every focus change, so only the last change
 * of a quick run reaches write. describe finds the screen in front by walking up from the focus
 * widget, then builds each entry with place, toJson and visibleRect.
 */
#include "shell/layout_probe.h"

#include "shell/screen.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QWidget>

namespace krb {

namespace {

QJsonArray toJson(const QRect& r)
{
    // Any empty rectangle is written as all zeros rather than its leftover coordinates, including
    // one that an intersection emptied.
    if (r.isEmpty()) return {0, 0, 0, 0};
    return {r.x(), r.y(), r.width(), r.height()};
}

QRect globalRect(const QWidget* w)
{
    return {w->mapToGlobal(QPoint(0, 0)), w->size()};
}

QJsonObject place(const QWidget* w)
{
    return {{QStringLiteral("name"), w->objectName()},
            {QStringLiteral("rect"), toJson(globalRect(w))},
            {QStringLiteral("visible"), toJson(LayoutProbe::visibleRect(w))}};
}

Screen* screenOf(QWidget* w)
{
    // Walks from the focus widget up through its parents; gives null when there is no focus or no
    // Screen encloses it.
    for (; w; w = w->parentWidget())
        if (auto* screen = qobject_cast<Screen*>(w)) return screen;
    return nullptr;
}

}  // namespace

void LayoutProbe::startFromEnvironment()
{
    const QString path = qEnvironmentVariable("KARUNEDA_LAYOUT_PROBE");
    if (path.isEmpty()) return;
    const QStringList names = qEnvironmentVariable("KARUNEDA_LAYOUT_PROBE_WIDGETS")
                                  .split(QLatin1Char(','), Qt::SkipEmptyParts);
    // The probe is a child of the application object, so it lives until the program ends and needs
    // no owner here.
    new LayoutProbe(path, names);
}

LayoutProbe::LayoutProbe(const QString& path, const QStringList& widgetNames)
    : QObject(qApp), m_file(path), m_widgetNames(widgetNames)
{
    m_file.open(QIODevice::WriteOnly | QIODevice::Append);
    // Scrolling to the new focus and the layouts it touches settle before the line is
    // written; a quick run of focus changes writes one line.
    m_settle.setSingleShot(true);
    // Each focus change restarts the timer, so changes less than 100 ms apart produce one line.
    m_settle.setInterval(100);
    connect(&m_settle, &QTimer::timeout, this, &LayoutProbe::write);
    connect(qApp, &QApplication::focusChanged, this, [this] { m_settle.start(); });
}

QRect LayoutProbe::visibleRect(const QWidget* widget)
{
    if (!widget->isVisible()) return {};
    QRect r = globalRect(widget);
    // Each ancestor's global rectangle narrows the result. For example, a control 100 wide at x=50
    // inside an area spanning x 0 to 119 keeps x 50 to 119, which is 70 wide.
    for (const QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) r &= globalRect(w);
    return r;
}

QByteArray LayoutProbe::describe() const
{
    QWidget* focus = QApplication::focusWidget();
    QJsonObject line;
    Screen* screen = screenOf(focus);
    line.insert(QStringLiteral("screen"), screen ? screen->programId() : QString());
    if (focus) {
        if (const QScreen* display = focus->screen())
            line.insert(QStringLiteral("work_area"), toJson(display->availableGeometry()));
        line.insert(QStringLiteral("window"), toJson(focus->window()->frameGeometry()));
        line.insert(QStringLiteral("focus"), place(focus));
    }
    QJsonObject widgets;
    if (screen) {
        for (const QString& name : m_widgetNames)
            if (const auto* w = screen->findChild<QWidget*>(name)) widgets.insert(name, place(w));
    }
    line.insert(QStringLiteral("widgets"), widgets);
    // The JSON is compact, with a newline added, so each described focus change is one line of the
    // file.
    return QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
}

void LayoutProbe::write()
{
    m_file.write(describe());
    m_file.flush();
}

}  // namespace krb
