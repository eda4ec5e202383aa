/*
 * Formats message-box texts: boxText normalises line breaks, and the two refusal texts append
 * fixed result and remedy lines before being shown in an error box.
 */
#include "app_core/message_layer.h"

namespace krb {

namespace {

QString withRemedies(const QString& text, const QString (&lines)[3])
{
    QString out = text;
    // Two "\r" before each line give a blank line between lines once boxText turns each "\r" into
    // "\n".
    for (const QString& line : lines) out += QStringLiteral("\r\r") + line;
    return out + QLatin1Char('\r');
}

}  // namespace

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
        // A pair counts once only when its second character is the other kind, so "\r\r" gives two
        // breaks. Example: "a\r\n\r\nb" becomes "a\n\nb".
        const QChar partner = c == u'\r' ? u'\n' : u'\r';
        if (i + 1 < text.size() && text.at(i + 1) == partner) ++i;
    }
    return out;
}

QString secondStartText()
{
    return QStringLiteral("同一プログラムの複数起動はできません。\n\r\n\r強制終了します。");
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
