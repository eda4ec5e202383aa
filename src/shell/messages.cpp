#include "shell/messages.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

namespace krb {

namespace {

// The widest line a box shows unwrapped. A box wraps its text once it is wider than about
// half the screen (500 pixels at most, icon and margins included), and its wrap breaks
// Japanese anywhere, inside a word too.
int unwrappedLineWidth(const QWidget* parent)
{
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->availableGeometry().width() : 1024;
    return qMin(screenWidth / 2, 500) - 120;
}

// Breaks every line wider than width after its last "。" or "、", or at its last blank,
// that still fits, so the box need not wrap it; a line without such a place stays whole.
QString breakLongLines(const QString& text, const QFontMetrics& metrics, int width)
{
    QStringList out;
    for (QString line : text.split(u'\n')) {
        while (metrics.horizontalAdvance(line) > width) {
            qsizetype cut = -1;  // the break comes before this index
            for (qsizetype i = 1; i < line.size(); ++i) {
                const QChar c = line.at(i - 1);
                const bool place = c == u'。' || c == u'、' || line.at(i) == u' ';
                if (!place) continue;
                if (metrics.horizontalAdvance(line.left(i)) > width) break;
                cut = i;
            }
            if (cut < 0) break;
            out << line.left(cut);
            line = line.mid(cut).trimmed();
        }
        out << line;
    }
    return out.join(u'\n');
}

QMessageBox::StandardButton runBox(QWidget* parent, QMessageBox::Icon icon,
                                   const QString& text, const QString& title,
                                   QMessageBox::StandardButtons buttons,
                                   QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title.isEmpty() ? QtMessageLayer::defaultTitle() : title,
                    boxText(text), buttons, parent);
    box.setText(breakLongLines(box.text(), QFontMetrics(box.font()), unwrappedLineWidth(parent)));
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
