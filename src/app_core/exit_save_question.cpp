/*
 * Composes the exit's yes/no question about unsaved files from a heading, one indented line per
 * failure, the consequence and a fixed closing question.
 */
#include "app_core/exit_save_question.h"

namespace krb {

QString ExitSaveQuestion::editsLost()
{
    return QStringLiteral("このまま終了すると、起動後にこれらの表に加えた変更は失われます。");
}

ExitSaveQuestion ExitSaveQuestion::parameterFile(const QString& path)
{
    ExitSaveQuestion question({path});
    question.m_heading = QStringLiteral("パラメータ設定ファイルを保存できませんでした。");
    question.setConsequence(QStringLiteral(
        "このまま終了すると、今回選んだ主催名や担当者などの設定は次の起動に残りません。"));
    return question;
}

QString ExitSaveQuestion::text() const
{
    QString text = m_heading + u'\n';
    for (const QString& failure : m_failures) text += QStringLiteral("  ") + failure + u'\n';
    // A blank line separates the failure list from the consequence, and another separates it from
    // the closing question.
    text += u'\n' + m_consequence + QStringLiteral("\n\n");
    text += QStringLiteral("保存せずに終了します。よろしいですか？\n"
                           "（「いいえ」で終了を取りやめます。）");
    return text;
}

}  // namespace krb
