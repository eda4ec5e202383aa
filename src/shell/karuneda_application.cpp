#include "shell/karuneda_application.h"

#include "data/table_error.h"
#include <QWidget>  // before messages.h, whose QPointer<QWidget> needs it

#include "shell/messages.h"

#include <QFontDatabase>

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
    const QStringList families = QFontDatabase::families();
    for (const QString& family :
         {QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Sans JP"),
          QStringLiteral("IPAGothic"), QStringLiteral("TakaoGothic")}) {
        if (!families.contains(family)) continue;
        QFont font(family);
        font.setPointSize(QApplication::font().pointSize());
        QApplication::setFont(font);
        return family;
    }
    return {};
}

}  // namespace krb
