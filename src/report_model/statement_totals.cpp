/*
 * Computes one member's statement totals by walking the sales table and then the purchase table
 * once each. It sums chosen currency fields with overflow checks and widens one slip-date span
 * that both sides share.
 */
#include "report_model/statement_totals.h"

#include "data/client_table.h"
#include "data/schema.h"

namespace krb {

namespace {

// Adds the fields of every row of table to the sums and widens the date span.
void sumRows(ClientTable& table, const QList<QPair<QString, Currency*>>& sums,
             StatementTotals& totals)
{
    if (!table.Active()) return;
    // The current row is saved and put back both after a full walk and after a thrown overflow, so
    // callers keep their position.
    const ClientTable::Bookmark place = table.GetBookmark();
    const Field date = table.FieldByName(schema::keisan::DempyoBi);
    try {
        for (table.First(); !table.Eof(); table.Next()) {
            for (const auto& [name, sum] : sums)
                *sum = inRange(sum->checkedAdd(table.FieldByName(name).AsCurrency()));
            const QString day = date.AsString();
            if (day < totals.earliestDate) totals.earliestDate = day;
            if (day > totals.latestDate) totals.latestDate = day;
        }
    } catch (...) {
        table.GotoBookmark(place);
        throw;
    }
    table.GotoBookmark(place);
}

}  // namespace

StatementTotals StatementTotals::of(ClientTable& sales, ClientTable& purchases)
{
    StatementTotals t;
    // The sentinel sorts above any yyyy/mm/dd text and the empty latestDate sorts below any, so
    // the first line sets both bounds.
    t.earliestDate = QStringLiteral("9999/99/99");
    const QString amount = schema::keisan::Kingaku;
    sumRows(sales, {{amount, &t.uriageGokei}, {schema::keisan::ZeiGaku, &t.uriageBukin}}, t);
    sumRows(purchases, {{amount, &t.kaiageGokei}}, t);
    t.sashihikiUriage = inRange(t.uriageGokei.checkedSubtract(t.uriageBukin));
    t.sashihikiShiharai = inRange(t.sashihikiUriage.checkedSubtract(t.kaiageGokei));
    return t;
}

}  // namespace krb
