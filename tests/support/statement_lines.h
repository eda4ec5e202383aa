#pragma once

#include "data/client_table.h"
#include "member_rows.h"

#include <QString>

namespace krb::test {

// One line of the statement table as tests write it. Empty values stay null; 明細区分 is
// "K" and レコード削除フラグ "0". Every value has its default, so a test names only the
// leading values it needs.
struct StatementLine
{
    QString organizer = {};    // 主催名
    QString date = {};         // 伝票日付, "yyyy/mm/dd"
    QString slip = {};         // 伝票番号
    QString lineNo = {};       // 明細行番, "101"
    QString sellerCode = {};   // 会員コード
    QString sellerName = {};   // 会員名
    QString seller = {};       // 会員名略称
    QString buyerCode = {};    // 売買先コード
    QString buyerName = {};    // 売買先名
    QString buyer = {};        // 売買先略称
    QString product = {};      // 商品名
    QString quantity = {};     // 数量
    QString price = {};        // 単価
    QString amount = {};       // 金額
    QString commission = {};   // 消費税額
    QString staffCode = {};    // 担当者コード
    QString staffName = {};    // 担当者名
    QString productCode = {};  // 商品コード

    // Sets the seller's code, name and abbreviation.
    StatementLine& soldBy(const Member& m);
    // Sets the buyer's code, name and abbreviation.
    StatementLine& boughtBy(const Member& m);
};

// Appends line to a table in the statement layout (the main cdsKRB or a copy of it).
void appendStatementLine(ClientTable& statements, const StatementLine& line);

}  // namespace krb::test
