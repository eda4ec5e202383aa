#include "app_core/exit_save_question.h"

namespace krb {

QString ExitSaveQuestion::editsLost()
{
    return QStringLiteral("このまま終了すると、起動後にこれらの表に加えた変更は失われます。");
}

QString ExitSaveQuestion::text() const
{
    QString text = QStringLiteral("次の表ファイルを保存できませんでした。\n");
    for (const QString& failure : m_failures) text += QStringLiteral("  ") + failure + u'\n';
    text += u'\n' + m_consequence + QStringLiteral("\n\n");
    text += QStringLiteral("保存せずに終了します。よろしいですか？\n"
                           "（「いいえ」で終了を取りやめます。）");
    return text;
}

}  // namespace krb
