/*
 * Builds the packets that table-changing requests take, the way screens send them, and flattens
 * whole tables for comparison. Each builder creates a ClientTable in a known layout, adds rows and
 * returns its data through GetData. mark sets one work flag on the table's current row. allRows
 * walks every file table of a MainTables into text lines.
 */
#include "table_requests.h"

#include "statement_lines.h"

#include "data/client_table.h"
#include "data/main_tables.h"
#include "data/schema.h"
#include "data/table_layouts.h"

namespace krb::test {

namespace {

void mark(ClientTable& t, const QString& flag)
{
    // "U" picks update and "D" delete; any other flag, "I" or empty included, picks insert.
    const QString field = flag == QLatin1String("U")   ? schema::work::UpdateKB
                          : flag == QLatin1String("D") ? schema::work::DeleteKB
                                                       : schema::work::InsertKB;
    // Edits the current row, so it must be called right after that row is posted.
    t.Edit();
    t.FieldByName(field).SetAsString(QStringLiteral("1"));
    t.Post();
}

}  // namespace

DataPacket newSlipRequest(const QString& organizer, const QString& date, const QString& seller,
                          int lines)
{
    ClientTable work(QStringLiteral("cdsDTL"), layouts::keisan().fields);
    work.CreateDataSet();
    for (int i = 0; i < lines; ++i) {
        // Values go in StatementLine's field order and the product code stays empty. For lines = 2
        // the line numbers are 101 and 102 and the products are numbered 1 and 2; every line has
        // the same seller code, with seller as both name and abbreviation.
        StatementLine line{organizer, date, QStringLiteral("新規"),
                           QString::number(101 + i), QStringLiteral("00000001"),
                           seller, seller, QStringLiteral("00000002"), QStringLiteral("佐藤商店"),
                           QStringLiteral("佐藤"), QStringLiteral("茶碗 %1").arg(i + 1),
                           QStringLiteral("1"), QStringLiteral("1000"), QStringLiteral("1000"),
                           QStringLiteral("30"), QStringLiteral("0001"), QStringLiteral("担当")};
        appendStatementLine(work, line);
        // Each line is flagged for insertion right after it is appended, while it is still the
        // current row.
        mark(work, QStringLiteral("I"));
    }
    return work.GetData();
}

DataPacket memberLookupRequest(const QString& abbr)
{
    ClientTable in(QStringLiteral("cdsIn"), layouts::kaiin().fields);
    in.CreateDataSet();
    in.Append();
    in.FieldByName(schema::kaiin::KaiinRyakusyo).SetAsString(abbr);
    in.Post();
    return in.GetData();
}

DataPacket memberCommitRequest(const QString& flag, const QString& code, const QString& name,
                               const QString& abbr)
{
    ClientTable list(QStringLiteral("cdsDTL"), layouts::kaiin().fields);
    list.CreateDataSet();
    list.Append();
    list.FieldByName(schema::kaiin::KaiinCD).SetAsString(code);
    list.FieldByName(schema::kaiin::KaiinNM).SetAsString(name);
    list.FieldByName(schema::kaiin::KaiinRyakusyo).SetAsString(abbr);
    list.Post();
    mark(list, flag);
    return list.GetData();
}

QStringList allRows(MainTables& tables)
{
    QStringList out;
    for (ClientTable* t : tables.fileTables()) {
        out << QStringLiteral("[%1]").arg(t->Name());
        // An inactive table still gets its header line, so two sets of tables list the same tables
        // even when one is not open.
        if (!t->Active()) continue;
        for (t->First(); !t->Eof(); t->Next()) {
            QStringList values;
            for (int f = 0; f < t->FieldCount(); ++f) values << t->Fields(f).AsString();
            // One line per row, with its fields in the table's field order.
            out << values.join(u'|');
        }
    }
    return out;
}

}  // namespace krb::test
