/*
 * Runs a print loop over a counted list of items, asking through the message layer before the
 * first item and, while asking stays on, after each item. The answer decides whether to go on
 * asking, print the rest silently or stop. A failed item calls the error display, and the class it
 * returns as "1" ends the loop.
 */
#include "statements/print_confirmation.h"

#include "shell/messages.h"

#include <QStringList>

namespace krb {

PrintConfirmation::PrintConfirmation(MessageLayer& messages, std::function<bool(int)> print,
                                     std::function<QString()> showErrors)
    : m_messages(messages), m_print(std::move(print)), m_showErrors(std::move(showErrors))
{
}

QString PrintConfirmation::question()
{
    // The blanks line the button names up in the box's font; they are part of the text.
    const QStringList lines = {
        QStringLiteral(" 確認メッセージを表示しますか？"),
        QStringLiteral("   メッセージを表示して印刷する場合は、　　　        　[ は　い ] を押下。"),
        QStringLiteral("   メッセージを表示しないで連続印刷する場合は、     [ いいえ ] を押下。"),
        QStringLiteral("   強制的に印刷を中止する場合は、                [ キャンセル ] を押下。"),
    };
    QString text;
    for (const QString& line : lines) text += line + QStringLiteral("\r\r");
    return text;
}

bool PrintConfirmation::ask()
{
    switch (m_messages.askYesNoCancel(question())) {
    case MessageLayer::Answer::Yes: return true;
    // No turns asking off for the rest of this run but lets it continue; Cancel and any other
    // answer stop it.
    case MessageLayer::Answer::No: m_asking = false; return true;
    default: return false;
    }
}

int PrintConfirmation::run(int count)
{
    // Reset on each run, so a No given in an earlier run does not carry over.
    m_asking = true;
    int printed = 0;
    if (!ask()) return printed;
    for (int i = 0; i < count; ++i) {
        if (m_print(i)) ++printed;
        else if (m_showErrors() == QLatin1String("1")) break;
        if (m_asking && !ask()) break;
    }
    return printed;
}

}  // namespace krb
