/*
 * Puts a SystemError's cause into words for a message.
 */
#include "platform/system_error.h"

namespace krb {

QString SystemError::text() const
{
    switch (cause()) {
    case Cause::NotFound: return QStringLiteral("ファイルまたはフォルダがありません");
    case Cause::Exists: return QStringLiteral("同じ名前のファイルがあります");
    case Cause::NoSpace: return QStringLiteral("ディスクの空きがありません");
    case Cause::TooLarge: return QStringLiteral("ファイルが大きくなりすぎます");
    case Cause::Io: return QStringLiteral("ディスクの読み書きに失敗しました（入出力エラー）");
    case Cause::Permission: return QStringLiteral("アクセスが許可されていません");
    case Cause::NotAFile: return QStringLiteral("通常のファイルではありません");
    // These have no fixed words, so the system's description of the stored code is used.
    case Cause::None:
    case Cause::Other: break;
    }
    return QString::fromLocal8Bit(m_code.message());
}

}  // namespace krb
