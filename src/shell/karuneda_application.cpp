/*
 * Turns a TableError that escapes event delivery into an error message shown through the message
 * layer, when one is set, and reports the event as handled. It also switches the application's
 * default font to the first installed Japanese family.
 */
#include "shell/karuneda_application.h"

#include "data/table_error.h"
#include <QWidget>  // before messages.h, whose QPointer<QWidget> needs it

#include "platform/japanese_fonts.h"
#include "shell/installed_family.h"
#include "shell/messages.h"

#include <QFont>

namespace krb {

KarunedaApplication::KarunedaApplication(int& argc, char** argv) : QApplication(argc, argv)
{
}

bool KarunedaApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const TableError& e) {
        if (m_messages) m_messages->error(e.message());
        return true;
    }
}

QString KarunedaApplication::useJapaneseFont()
{
    const QString family = firstInstalledFamily(screenFontFamilies());
    if (family.isEmpty()) return {};
    QFont font(family);
    // Keeps the current default point size, so only the family changes.
    font.setPointSize(QApplication::font().pointSize());
    QApplication::setFont(font);
    return family;
}

}  // namespace krb
