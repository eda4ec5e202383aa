/*
 * Implements the message layer for unattended runs. Each message becomes one UTF-8 line on the
 * device, every title is ignored, each question is logged together with the answer it receives,
 * and no dialog is ever run.
 */
#include "tools/console_messages.h"

#include <QDialog>
#include <QIODevice>

namespace krb {

void ConsoleMessages::write(const QString& text)
{
    // simplified() turns inner newlines and runs of whitespace into single spaces, so every
    // message takes exactly one output line.
    m_out.write((text.simplified() + u'\n').toUtf8());
}

void ConsoleMessages::info(const QString& text, const QString&)
{
    write(text);
}

void ConsoleMessages::error(const QString& text, const QString&)
{
    write(text);
}

void ConsoleMessages::confirm(const QString& text, const QString&)
{
    write(text);
}

bool ConsoleMessages::askYesNo(const QString& text, const QString&, bool)
{
    write(text + QStringLiteral(" → いいえ"));
    return false;
}

MessageLayer::Answer ConsoleMessages::askYesNoCancel(const QString& text, const QString&)
{
    write(text + QStringLiteral(" → キャンセル"));
    return Answer::Cancel;
}

int ConsoleMessages::execDialog(QDialog& dialog)
{
    Q_UNUSED(dialog);
    // The dialog is never shown, so the caller always sees the dialog as rejected.
    return QDialog::Rejected;
}

}  // namespace krb
