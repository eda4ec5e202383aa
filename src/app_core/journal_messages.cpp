/*
 * Builds the fixed journal texts, filling in the request count, reason and set-aside path the
 * caller passes.
 */
#include "app_core/journal_messages.h"

namespace krb::journalmsg {

QString restored(int requests)
{
    return QStringLiteral("前回は表ファイルを保存せずに終了していました。\n"
                          "ジャーナル（KRB.JNL）から %1 件の更新を復元しました。")
        .arg(requests);
}

QString replayStopped(int requests, const QString& problem, const QString& asidePath)
{
    // arg(problem, asidePath) fills %2 and %3 in one pass, so a "%" inside the problem text is
    // never taken for a later placeholder.
    return QStringLiteral("ジャーナル（KRB.JNL）からの復元を途中で止めました（%1 件復元）。\n"
                          "%2\n元のジャーナルは %3 に残してあります。")
        .arg(requests).arg(problem, asidePath);
}

QString cannotOpen(const QString& reason)
{
    return QStringLiteral("ジャーナル（KRB.JNL）を使えないため、起動できません。\n%1").arg(reason);
}

QString keptInJournal()
{
    return QStringLiteral("これらの表への更新はジャーナル（KRB.JNL）に残っています。");
}

QString unreadableKeptInJournal()
{
    return QStringLiteral("読み込めなかった表ファイルは保存していません。"
                          "今回の更新はジャーナル（KRB.JNL）に残っています。");
}

}  // namespace krb::journalmsg
