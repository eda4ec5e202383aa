/*
 * Answers the read-only statement queries and empties the numbering table. Each query hands run()
 * a lambda that receives a Scan. The lambda narrows the scan's filter by period or equal
 * conditions, walks the passing statement rows with forEachRow, and returns the filled packets.
 * Groups are keyed by column pool ids. A group's first row met in the scan supplies the texts
 * copied into its result row, so result rows follow the order in which their keys first appear.
 */
#include "data/statement_queries.h"

#include "data/main_tables.h"
#include "data/schema.h"
#include "data/statement_scan.h"

namespace krb::ops {

using namespace scan;
namespace k = schema::keisan;

// Lists one row per distinct organizer, date, slip number and seller short name among the rows in
// the period that match the requested slip number. The member code and name come from the first
// row of each key.
int GetDempyoIchiran(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results)
{
    const std::vector<FieldDefs> layouts = callerLayouts(results, 1);
    return run(ctx, input, results, layouts, [&](Scan& scan) -> QList<DataPacket> {
        namespace o = schema::slipMemberList;
        ResultWriter out(layouts[0]);
        const int oOrg = out.column(o::ShusaiNM);
        const int oDate = out.column(o::DempyoBi);
        const int oSlip = out.column(o::DempyoNo);
        const int oShort = out.column(o::Ryakusyo);
        const int oCode = out.column(o::Code);
        const int oName = out.column(o::Meisyo);

        const Statements& st = scan.statements;
        const Column& org = st.text(k::ShusaiNM);
        const Column& date = st.text(k::DempyoBi);
        const Column& slip = st.text(k::DempyoNo);
        const Column& seller = st.text(k::KaiinRyakusyo);

        scan.filterByPeriod();
        // Unlike GetDempyoMeisai, this query compares the slip-number condition trimmed.
        scan.filter.equal(k::DempyoNo, scan.conditions.trimmed(schema::queryConditions::DempyoNo));

        KeyIndex<4> seen;
        std::vector<uint32_t> firstRows;
        scan.forEachRow([&](uint32_t r) {
            bool isNew = false;
            // The value stored with a new key is the index its entry will get, and isNew reports
            // whether the key was new. Only then is the row kept, so each key keeps its first row.
            seen.insert({org.ids()[r], date.ids()[r], slip.ids()[r], seller.ids()[r]},
                        uint32_t(firstRows.size()), isNew);
            if (isNew) firstRows.push_back(r);
        });

        out.resize(firstRows.size());
        const std::pair<int, const Column*> copies[] = {
            {oOrg, &org},   {oDate, &date}, {oSlip, &slip}, {oShort, &seller},
            {oCode, &st.text(k::KaiinCD)},  {oName, &st.text(k::KaiinNM)},
        };
        // Each listed column is copied from the kept first rows, one result row per key.
        for (const auto& [col, src] : copies) copyText(out, col, *src, firstRows);
        return {out.take()};
    });
}

// Lists each member met per organizer within the period, whether as seller or as buyer, in order
// of first appearance. The slip-number column is left empty.
int GetKaiinIchiran(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results)
{
    const std::vector<FieldDefs> layouts = callerLayouts(results, 1);
    return run(ctx, input, results, layouts, [&](Scan& scan) -> QList<DataPacket> {
        namespace o = schema::slipMemberList;
        ResultWriter out(layouts[0]);
        const int oOrg = out.column(o::ShusaiNM);
        const int oDate = out.column(o::DempyoBi);
        out.column(o::DempyoNo);  // written empty
        const int oShort = out.column(o::Ryakusyo);
        const int oCode = out.column(o::Code);
        const int oName = out.column(o::Meisyo);

        const Statements& st = scan.statements;
        const Column& org = st.text(k::ShusaiNM);
        const Column& date = st.text(k::DempyoBi);
        const Column& seller = st.text(k::KaiinRyakusyo);
        const Column& buyer = st.text(k::BaibaiRyakusyo);

        scan.filterByPeriod();

        // One entry per (organizer, short name): the statement row met first and
        // whether the name was met as the buyer there.
        struct Entry { uint32_t row; bool buyer; };
        ShortNameIds names(seller, buyer);
        KeyIndex<2> seen;
        std::vector<Entry> entries;
        scan.forEachRow([&](uint32_t r) {
            bool isNew = false;
            // Both inserts go into one index. The buyer id passes through names.ofBuyer, so a
            // member already listed as seller for that organizer gets no second entry, and the
            // reverse also holds. Because the seller is inserted first, a row whose seller and
            // buyer are the same member yields only the seller entry.
            seen.insert({org.ids()[r], seller.ids()[r]}, uint32_t(entries.size()), isNew);
            if (isNew) entries.push_back({r, false});
            seen.insert({org.ids()[r], names.ofBuyer(buyer.ids()[r])}, uint32_t(entries.size()),
                        isNew);
            if (isNew) entries.push_back({r, true});
        });

        out.resize(entries.size());
        TextCopier orgs(out, oOrg, org);
        TextCopier dates(out, oDate, date);
        TextCopier sellerShort(out, oShort, seller);
        TextCopier sellerCode(out, oCode, st.text(k::KaiinCD));
        TextCopier sellerName(out, oName, st.text(k::KaiinNM));
        TextCopier buyerShort(out, oShort, buyer, &sellerShort);
        TextCopier buyerCode(out, oCode, st.text(k::BaibaiCD), &sellerCode);
        TextCopier buyerName(out, oName, st.text(k::BaibaiNM), &sellerName);
        // Each entry copies its short name, code and name from the side it was met on: the seller
        // columns or the buyer columns.
        for (uint32_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            orgs.copy(i, e.row);
            dates.copy(i, e.row);
            (e.buyer ? buyerShort : sellerShort).copy(i, e.row);
            (e.buyer ? buyerCode : sellerCode).copy(i, e.row);
            (e.buyer ? buyerName : sellerName).copy(i, e.row);
        }
        return {out.take()};
    });
}

// Returns every column of the rows of one slip. The four conditions are used as stored, untrimmed,
// and each is compared with the statement column of the same name.
int GetDempyoMeisai(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results)
{
    return run(ctx, input, results, statementLayouts(ctx, 1), [&](Scan& scan) {
        // Conditions and statement columns share their names here.
        for (const FieldName name : {k::ShusaiNM, k::DempyoBi, k::DempyoNo, k::KaiinRyakusyo})
            scan.filter.equal(name, scan.conditions.raw(name));

        std::vector<uint32_t> rows;
        scan.forEachRow([&](uint32_t r) { rows.push_back(r); });
        return QList<DataPacket>{scan.statements.result(rows)};
    });
}

int GetKeisanSyoMeisai(OperationContext& ctx, const DataPacket& input,
                       QList<DataPacket>& results)
{
    // Returns two packets from the rows in the period: sales, where the seller matches, and
    // purchases, where the buyer matches.
    return run(ctx, input, results, statementLayouts(ctx, 2), [&](Scan& scan) {
        const Column& seller = scan.statements.text(k::KaiinRyakusyo);
        const Column& buyer = scan.statements.text(k::BaibaiRyakusyo);

        scan.filterByPeriod();

        const QString name = scan.conditions.trimmed(schema::queryConditions::Ryakusyo);
        const bool anyone = name.isEmpty();
        // When a name is absent from a column's pool, find gives no id, and UINT32_MAX takes its
        // place in the comparison.
        const uint32_t sellerId = seller.pool().find(name).value_or(UINT32_MAX);
        const uint32_t buyerId = buyer.pool().find(name).value_or(UINT32_MAX);

        std::vector<uint32_t> sales;
        std::vector<uint32_t> purchases;
        scan.forEachRow([&](uint32_t r) {
            // A row can land in both lists when its seller and buyer both match. An empty name
            // sends every passing row to both.
            if (anyone || seller.ids()[r] == sellerId) sales.push_back(r);
            if (anyone || buyer.ids()[r] == buyerId) purchases.push_back(r);
        });
        return QList<DataPacket>{scan.statements.result(sales),
                                 scan.statements.result(purchases)};
    });
}

// Totals amount and tax per organizer, date and member, with sales keyed by seller and purchases
// keyed by buyer. Each side fills its own packet from the layout at the same position.
int GetNichiSyukei(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results)
{
    const std::vector<FieldDefs> layouts = callerLayouts(results, 2);
    return run(ctx, input, results, layouts, [&](Scan& scan) {
        namespace o = schema::dailyTotals;
        const Statements& st = scan.statements;
        const Column& org = st.text(k::ShusaiNM);
        const Column& date = st.text(k::DempyoBi);
        const Column& seller = st.text(k::KaiinRyakusyo);
        const Column& buyer = st.text(k::BaibaiRyakusyo);
        const Column& amount = st.money(k::Kingaku);
        const Column& tax = st.money(k::ZeiGaku);

        // Sales (keyed by seller) and purchases (keyed by buyer): the statement columns
        // each side copies into result columns of the same name, and its totals.
        struct Side
        {
            const Column& shortName;
            QStringList copied;  // statement columns, copied into columns of the same name
            // Keyed by three pool ids. Each entry keeps the first row of its key along with the
            // running amount and tax sums.
            KeyedSums<3> sums;
        };
        const QStringList common{k::ShusaiNM, k::DempyoBi, k::TantoCD, k::TantoNM};
        Side sides[2] = {
            {seller, common + QStringList{k::KaiinCD, k::KaiinNM, k::KaiinRyakusyo},
             {amount, tax}},
            {buyer, common + QStringList{k::BaibaiCD, k::BaibaiNM, k::BaibaiRyakusyo},
             {amount, tax}},
        };
        ResultWriter outs[2] = {ResultWriter(layouts[0]), ResultWriter(layouts[1])};
        // Every copied column and both total columns are requested on each writer before any row
        // is written.
        for (int s = 0; s < 2; ++s) {
            for (const QString& c : sides[s].copied) outs[s].column(c);
            outs[s].column(o::SoGokei);
            outs[s].column(o::SoZeiGaku);
        }

        namespace c = schema::queryConditions;
        scan.filter.equal(k::ShusaiNM, scan.conditions.trimmed(c::ShusaiNM));
        scan.filter.equal(k::DempyoBi, scan.conditions.trimmed(c::DempyoBi));
        const QString name = scan.conditions.trimmed(c::Ryakusyo);
        const bool anyone = name.isEmpty();
        const uint32_t wanted[2] = {seller.pool().find(name).value_or(UINT32_MAX),
                                    buyer.pool().find(name).value_or(UINT32_MAX)};

        scan.forEachRow([&](uint32_t r) {
            for (int s = 0; s < 2; ++s) {
                const uint32_t who = sides[s].shortName.ids()[r];
                // Each side filters on its own short-name column, so a row can add to both sides'
                // sums.
                if (anyone || who == wanted[s])
                    sides[s].sums.add({org.ids()[r], date.ids()[r], who}, r);
            }
        });

        QList<DataPacket> filled;
        for (int s = 0; s < 2; ++s) {
            ResultWriter& out = outs[s];
            const std::vector<Sums>& entries = sides[s].sums.entries();
            out.resize(entries.size());
            std::vector<uint32_t> firstRows;
            // The first row of each key supplies the copied texts; the totals come from the sums.
            for (const Sums& e : entries) firstRows.push_back(e.row);
            for (const QString& c : sides[s].copied)
                copyText(out, out.column(c), st.text(c), firstRows);
            const int total = out.column(o::SoGokei);
            const int totalTax = out.column(o::SoZeiGaku);
            for (uint32_t i = 0; i < entries.size(); ++i) {
                out.setMoney(total, i, entries[i].amount);
                out.setMoney(totalTax, i, entries[i].tax);
            }
            filled.append(out.take());
        }
        return filled;
    });
}

// Totals sales and purchases per organizer and member over the period. Each member gets one row
// carrying both totals.
int GetKikanSyukei(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results)
{
    const std::vector<FieldDefs> layouts = callerLayouts(results, 1);
    return run(ctx, input, results, layouts, [&](Scan& scan) -> QList<DataPacket> {
        namespace o = schema::periodTotals;
        ResultWriter out(layouts[0]);
        const int oOrg = out.column(o::ShusaiNM);
        const int oStaffCode = out.column(o::TantoCD);
        const int oStaffName = out.column(o::TantoNM);
        const int oShort = out.column(o::KaiinRyakusyo);
        const int oCode = out.column(o::KaiinCD);
        const int oName = out.column(o::KaiinNM);
        const int oMin = out.column(o::SaisyoHizuke);
        const int oMax = out.column(o::SaidaiHizuke);
        const int oTotal = out.column(o::SoGokei);
        const int oTax = out.column(o::SoZeiGaku);
        const int oBuyMin = out.column(o::BaibaiSaisyoHizuke);
        const int oBuyMax = out.column(o::BaibaiSaidaiHizuke);
        const int oBuyTotal = out.column(o::BaibaiSoGokei);
        const int oBuyTax = out.column(o::BaibaiSoZeiGaku);

        const Statements& st = scan.statements;
        const Column& org = st.text(k::ShusaiNM);
        const Column& date = st.text(k::DempyoBi);
        const Column& seller = st.text(k::KaiinRyakusyo);
        const Column& buyer = st.text(k::BaibaiRyakusyo);
        const Column& amount = st.money(k::Kingaku);
        const Column& tax = st.money(k::ZeiGaku);

        scan.filterByPeriod();

        // The earliest and latest dates are over every passing row, not per member.
        std::vector<uint8_t> dateSeen(date.pool().size(), 0);
        ShortNameIds names(seller, buyer);
        KeyedSums<2> sales(amount, tax);
        KeyedSums<2> purchases(amount, tax);
        scan.forEachRow([&](uint32_t r) {
            dateSeen[date.ids()[r]] = 1;
            sales.add({org.ids()[r], seller.ids()[r]}, r);
            purchases.add({org.ids()[r], names.ofBuyer(buyer.ids()[r])}, r);
        });
        // Dates are compared as text. If no row passes, both values keep their starting texts.
        QString earliest = QStringLiteral("9999/99/99");
        QString latest;
        for (uint32_t id = 0; id < dateSeen.size(); ++id) {
            if (!dateSeen[id]) continue;
            const QString& d = date.pool().at(id);
            if (QString::compare(earliest, d) > 0) earliest = d;
            if (QString::compare(latest, d) < 0) latest = d;
        }

        // Result rows: every seller in order of first sale, then buyers who did not sell.
        struct Row { uint32_t source; bool fromSales; MoneySum amount; MoneySum tax; };
        std::vector<Row> rows;
        // Seller rows come first and in the same order as sales.entries(). As a result, an index
        // found in sales.index() is also the position of that seller's row.
        for (const Sums& s : sales.entries()) rows.push_back({s.row, true, {}, {}});
        // A member's purchases are added to their seller row when one exists for the same
        // organizer. Otherwise the purchases start a new row, appended after all seller rows.
        for (const Sums& p : purchases.entries()) {
            const uint32_t i = sales.index().find({org.ids()[p.row],
                                                   names.ofBuyer(buyer.ids()[p.row])});
            if (i == KeyIndex<2>::kEmpty) {
                rows.push_back({p.row, false, p.amount, p.tax});
                continue;
            }
            rows[i].amount.add(p.amount);
            rows[i].tax.add(p.tax);
        }

        out.resize(rows.size());
        TextCopier orgs(out, oOrg, org);
        TextCopier staffCode(out, oStaffCode, st.text(k::TantoCD));
        TextCopier staffName(out, oStaffName, st.text(k::TantoNM));
        TextCopier sellerShort(out, oShort, seller);
        TextCopier sellerCode(out, oCode, st.text(k::KaiinCD));
        TextCopier sellerName(out, oName, st.text(k::KaiinNM));
        TextCopier buyerShort(out, oShort, buyer, &sellerShort);
        TextCopier buyerCode(out, oCode, st.text(k::BaibaiCD), &sellerCode);
        TextCopier buyerName(out, oName, st.text(k::BaibaiNM), &sellerName);
        // Every row of one kind carries the same two dates: converted once, then repeated.
        uint32_t firstSalesRow = UINT32_MAX;
        uint32_t firstPurchaseRow = UINT32_MAX;
        // The first row of each kind writes both dates as text. Later rows of that kind repeat
        // that row's values instead of converting the dates again.
        const auto putDates = [&](int lo, int hi, uint32_t& first, uint32_t i) {
            if (first == UINT32_MAX) {
                first = i;
                out.setText(lo, i, earliest);
                out.setText(hi, i, latest);
            } else {
                out.repeat(lo, first, i);
                out.repeat(hi, first, i);
            }
        };
        for (uint32_t i = 0; i < rows.size(); ++i) {
            const Row& row = rows[i];
            orgs.copy(i, row.source);
            staffCode.copy(i, row.source);
            staffName.copy(i, row.source);
            (row.fromSales ? sellerShort : buyerShort).copy(i, row.source);
            (row.fromSales ? sellerCode : buyerCode).copy(i, row.source);
            (row.fromSales ? sellerName : buyerName).copy(i, row.source);
            if (row.fromSales) {
                putDates(oMin, oMax, firstSalesRow, i);
                // Only seller rows reach this branch, and they occupy indexes 0 up to the number
                // of sales entries. For those rows, i also indexes sales.entries().
                out.setMoney(oTotal, i, sales.entries()[i].amount);
                out.setMoney(oTax, i, sales.entries()[i].tax);
            } else {
                putDates(oBuyMin, oBuyMax, firstPurchaseRow, i);
            }
            // Seller rows carry the purchases added to them above, starting from an empty sum.
            // Buyer-only rows carry their own purchase sums.
            out.setMoney(oBuyTotal, i, row.amount);
            out.setMoney(oBuyTax, i, row.tax);
        }
        return {out.take()};
    });
}

// Empties the numbering table when it is active and leaves an inactive table untouched. Returns 0
// with no result packets.
int ClearSaiban(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results)
{
    Q_UNUSED(input);
    ClientTable& table = ctx.tables.cdsMainSaiban;
    if (table.Active()) table.EmptyDataSet();  // also drops a row left in the edit buffer
    results.clear();
    return 0;
}

}  // namespace krb::ops
