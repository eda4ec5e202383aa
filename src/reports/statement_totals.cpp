/*
 * Totals a statement's sales and purchase lines in exact 64-bit currency. The sums are built with
 * overflow-checked addition and subtraction, and the earliest and latest 伝票日付 seen are tracked.
 * Any overflow clears every amount and marks the totals as not ok.
 */
#include "reports/statement_totals.h"

#include "data/client_table.h"

namespace krb {

namespace {

// Exact addition that reports instead of wrapping when the sum leaves the range.
bool add(Currency& sum, Currency value)
{
    int64_t raw = 0;
    // Works on the raw integer form, so cents never go through floating point.
    if (__builtin_add_overflow(sum.raw(), value.raw(), &raw)) return false;
    sum = Currency::fromRaw(raw);
    return true;
}

bool subtract(Currency a, Currency b, Currency* out)
{
    int64_t raw = 0;
    if (__builtin_sub_overflow(a.raw(), b.raw(), &raw)) return false;
    *out = Currency::fromRaw(raw);
    return true;
}

// Adds the fields of every row of table to the sums and widens the date span.
bool sumRows(ClientTable& table, const QList<QPair<QString, Currency*>>& sums,
             StatementTotals& totals)
{
    // An inactive table counts as no rows and leaves the sums untouched.
    if (!table.Active()) return true;
    const ClientTable::Bookmark place = table.GetBookmark();
    const Field date = table.FieldByName(QStringLiteral("伝票日付"));
    bool ok = true;
    // The loop ends after the row that overflowed, but that row's date still widens the span.
    for (table.First(); ok && !table.Eof(); table.Next()) {
        for (const auto& [name, sum] : sums)
            ok = ok && add(*sum, table.FieldByName(name).AsCurrency());
        const QString day = date.AsString();
        // Dates are compared as strings, which orders them correctly only when they are
        // zero-padded year/month/day.
        if (day < totals.earliestDate) totals.earliestDate = day;
        if (day > totals.latestDate) totals.latestDate = day;
    }
    table.GotoBookmark(place);
    return ok;
}

}  // namespace

StatementTotals StatementTotals::of(ClientTable& sales, ClientTable& purchases)
{
    StatementTotals t;
    // This start value is above any real padded date, so the first row's date replaces it.
    t.earliestDate = QStringLiteral("9999/99/99");
    const QString amount = QStringLiteral("金額");
    // The steps short-circuit in order. Sales of 10000 with a 消費税額 of 1000 and purchases of 3000
    // give sashihikiUriage 9000 and sashihikiShiharai 6000.
    t.ok = sumRows(sales, {{amount, &t.uriageGokei},
                           {QStringLiteral("消費税額"), &t.uriageBukin}}, t)
           && sumRows(purchases, {{amount, &t.kaiageGokei}}, t)
           && subtract(t.uriageGokei, t.uriageBukin, &t.sashihikiUriage)
           && subtract(t.sashihikiUriage, t.kaiageGokei, &t.sashihikiShiharai);
    // The date span is left as it was even when the amounts are cleared.
    if (!t.ok)
        t.uriageGokei = t.uriageBukin = t.kaiageGokei = t.sashihikiUriage =
            t.sashihikiShiharai = Currency();
    return t;
}

}  // namespace krb
