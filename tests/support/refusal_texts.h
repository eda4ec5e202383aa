#pragma once

#include <QString>

namespace krb::test {

// The remedy lines the two refusal boxes add below their text, as the user reads them.
inline const QString kProcErrLines = QStringLiteral(
    "\r\r< 結果 >  指定プログラムでの同時処理は禁止されています。"
    "\r\r< 対策1>  表示されている画面を全て閉じて下さい。  "
    "\r\r< 対策2>  上記以外は管理者に報告してください。    \r");
inline const QString kSysErrLines = QStringLiteral(
    "\r\r< 結果 >  この画面での同時処理はシステム管理者によって禁止されています。 "
    "\r\r< 対策1>  いずれかの画面だけを起動して作業を行ってください。　　　　     "
    "\r\r< 対策2>  上記以外はシステムに異常が考えられますので、管理者に報告してください。 \r");

}  // namespace krb::test
