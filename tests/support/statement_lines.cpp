#include "statement_lines.h"

namespace krb::test {

StatementLine& StatementLine::soldBy(const Member& m)
{
    sellerCode = m.code;
    sellerName = m.name;
    seller = m.abbr;
    return *this;
}

StatementLine& StatementLine::boughtBy(const Member& m)
{
    buyerCode = m.code;
    buyerName = m.name;
    buyer = m.abbr;
    return *this;
}

void appendStatementLine(ClientTable& t, const StatementLine& l)
{
    const auto set = [&t](const char* name, const QString& value) {
        if (!value.isEmpty()) t.FieldByName(QString::fromUtf8(name)).SetAsString(value);
    };
    t.Append();
    set("主催名", l.organizer);
    set("伝票日付", l.date);
    set("伝票番号", l.slip);
    set("明細区分", QStringLiteral("K"));
    set("明細行番", l.lineNo);
    set("会員コード", l.sellerCode);
    set("会員名", l.sellerName);
    set("会員名略称", l.seller);
    set("売買先コード", l.buyerCode);
    set("売買先名", l.buyerName);
    set("売買先略称", l.buyer);
    set("商品コード", l.productCode);
    set("商品名", l.product);
    set("数量", l.quantity);
    set("単価", l.price);
    set("金額", l.amount);
    set("消費税額", l.commission);
    set("担当者コード", l.staffCode);
    set("担当者名", l.staffName);
    set("レコード削除フラグ", QStringLiteral("0"));
    t.Post();
}

}  // namespace krb::test
