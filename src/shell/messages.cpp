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

QString withRemedies(const QString& text, const QString (&lines)[3])
{
    QString out = text;
    for (const QString& line : lines) out += QStringLiteral("\r\r") + line;
    return out + QLatin1Char('\r');
}

}  // namespace

// The texts break lines with carriage returns, line feeds or a pair of the two in either
// order; the boxes break on "\n" alone.
QString boxText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n') {
            out += c;
            continue;
        }
        out += u'\n';
        const QChar partner = c == u'\r' ? u'\n' : u'\r';
        if (i + 1 < text.size() && text.at(i + 1) == partner) ++i;
    }
    return out;
}

QString secondStartText()
{
    return QStringLiteral("同一プログラムの複数起動はできません。\n\r\n\r強制終了します。");
}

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

QString procErrText(const QString& text)
{
    static const QString lines[3] = {
        QStringLiteral("< 結果 >  指定プログラムでの同時処理は禁止されています。"),
        QStringLiteral("< 対策1>  表示されている画面を全て閉じて下さい。  "),
        QStringLiteral("< 対策2>  上記以外は管理者に報告してください。    "),
    };
    return withRemedies(text, lines);
}

QString sysErrText(const QString& text)
{
    static const QString lines[3] = {
        QStringLiteral("< 結果 >  この画面での同時処理はシステム管理者によって禁止されています。 "),
        QStringLiteral("< 対策1>  いずれかの画面だけを起動して作業を行ってください。　　　　     "),
        QStringLiteral("< 対策2>  上記以外はシステムに異常が考えられますので、"
                       "管理者に報告してください。 "),
    };
    return withRemedies(text, lines);
}

void MesProcErr(MessageLayer& messages, const QString& text)
{
    messages.error(procErrText(text), QStringLiteral("処理エラー"));
}

void MesSysErr(MessageLayer& messages, const QString& text)
{
    messages.error(sysErrText(text), QStringLiteral("システムエラー"));
}

}  // namespace krb
