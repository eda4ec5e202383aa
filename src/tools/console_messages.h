#pragma once

#include "app_core/message_layer.h"

class QIODevice;

namespace krb {

// The message layer of a command run without anyone at the screen: every message is
// written to a device, every question is answered with No (Cancel where there is one),
// and no dialog opens.
class ConsoleMessages : public MessageLayer
{
public:
    explicit ConsoleMessages(QIODevice& out) : m_out(out) {}

    void info(const QString& text, const QString& title = {}) override;
    void error(const QString& text, const QString& title = {}) override;
    void confirm(const QString& text, const QString& title = {}) override;
    bool askYesNo(const QString& text, const QString& title = {},
                  bool defaultYes = true) override;
    Answer askYesNoCancel(const QString& text, const QString& title = {}) override;
    int execDialog(QDialog& dialog) override;

private:
    void write(const QString& text);

    QIODevice& m_out;
};

}  // namespace krb
