/*
 * Builders for statement rows. soldBy and boughtBy fill a StatementLine's seller or buyer code,
 * name and abbreviation from a Member and return the line, so calls can be chained.
 * appendStatementLine writes one line as a new row of a table in the statement layout.
 */
#include "statement_lines.h"

#include "data/schema.h"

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
    namespace k = schema::keisan;
    // Empty values are skipped, so those fields stay null rather than holding empty text.
    const auto set = [&t](const QString& name, const QString& value) {
        if (!value.isEmpty()) t.FieldByName(name).SetAsString(value);
    };
    // Append opens the new row that every set call below fills, and Post stores it; the line-kind
    // and deletion-flag values are fixed for every row.
    t.Append();
    set(k::ShusaiNM, l.organizer);
    set(k::DempyoBi, l.date);
    set(k::DempyoNo, l.slip);
    set(k::MeisaiKubun, QStringLiteral("K"));
    set(k::MeisaiGyoban, l.lineNo);
    set(k::KaiinCD, l.sellerCode);
    set(k::KaiinNM, l.sellerName);
    set(k::KaiinRyakusyo, l.seller);
    set(k::BaibaiCD, l.buyerCode);
    set(k::BaibaiNM, l.buyerName);
    set(k::BaibaiRyakusyo, l.buyer);
    set(k::SyohinCD, l.productCode);
    set(k::SyohinNM, l.product);
    set(k::Suryo, l.quantity);
    set(k::Tanka, l.price);
    set(k::Kingaku, l.amount);
    set(k::ZeiGaku, l.commission);
    set(k::TantoCD, l.staffCode);
    set(k::TantoNM, l.staffName);
    set(schema::audit::SakujoFlag, QStringLiteral("0"));
    t.Post();
}

}  // namespace krb::test
