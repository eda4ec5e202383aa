#include "shell/messages.h"

#include <QAbstractButton>
#include <QDialog>
#include <QMessageBox>

namespace krb {

namespace {

QMessageBox::StandardButton runBox(QWidget* parent, QMessageBox::Icon icon,
                                   const QString& text, const QString& title,
                                   QMessageBox::StandardButtons buttons,
                                   QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title.isEmpty() ? QtMessageLayer::defaultTitle() : title,
                    boxText(text), buttons, parent);
    const std::pair<QMessageBox::StandardButton, QString> captions[] = {
        {QMessageBox::Ok, QStringLiteral("OK")},
        {QMessageBox::Yes, QStringLiteral("はい(&Y)")},
        {QMessageBox::No, QStringLiteral("いいえ(&N)")},
        {QMessageBox::Cancel, QStringLiteral("キャンセル")},
    };
    for (const auto& [button, caption] : captions)
        if (QAbstractButton* b = box.button(button)) b->setText(caption);
    box.setDefaultButton(defaultButton);
    if (buttons.testFlag(QMessageBox::Cancel)) box.setEscapeButton(QMessageBox::Cancel);
    else if (buttons.testFlag(QMessageBox::No)) box.setEscapeButton(QMessageBox::No);
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    return clicked == QMessageBox::NoButton ? defaultButton : clicked;
}

}  // namespace

// The texts break lines with carriage returns, line feeds or a pair of the two in either
// order; the boxes break on "\n" alone.
QString QtMessageLayer::defaultTitle()
{
    return QStringLiteral("カルネダ");
}

void QtMessageLayer::info(const QString& text, const QString& title)
{
    runBox(m_parent, QMessageBox::Information, text, title, QMessageBox::Ok, QMessageBox::Ok);
}

void QtMessageLayer::error(const QString& text, const QString& title)
{
    runBox(m_parent, QMessageBox::Critical, text, title, QMessageBox::Ok, QMessageBox::Ok);
}

void QtMessageLayer::confirm(const QString& text, const QString& title)
{
    runBox(m_parent, QMessageBox::Warning, text, title, QMessageBox::Ok, QMessageBox::Ok);
}

void QtMessageLayer::notice(const QString& text, const QString& title)
{
    runBox(m_parent, QMessageBox::Question, text, title, QMessageBox::Ok, QMessageBox::Ok);
}

bool QtMessageLayer::askYesNo(const QString& text, const QString& title, bool defaultYes)
{
    return runBox(m_parent, QMessageBox::Question, text, title,
                  QMessageBox::Yes | QMessageBox::No,
                  defaultYes ? QMessageBox::Yes : QMessageBox::No)
        == QMessageBox::Yes;
}

MessageLayer::Answer QtMessageLayer::askYesNoCancel(const QString& text, const QString& title)
{
    switch (runBox(m_parent, QMessageBox::Question, text, title,
                   QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Cancel;
    }
}

int QtMessageLayer::execDialog(QDialog& dialog)
{
    return dialog.exec();
}

}  // namespace krb
