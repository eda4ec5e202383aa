#pragma once

#include <QApplication>

namespace krb {

class MessageLayer;

// The application object. A TableError that escapes an event handler (a value a
// data-bound field refuses, for instance) is shown as an error message instead of ending
// the program; the event counts as handled.
class KarunedaApplication : public QApplication
{
    Q_OBJECT

public:
    KarunedaApplication(int& argc, char** argv);

    // Where escaped errors are shown; nothing is shown while it is null.
    void setMessageLayer(MessageLayer* messages) { m_messages = messages; }

    bool notify(QObject* receiver, QEvent* event) override;

    // Makes the first installed of the screens' Japanese faces (screenFontFamilies) the
    // default; gives its family or "" when none is installed.
    static QString useJapaneseFont();

private:
    MessageLayer* m_messages = nullptr;
};

}  // namespace krb
