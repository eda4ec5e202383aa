/*
 * Tests the statement query requests of LocalDataService against statement lines held in
 * cdsMainKeisan. Each test builds a one-row condition packet, hands the service result packets
 * shaped by the caller's layouts, and compares the returned rows as "a|b|c" text. init rebuilds
 * the tables and the service before every test and loads the small fixture, so changes a test
 * makes do not carry into the next one. A reference section recomputes each query by walking the
 * table through the Field API. A seeded random table then checks service output against that
 * reference under several index orders, and further tests check failures, overflow, truncation,
 * pending rows and clearing the numbering table.
 */
#include "data/client_table.h"
#include "data/data_service.h"
#include "data/local_data_service.h"
#include "data/main_tables.h"
#include "data/schema.h"
#include "data/table_layouts.h"
#include "statement_lines.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QTest>

#include <memory>
#include <random>

using namespace krb;

// Registers FieldDef with Qt's meta-type system, so values built from it can be stored in QVariant
// and in QTest data columns such as the QList<FieldDefs> column of failureEmptiesEveryResult.
Q_DECLARE_METATYPE(krb::FieldDef)

namespace {

// Semicolon-separated index field names, with a trailing separator; this is the "full index" order
// in runsAndFullPassAgreeInEveryOrder.
const QString kFullIndex = QStringLiteral("主催名;伝票日付;会員名略称;伝票番号;明細区分;明細行番;");

// The code and full name that appendLine writes for a short name when it is used as a seller or a
// buyer.
struct Member
{
    QString code;
    QString name;
};

// Keyed by short name. QMap keeps its keys sorted, so keys() comes back in a fixed order, which
// the random test relies on. A short name that is not in the map gives a default Member with an
// empty code and an empty name.
const QMap<QString, Member>& members()
{
    static const QMap<QString, Member> m{
        {QStringLiteral("山田"), {QStringLiteral("00000001"), QStringLiteral("山田商店")}},
        {QStringLiteral("佐藤"), {QStringLiteral("00000002"), QStringLiteral("佐藤美術")}},
        {QStringLiteral("鈴木"), {QStringLiteral("00000003"), QStringLiteral("鈴木堂")}},
        {QStringLiteral("田中"), {QStringLiteral("00000004"), QStringLiteral("田中屋")}},
        {QStringLiteral("伊藤"), {QStringLiteral("00000005"), QStringLiteral("伊藤画廊")}},
        {QStringLiteral("高橋"), {QStringLiteral("00000006"), QStringLiteral("高橋書房")}},
    };
    // A function-local static, so the map is built once on first use and shared by every later
    // call.
    return m;
}

// One statement line. Seller and buyer columns come from members() unless the seller
// code or name is given; an empty tax stays null.
struct Line
{
    // Text exactly as the StatementLine receives it. seller and buyer are short names that are
    // looked up in members(); tax becomes the commission.
    QString org, date, slip, lineNo, seller, buyer, amount, tax, staff;
    QString product;
    // When this is non-empty, it replaces the seller's code from members(). sellerName works the
    // same way for the name.
    QString sellerCode = {};
    QString sellerName = {};
};

// Builds one test::StatementLine and appends it through test::appendStatementLine. Quantity is
// always "1", price and amount both take l.amount, and commission takes l.tax.
void appendLine(ClientTable& t, const Line& l)
{
    const Member seller = members().value(l.seller);
    const Member buyer = members().value(l.buyer);
    test::StatementLine line;
    line.organizer = l.org;
    line.date = l.date;
    line.slip = l.slip;
    line.lineNo = l.lineNo;
    // The override exists so that one member can appear under two codes. The fixture's P7 line
    // sells as 00000044, while 田中's purchase lines keep 00000004.
    line.sellerCode = l.sellerCode.isEmpty() ? seller.code : l.sellerCode;
    line.sellerName = l.sellerName.isEmpty() ? seller.name : l.sellerName;
    line.seller = l.seller;
    line.buyerCode = buyer.code;
    line.buyerName = buyer.name;
    line.buyer = l.buyer;
    line.product = l.product;
    line.quantity = QStringLiteral("1");
    line.price = l.amount;
    line.amount = l.amount;
    line.commission = l.tax;
    line.staffCode = l.staff;
    // An empty staff code leaves the staff name null. Otherwise the name is "担当" followed by the
    // code, e.g. "0002" gives "担当0002", as the expected totals show.
    line.staffName = l.staff.isEmpty() ? QString() : QStringLiteral("担当") + l.staff;
    test::appendStatementLine(t, line);
}

// The small fixture, in index order (entered in reverse, so only the index orders it).
QList<Line> fixture()
{
    // Nine lines under two organizers (東京会 and 福岡会) over three dates. Products P1 to P9 give each
    // line a unique name, and tests compare that name alone.
    const auto T = QStringLiteral("東京会"), Y = QStringLiteral("福岡会");
    const auto d1 = QStringLiteral("2024/04/01"), d2 = QStringLiteral("2024/04/02"),
               d3 = QStringLiteral("2024/04/03");
    // Turns a UTF-8 literal into a QString, so the initializer lists below stay short.
    const auto L = [](const char* s) { return QString::fromUtf8(s); };
    return {
        {T, d1, L("000001"), L("101"), L("佐藤"), L("山田"), L("3000"), L("150"), L("0002"),
         L("P1")},
        {T, d1, L("000001"), L("102"), L("佐藤"), L("山田"), L("1500"), L("75"), L("0002"),
         L("P2")},
        {T, d1, L("000001"), L("101"), L("山田"), L("佐藤"), L("10000"), L("500"), L("0001"),
         L("P3")},
        {T, d1, L("000001"), L("102"), L("山田"), L("田中"), L("5000"), L("250"), L("0001"),
         L("P4")},
        {T, d1, L("000002"), L("101"), L("山田"), L("鈴木"), L("-2000"), L("-100"), L("0001"),
         L("P5")},
        {T, d2, L("000003"), L("101"), L("鈴木"), L("伊藤"), L("7000"), L("350"), L("0002"),
         L("P6")},
        // 田中 sells under a code and name differing from his purchase lines.
        {T, d3, L("000004"), L("101"), L("田中"), L("伊藤"), L("1000"), QString(), L("0001"),
         L("P7"), L("00000044"), L("田中屋（新）")},
        {Y, d1, L("000005"), L("101"), L("山田"), L("佐藤"), L("8000"), L("400"), L("0002"),
         L("P8")},
        {Y, d2, L("000006"), L("101"), L("佐藤"), L("鈴木"), L("6000"), L("300"), L("0001"),
         L("P9")},
    };
}

// Expands numbers to product names, e.g. {3, 4} gives {"P3", "P4"}.
QStringList products(std::initializer_list<int> numbers)
{
    QStringList p;
    for (int n : numbers) p << QStringLiteral("P%1").arg(n);
    return p;
}

// A packet with the layout's columns and no rows, used as a result packet the caller passes in.
DataPacket packetOf(const FieldDefs& fields)
{
    return DataPacket(ColumnStore(fields));
}

// A layout holding one row, as a caller might pass a table it used before.
DataPacket withOneRow(const FieldDefs& fields)
{
    // Writes "残り" into the first field of a single posted row. Tests pass this packet as a result
    // to check that the service drops rows the caller left in it.
    ClientTable t(QStringLiteral("cdsDTL"), fields);
    t.CreateDataSet();
    t.Append();
    t.Fields(0).SetAsString(QStringLiteral("残り"));
    t.Post();
    return t.GetData();
}

// Reads alternating name/value pairs into a single posted row of 50-character text fields. A
// trailing unpaired name is ignored by both loops. An empty list gives a packet with no fields.
DataPacket conditions(const QStringList& namesAndValues)
{
    FieldDefs fields;
    for (qsizetype i = 0; i + 1 < namesAndValues.size(); i += 2)
        fields << FieldDef::text(namesAndValues[i], 50);
    ClientTable t(QStringLiteral("cdsSearch"), fields);
    t.CreateDataSet();
    t.Append();
    for (qsizetype i = 0; i + 1 < namesAndValues.size(); i += 2)
        t.FieldByName(namesAndValues[i]).SetAsString(namesAndValues[i + 1]);
    t.Post();
    return t.GetData();
}

// Builds text FieldDefs from name/size pairs, in the order given.
FieldDefs texts(std::initializer_list<std::pair<FieldName, int>> list)
{
    FieldDefs f;
    for (const auto& [name, size] : list) f << FieldDef::text(name, size);
    return f;
}

// The result layout that both GetDempyoIchiran and GetKaiinIchiran fill. Its columns are in the
// same order as kListColumns.
FieldDefs listLayout()
{
    return texts({{schema::keisan::ShusaiNM, 50},
                  {schema::keisan::DempyoBi, 10},
                  {schema::keisan::DempyoNo, 6},
                  {schema::queryConditions::Ryakusyo, 10},
                  {schema::slipMemberList::Code, 8},
                  {schema::slipMemberList::Meisyo, 50}});
}

// The purchases layout uses the Baibai member columns, and the sales layout uses the Kaiin ones.
// Both end with the same two currency totals.
FieldDefs dailyLayout(bool purchases)
{
    FieldDefs f = purchases ? texts({{schema::keisan::ShusaiNM, 50},
                                     {schema::keisan::DempyoBi, 10},
                                     {schema::keisan::TantoCD, 4},
                                     {schema::keisan::TantoNM, 50},
                                     {schema::keisan::BaibaiCD, 8},
                                     {schema::keisan::BaibaiNM, 50},
                                     {schema::keisan::BaibaiRyakusyo, 10}})
                            : texts({{schema::keisan::ShusaiNM, 50},
                                     {schema::keisan::DempyoBi, 10},
                                     {schema::keisan::TantoCD, 4},
                                     {schema::keisan::TantoNM, 50},
                                     {schema::keisan::KaiinCD, 8},
                                     {schema::keisan::KaiinNM, 50},
                                     {schema::keisan::KaiinRyakusyo, 10}});
    return f << FieldDef::currency(schema::dailyTotals::SoGokei)
             << FieldDef::currency(schema::dailyTotals::SoZeiGaku);
}

// Fourteen columns. Indexes 0–7 are text, 8–9 are the sales totals, 10–11 are the purchase dates
// and 12–13 are the purchase totals. refKikanSyukei writes into out[i][12] and out[i][13] by these
// indexes.
FieldDefs periodLayout()
{
    FieldDefs f = texts({{schema::keisan::ShusaiNM, 50},
                         {schema::keisan::TantoCD, 4},
                         {schema::keisan::TantoNM, 50},
                         {schema::keisan::KaiinRyakusyo, 10},
                         {schema::keisan::KaiinCD, 8},
                         {schema::keisan::KaiinNM, 50},
                         {schema::periodTotals::SaisyoHizuke, 10},
                         {schema::periodTotals::SaidaiHizuke, 10}});
    f << FieldDef::currency(schema::dailyTotals::SoGokei)
      << FieldDef::currency(schema::dailyTotals::SoZeiGaku);
    f << texts({{schema::periodTotals::BaibaiSaisyoHizuke, 10},
                {schema::periodTotals::BaibaiSaidaiHizuke, 10}});
    f << FieldDef::currency(schema::periodTotals::BaibaiSoGokei)
      << FieldDef::currency(schema::periodTotals::BaibaiSoZeiGaku);
    return f;
}

// Takes the list by value and removes every field with that name. The caller's list is left
// unchanged.
FieldDefs without(FieldDefs fields, const QString& name)
{
    fields.removeIf([&](const FieldDef& f) { return f.name == name; });
    return fields;
}

// A null currency reads "-", while a null text field goes through AsString. Because of this, the
// expected strings can tell an empty total apart from a zero.
QString cellText(const Field& f)
{
    return f.IsNull() && f.DataType() != FieldType::Text ? QStringLiteral("-") : f.AsString();
}

// Rows of a packet as "a|b|c" over the given columns; a null number reads "-".
QStringList rowsOf(const DataPacket& packet, const QStringList& columns)
{
    // Loads the packet into a local table and reads every row from First to Eof. Cells follow the
    // order of the columns argument, not the packet's own field order.
    ClientTable t;
    t.SetData(packet);
    QStringList out;
    for (t.First(); !t.Eof(); t.Next()) {
        QStringList cells;
        for (const QString& c : columns) cells << cellText(t.FieldByName(c));
        out << cells.join(u'|');
    }
    return out;
}

QStringList fieldNames(const FieldDefs& fields)
{
    QStringList n;
    for (const FieldDef& f : fields) n << f.name;
    return n;
}

// The six listLayout columns, in layout order.
const QStringList kListColumns{schema::keisan::ShusaiNM,     schema::keisan::DempyoBi,
                               schema::keisan::DempyoNo,     schema::queryConditions::Ryakusyo,
                               schema::slipMemberList::Code, schema::slipMemberList::Meisyo};
// Product names are unique per line, so this single column is enough to identify which statement
// lines a request returned.
const QStringList kLineColumns{schema::keisan::SyohinNM};

// ---- reference: the table walked row by row through the Field API ---------------------

// A money value or total; nothing while only empty amounts went into it.
using Money = std::optional<Currency>;

// If one side is empty, the other side is returned, so plus(nothing, 150) gives 150 and two
// empties stay empty. Only when both sides hold a value are they added through checkedAdd.
Money plus(const Money& a, const Money& b)
{
    if (!a || !b) return a ? a : b;
    return a->checkedAdd(*b).value();
}

// Renders an empty Money as "-", the same text cellText gives a null currency field, so reference
// rows and service rows compare as equal strings.
QString moneyText(const Money& m)
{
    return m ? m->toString() : QStringLiteral("-");
}

// One table row as the reference queries need it. Seller and buyer hold short names from the
// KaiinRyakusyo and BaibaiRyakusyo columns.
struct RefRow
{
    QString org, date, slip, seller, sellerCode, sellerName, buyer, buyerCode, buyerName,
        staffCode, staffName, product;
    Money amount, tax;
};

// A null field becomes an empty Money, so rows without a commission add nothing to a total.
Money money(const Field& f)
{
    return f.IsNull() ? Money() : Money(f.AsCurrency());
}

// Reads rows in the table's current order, which is the index set just before. The reference
// results therefore follow the same order the service is expected to use. The cursor ends at Eof.
QList<RefRow> walk(ClientTable& t)
{
    QList<RefRow> rows;
    const auto s = [&](const QString& n) { return t.FieldByName(n).AsString(); };
    for (t.First(); !t.Eof(); t.Next()) {
        rows.append({s(schema::keisan::ShusaiNM), s(schema::keisan::DempyoBi),
                     s(schema::keisan::DempyoNo), s(schema::keisan::KaiinRyakusyo),
                     s(schema::keisan::KaiinCD), s(schema::keisan::KaiinNM),
                     s(schema::keisan::BaibaiRyakusyo), s(schema::keisan::BaibaiCD),
                     s(schema::keisan::BaibaiNM), s(schema::keisan::TantoCD),
                     s(schema::keisan::TantoNM), s(schema::keisan::SyohinNM),
                     money(t.FieldByName(schema::keisan::Kingaku)),
                     money(t.FieldByName(schema::keisan::ZeiGaku))});
    }
    return rows;
}

// The six conditions used in the random test. passes() looks only at org, from and to; each
// reference applies slip, name and day itself.
struct RefConditions
{
    QString org, from, to, slip, name, day;
};

// Dates compare as text, which orders yyyy/mm/dd correctly. An empty condition matches everything.
// A row with an empty date passes an end-only condition, because "" sorts before "2024/04/02", but
// fails any start condition. A start after the end matches nothing.
bool passes(const RefRow& r, const RefConditions& c)
{
    return (c.org.isEmpty() || r.org == c.org) && (c.from.isEmpty() || c.from <= r.date)
           && (c.to.isEmpty() || c.to >= r.date);
}

QString join(const QStringList& parts) { return parts.join(u'|'); }

// One output row for each organizer, date, slip and seller key, in first-met order. Code and name
// come from the first row for that key. The slip must match exactly, and the short-name condition
// plays no part.
QStringList refDempyoIchiran(const QList<RefRow>& rows, const RefConditions& c)
{
    QStringList keys, out;
    for (const RefRow& r : rows) {
        if (!passes(r, c) || (!c.slip.isEmpty() && r.slip != c.slip)) continue;
        const QString key = join({r.org, r.date, r.slip, r.seller});
        if (keys.contains(key)) continue;
        keys << key;
        out << join({r.org, r.date, r.slip, r.seller, r.sellerCode, r.sellerName});
    }
    return out;
}

// For each passing row, the seller is considered first, then the buyer. Each member appears once
// per organizer, with the date, code and name of the row where it was first met. The slip column
// is left empty.
QStringList refKaiinIchiran(const QList<RefRow>& rows, const RefConditions& c)
{
    QStringList keys, out;
    for (const RefRow& r : rows) {
        if (!passes(r, c)) continue;
        for (int side = 0; side < 2; ++side) {
            const QString& name = side ? r.buyer : r.seller;
            if (keys.contains(join({r.org, name}))) continue;
            keys << join({r.org, name});
            out << join({r.org, r.date, QString(), name, side ? r.buyerCode : r.sellerCode,
                         side ? r.buyerName : r.sellerName});
        }
    }
    return out;
}

// Sums for one group, together with the first row met for it. That row supplies the group's staff,
// code and name.
struct Total
{
    RefRow first;
    Money amount, tax;
};

// Adds r to the total of key, creating it in first-met order.
void addTo(QStringList& keys, QList<Total>& totals, const QString& key, const RefRow& r)
{
    qsizetype i = keys.indexOf(key);
    if (i < 0) {
        keys << key;
        totals.append({r, {}, {}});
        i = totals.size() - 1;
    }
    totals[i].amount = plus(totals[i].amount, r.amount);
    totals[i].tax = plus(totals[i].tax, r.tax);
}

// Returns two lists: side 0 groups sales by organizer, date and seller, and side 1 groups
// purchases by buyer. Only the exact day is used, not the date range. For example, 東京会 on
// 2024/04/01 gives 山田 sales of 10000 + 5000 − 2000 = 13000 and tax 650.
QList<QStringList> refNichiSyukei(const QList<RefRow>& rows, const RefConditions& c)
{
    QList<QStringList> out;
    for (int side = 0; side < 2; ++side) {
        QStringList keys;
        QList<Total> totals;
        for (const RefRow& r : rows) {
            const QString& name = side ? r.buyer : r.seller;
            if ((c.org.isEmpty() || r.org == c.org) && (c.day.isEmpty() || r.date == c.day)
                && (c.name.isEmpty() || name == c.name))
                addTo(keys, totals, join({r.org, r.date, name}), r);
        }
        QStringList lines;
        for (const Total& t : totals) {
            const RefRow& f = t.first;
            lines << join({f.org, f.date, f.staffCode, f.staffName,
                           side ? f.buyerCode : f.sellerCode, side ? f.buyerName : f.sellerName,
                           side ? f.buyer : f.seller, moneyText(t.amount),
                           moneyText(t.tax)});
        }
        out << lines;
    }
    return out;
}

// lo and hi are the earliest and latest dates over all passing rows, and every member's row shares
// them. lo starts above any real date and hi starts empty. If no row passes, nothing is output, so
// those starting values never appear. A passing row with an empty date makes lo empty.
QStringList refKikanSyukei(const QList<RefRow>& rows, const RefConditions& c)
{
    QString lo = QStringLiteral("9999/99/99"), hi;
    QStringList sellerKeys, buyerKeys;
    QList<Total> sales, purchases;
    for (const RefRow& r : rows) {
        if (!passes(r, c)) continue;
        lo = std::min(lo, r.date);
        hi = std::max(hi, r.date);
        addTo(sellerKeys, sales, join({r.org, r.seller}), r);
        addTo(buyerKeys, purchases, join({r.org, r.buyer}), r);
    }
    const QString none = QStringLiteral("-");
    QList<QStringList> out;  // in the order of periodLayout()
    // Sales rows come first, in first-met order. Their purchase columns start empty, with "-"
    // totals, and are filled in below when the same member also bought.
    for (const Total& t : sales) {
        const RefRow& f = t.first;
        out.append({f.org, f.staffCode, f.staffName, f.seller, f.sellerCode, f.sellerName, lo, hi,
                    moneyText(t.amount), moneyText(t.tax), QString(), QString(), none, none});
    }
    for (qsizetype p = 0; p < purchases.size(); ++p) {
        const Total& t = purchases[p];
        // Looks up the buyer's organizer|name key among the sellers. If it is found, the purchase
        // totals go onto that seller's row, and no separate row is added.
        const qsizetype i = sellerKeys.indexOf(buyerKeys[p]);
        if (i >= 0) {
            const auto add = [&](const QString& had, const Money& v) {
                // Turns the existing cell text back into Money ("-" becomes empty), then adds. For
                // example, 東京会 山田 bought 3000 + 1500 = 4500 with tax 225, and these go into
                // columns 12 and 13 of his sales row.
                return moneyText(plus(had == none ? Money() : Currency::parse(had), v));
            };
            out[i][12] = add(out[i][12], t.amount);
            out[i][13] = add(out[i][13], t.tax);
            continue;
        }
        // A buyer who never sold gets a row from its first purchase line. The sales dates are
        // empty, the sales totals are "-", and lo and hi sit in the purchase date pair.
        const RefRow& f = t.first;
        out.append({f.org, f.staffCode, f.staffName, f.buyer, f.buyerCode, f.buyerName,
                    QString(), QString(), none, none, lo, hi, moneyText(t.amount),
                    moneyText(t.tax)});
    }
    QStringList lines;
    for (const QStringList& o : out) lines << join(o);
    return lines;
}

}  // namespace

// QTest runs each private slot as a test. A slot ending in _data supplies rows to the slot of the
// same name.
class TstStatementQueries : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this before every test function, and before each of its data rows.
    void init();

    void dempyoIchiran_data();
    void dempyoIchiran();
    void kaiinIchiran_data();
    void kaiinIchiran();
    void dempyoMeisai_data();
    void dempyoMeisai();
    void dempyoMeisaiCopiesEveryColumn();
    void keisanSyoMeisai_data();
    void keisanSyoMeisai();
    void nichiSyukei_data();
    void nichiSyukei();
    void kikanSyukei_data();
    void kikanSyukei();
    void failureEmptiesEveryResult_data();
    void failureEmptiesEveryResult();
    void resultTextIsCutToTheCallersSize();
    void pendingStatementRowIsSeen();
    void totalBeyondTheCurrencyIsAnError_data();
    void totalBeyondTheCurrencyIsAnError();
    void clearSaibanEmptiesTheNumberingTable();
    void runsAndFullPassAgreeInEveryOrder_data();
    void runsAndFullPassAgreeInEveryOrder();

private:
    // Calls the service and prints any error messages with qWarning. It returns the service's
    // count without checking the errors.
    int call(const Request& request, const DataPacket& input, QList<DataPacket>& results);
    void loadFixture(const QList<Line>& lines);

    // m_service is built over *m_tables and declared after it, so member destruction ends
    // m_service before m_tables.
    std::unique_ptr<MainTables> m_tables;
    std::unique_ptr<LocalDataService> m_service;
};

// Fresh tables for every test, so rows appended, left pending, or cleared by one test do not leak
// into another.
void TstStatementQueries::init()
{
    m_tables = std::make_unique<MainTables>();
    m_tables->createAll();
    m_service = std::make_unique<LocalDataService>(*m_tables);
    loadFixture(fixture());
}

// Empties the statement table first, then appends in reverse, so lines[0] is entered last.
void TstStatementQueries::loadFixture(const QList<Line>& lines)
{
    ClientTable& t = m_tables->cdsMainKeisan;
    t.EmptyDataSet();
    for (qsizetype i = lines.size() - 1; i >= 0; --i) appendLine(t, lines[i]);
}

// errors is local, so failures only show up as warnings. Tests that need the error rows call
// m_service directly.
int TstStatementQueries::call(const Request& request, const DataPacket& input,
                              QList<DataPacket>& results)
{
    DataPacket errors;
    const int n = m_service->call(request, input, results, errors);
    if (errors.rowCount() > 0) qWarning() << rowsOf(errors, {schema::errors::ErrorMsg});
    return n;
}

// ---- GetDempyoIchiran -------------------------------------------------------------------

void TstStatementQueries::dempyoIchiran_data()
{
    // cond holds alternating name/value pairs for conditions(). expected holds the rows as
    // rendered by rowsOf over kListColumns.
    QTest::addColumn<QStringList>("cond");
    QTest::addColumn<QStringList>("expected");
    const QString a = QStringLiteral("東京会|2024/04/01|000001|佐藤|00000002|佐藤美術");
    const QString b = QStringLiteral("東京会|2024/04/01|000001|山田|00000001|山田商店");
    const QString c = QStringLiteral("東京会|2024/04/01|000002|山田|00000001|山田商店");
    const QString d = QStringLiteral("東京会|2024/04/02|000003|鈴木|00000003|鈴木堂");
    const QString e = QStringLiteral("東京会|2024/04/03|000004|田中|00000044|田中屋（新）");
    const QString f = QStringLiteral("福岡会|2024/04/01|000005|山田|00000001|山田商店");
    const QString g = QStringLiteral("福岡会|2024/04/02|000006|佐藤|00000002|佐藤美術");
    const QString org = schema::keisan::ShusaiNM, from = schema::queryConditions::KaishiHizuke,
                  to = schema::queryConditions::SyuryoHizuke, slip = schema::keisan::DempyoNo;

    // Slip 000001 has two sellers, 佐藤 and 山田, so it gives rows a and b. Slip 000002 gives c.
    QTest::newRow("no conditions") << QStringList{} << QStringList{a, b, c, d, e, f, g};
    QTest::newRow("organizer and range")
        << QStringList{org, QStringLiteral("東京会"), from, QStringLiteral("2024/04/01"), to,
                       QStringLiteral("2024/04/02")}
        << QStringList{a, b, c, d};
    // Spaces, tabs and newlines around a condition are expected to be stripped.
    QTest::newRow("organizer trimmed of blanks and controls")
        << QStringList{org, QStringLiteral(" \t東京会 \n")} << QStringList{a, b, c, d, e};
    // The ideographic space is not stripped, so no organizer matches.
    QTest::newRow("ideographic space is part of the name")
        << QStringList{org, QStringLiteral("東京会　")} << QStringList{};
    QTest::newRow("slip with two sellers gives two rows")
        << QStringList{slip, QStringLiteral(" 000001 ")} << QStringList{a, b};
    // Both ends of the range are inclusive. An end of 2024/04/01 keeps every 04/01 slip from both
    // organizers.
    QTest::newRow("end only") << QStringList{to, QStringLiteral("2024/04/01")}
                              << QStringList{a, b, c, f};
    QTest::newRow("start only") << QStringList{from, QStringLiteral("2024/04/02")}
                                << QStringList{d, e, g};
    QTest::newRow("start after end")
        << QStringList{from, QStringLiteral("2024/04/03"), to, QStringLiteral("2024/04/01")}
        << QStringList{};
    QTest::newRow("unknown organizer") << QStringList{org, QStringLiteral("大阪会")}
                                       << QStringList{};
}

// The call's return value must equal the number of result rows. The layout the caller passed must
// come back unchanged.
void TstStatementQueries::dempyoIchiran()
{
    QFETCH(QStringList, cond);
    QFETCH(QStringList, expected);
    QList<DataPacket> results{withOneRow(listLayout())};  // emptied before filling
    QCOMPARE(call(requests::GetDempyoIchiran, conditions(cond), results), int(expected.size()));
    QCOMPARE(results.size(), 1);
    QCOMPARE(fieldNames(results[0].fields()), fieldNames(listLayout()));
    QCOMPARE(rowsOf(results[0], kListColumns), expected);
}

// ---- GetKaiinIchiran --------------------------------------------------------------------

void TstStatementQueries::kaiinIchiran_data()
{
    QTest::addColumn<QStringList>("cond");
    QTest::addColumn<QStringList>("expected");
    const QString org = schema::keisan::ShusaiNM, from = schema::queryConditions::KaishiHizuke,
                  to = schema::queryConditions::SyuryoHizuke;
    // Order follows the index. On 2024/04/01, seller 佐藤 and buyer 山田 come first, then 山田 as seller
    // (already listed) with buyers 佐藤, 田中 and 鈴木.
    const QStringList tokyo{
        QStringLiteral("東京会|2024/04/01||佐藤|00000002|佐藤美術"),
        QStringLiteral("東京会|2024/04/01||山田|00000001|山田商店"),
        // 田中 is met as a buyer first: his purchase line's date, code and name.
        QStringLiteral("東京会|2024/04/01||田中|00000004|田中屋"),
        QStringLiteral("東京会|2024/04/01||鈴木|00000003|鈴木堂"),
        QStringLiteral("東京会|2024/04/02||伊藤|00000005|伊藤画廊"),
    };
    const QStringList yokohama{
        QStringLiteral("福岡会|2024/04/01||山田|00000001|山田商店"),
        QStringLiteral("福岡会|2024/04/01||佐藤|00000002|佐藤美術"),
        QStringLiteral("福岡会|2024/04/02||鈴木|00000003|鈴木堂"),
    };
    QTest::newRow("no conditions") << QStringList{} << tokyo + yokohama;
    // The trailing blank on the organizer is trimmed before matching.
    QTest::newRow("one organizer") << QStringList{org, QStringLiteral("東京会 ")} << tokyo;
    // 鈴木 and 伊藤 come from P6 on 04/02. 田中's 04/01 purchase is outside the range, so his row comes
    // from P7, with its overriding code and name.
    QTest::newRow("later days only")
        << QStringList{org, QStringLiteral("東京会"), from, QStringLiteral("2024/04/02")}
        << QStringList{QStringLiteral("東京会|2024/04/02||鈴木|00000003|鈴木堂"),
                       QStringLiteral("東京会|2024/04/02||伊藤|00000005|伊藤画廊"),
                       QStringLiteral("東京会|2024/04/03||田中|00000044|田中屋（新）")};
    QTest::newRow("start after end")
        << QStringList{from, QStringLiteral("2024/04/02"), to, QStringLiteral("2024/04/01")}
        << QStringList{};
}

void TstStatementQueries::kaiinIchiran()
{
    QFETCH(QStringList, cond);
    QFETCH(QStringList, expected);
    // Unlike dempyoIchiran, this result starts with no rows.
    QList<DataPacket> results{packetOf(listLayout())};
    QCOMPARE(call(requests::GetKaiinIchiran, conditions(cond), results), int(expected.size()));
    QCOMPARE(rowsOf(results[0], kListColumns), expected);
}

// ---- GetDempyoMeisai --------------------------------------------------------------------

void TstStatementQueries::dempyoMeisai_data()
{
    QTest::addColumn<QStringList>("cond");
    QTest::addColumn<QStringList>("expected");
    const QString org = schema::keisan::ShusaiNM, day = schema::keisan::DempyoBi,
                  slip = schema::keisan::DempyoNo, seller = schema::keisan::KaiinRyakusyo;
    // Names and values for organizer, date, slip and seller short name. Indexes 1 and 7 are the
    // values changed by the rows below.
    const QStringList yamadaSlip{org, QStringLiteral("東京会"), day, QStringLiteral("2024/04/01"),
                                 slip, QStringLiteral("000001"), seller, QStringLiteral("山田")};
    // On slip 000001, 山田 is the seller only for P3 and P4; P1 and P2 were sold by 佐藤.
    QTest::newRow("one slip") << yamadaSlip << products({3, 4});
    QStringList blank = yamadaSlip;
    blank[1] += u' ';
    // For this request, a blank around the value is not trimmed, so the conditions match nothing.
    QTest::newRow("organizer with a trailing blank") << blank << QStringList{};
    blank = yamadaSlip;
    blank[7].prepend(u' ');
    QTest::newRow("seller with a leading blank") << blank << QStringList{};
    QTest::newRow("slip number only")
        << QStringList{slip, QStringLiteral("000001")} << products({1, 2, 3, 4});
    QTest::newRow("no conditions") << QStringList{} << products({1, 2, 3, 4, 5, 6, 7, 8, 9});
}

// results starts empty, and the service is expected to add exactly one packet.
void TstStatementQueries::dempyoMeisai()
{
    QFETCH(QStringList, cond);
    QFETCH(QStringList, expected);
    QList<DataPacket> results;
    QCOMPARE(call(requests::GetDempyoMeisai, conditions(cond), results), int(expected.size()));
    QCOMPARE(results.size(), 1);
    QCOMPARE(rowsOf(results[0], kLineColumns), expected);
}

// Compares every column of the keisan layout against the stored row for slip 000003. Nulls are
// rendered the same way on both sides.
void TstStatementQueries::dempyoMeisaiCopiesEveryColumn()
{
    QList<DataPacket> results;
    const DataPacket cond = conditions({schema::keisan::DempyoNo, QStringLiteral("000003")});
    QCOMPARE(call(requests::GetDempyoMeisai, cond, results), 1);
    const QStringList all = fieldNames(layouts::keisan().fields);
    QCOMPARE(fieldNames(results[0].fields()), all);
    ClientTable& t = m_tables->cdsMainKeisan;
    // Locate moves the table's cursor to the stored row, which the loop below reads.
    QVERIFY(t.Locate(schema::keisan::DempyoNo, QStringLiteral("000003")));
    QStringList stored;
    for (const QString& name : all) stored << cellText(t.FieldByName(name));
    QCOMPARE(rowsOf(results[0], all), QStringList{stored.join(u'|')});
}

// ---- GetKeisanSyoMeisai -----------------------------------------------------------------

void TstStatementQueries::keisanSyoMeisai_data()
{
    // sales lists lines where the member sold, and purchases lists lines where it bought, each in
    // index order.
    QTest::addColumn<QStringList>("cond");
    QTest::addColumn<QStringList>("sales");
    QTest::addColumn<QStringList>("purchases");
    const QString org = schema::keisan::ShusaiNM, from = schema::queryConditions::KaishiHizuke,
                  to = schema::queryConditions::SyuryoHizuke,
                  name = schema::queryConditions::Ryakusyo;
    const QStringList all = products({1, 2, 3, 4, 5, 6, 7, 8, 9});
    // The short name " 山田\t" is trimmed. P3–P5 are his 04/01 sales in 東京会, and P1–P2 are his
    // purchases.
    QTest::newRow("member on one day")
        << QStringList{org, QStringLiteral("東京会"), from, QStringLiteral("2024/04/01"), to,
                       QStringLiteral("2024/04/01"), name, QStringLiteral(" 山田\t")}
        << products({3, 4, 5}) << products({1, 2});
    // With no organizer given, P8 from 福岡会 joins his sales.
    QTest::newRow("every organizer") << QStringList{name, QStringLiteral("山田")}
                                     << products({3, 4, 5, 8}) << products({1, 2});
    QTest::newRow("member who only bought")
        << QStringList{org, QStringLiteral("東京会"), name, QStringLiteral("伊藤")}
        << QStringList{} << products({6, 7});
    // With no member named, every line counts both as a sale and as a purchase.
    QTest::newRow("no conditions: every row twice") << QStringList{} << all << all;
    QTest::newRow("start after end")
        << QStringList{from, QStringLiteral("2024/04/02"), to, QStringLiteral("2024/04/01")}
        << QStringList{} << QStringList{};
    QTest::newRow("unknown member") << QStringList{name, QStringLiteral("不明")}
                                    << QStringList{} << QStringList{};
}

void TstStatementQueries::keisanSyoMeisai()
{
    QFETCH(QStringList, cond);
    QFETCH(QStringList, sales);
    QFETCH(QStringList, purchases);
    // Both request codes are expected to give identical results.
    for (const Request& request :
         {requests::GetKeisanSyoMeisai, requests::GetKeisanSyoMeisaiForList}) {
        QList<DataPacket> results;
        // The count covers both packets together.
        QCOMPARE(call(request, conditions(cond), results), int(sales.size() + purchases.size()));
        QCOMPARE(results.size(), 2);
        QCOMPARE(rowsOf(results[0], kLineColumns), sales);
        QCOMPARE(rowsOf(results[1], kLineColumns), purchases);
    }
}

// ---- GetNichiSyukei ---------------------------------------------------------------------

void TstStatementQueries::nichiSyukei_data()
{
    QTest::addColumn<QStringList>("cond");
    QTest::addColumn<QStringList>("sales");
    QTest::addColumn<QStringList>("purchases");
    const QString org = schema::keisan::ShusaiNM, day = schema::keisan::DempyoBi,
                  name = schema::queryConditions::Ryakusyo;
    // Expected columns follow dailyLayout: organizer, date, staff code and name, member code, name
    // and short name, then the two totals.
    const QString t1 = QStringLiteral("東京会|2024/04/01|");
    // 山田 sold three lines (one a return) and bought two on that day.
    QTest::newRow("one day")
        << QStringList{org, QStringLiteral("東京会"), day, QStringLiteral("2024/04/01")}
        << QStringList{t1 + QStringLiteral("0002|担当0002|00000002|佐藤美術|佐藤|4500|225"),
                       t1 + QStringLiteral("0001|担当0001|00000001|山田商店|山田|13000|650")}
        << QStringList{t1 + QStringLiteral("0002|担当0002|00000001|山田商店|山田|4500|225"),
                       t1 + QStringLiteral("0001|担当0001|00000002|佐藤美術|佐藤|10000|500"),
                       t1 + QStringLiteral("0001|担当0001|00000004|田中屋|田中|5000|250"),
                       t1 + QStringLiteral("0001|担当0001|00000003|鈴木堂|鈴木|-2000|-100")};
    QTest::newRow("one member")
        << QStringList{org, QStringLiteral("東京会"), day, QStringLiteral("2024/04/01 "), name,
                       QStringLiteral("山田")}
        << QStringList{t1 + QStringLiteral("0001|担当0001|00000001|山田商店|山田|13000|650")}
        << QStringList{t1 + QStringLiteral("0002|担当0002|00000001|山田商店|山田|4500|225")};
    // P7 is the only line on 04/03, and its tax is empty, so the tax total renders "-" rather than
    // 0. The seller side shows P7's overriding code 00000044.
    QTest::newRow("only null commissions stay null")
        << QStringList{day, QStringLiteral("2024/04/03")}
        << QStringList{QStringLiteral(
               "東京会|2024/04/03|0001|担当0001|00000044|田中屋（新）|田中|1000|-")}
        << QStringList{QStringLiteral(
               "東京会|2024/04/03|0001|担当0001|00000005|伊藤画廊|伊藤|1000|-")};
    QTest::newRow("every organizer")
        << QStringList{day, QStringLiteral("2024/04/02")}
        << QStringList{
               QStringLiteral("東京会|2024/04/02|0002|担当0002|00000003|鈴木堂|鈴木|7000|350"),
               QStringLiteral("福岡会|2024/04/02|0001|担当0001|00000002|佐藤美術|佐藤|6000|300")}
        << QStringList{
               QStringLiteral("東京会|2024/04/02|0002|担当0002|00000005|伊藤画廊|伊藤|7000|350"),
               QStringLiteral("福岡会|2024/04/02|0001|担当0001|00000003|鈴木堂|鈴木|6000|300")};
    // A day with no lines gives no rows and a count of 0.
    QTest::newRow("day with no slips") << QStringList{day, QStringLiteral("2024/04/04")}
                                       << QStringList{} << QStringList{};
}

void TstStatementQueries::nichiSyukei()
{
    QFETCH(QStringList, cond);
    QFETCH(QStringList, sales);
    QFETCH(QStringList, purchases);
    // The second packet starts with a leftover row, which must not appear in the purchase results.
    QList<DataPacket> results{packetOf(dailyLayout(false)), withOneRow(dailyLayout(true))};
    QCOMPARE(call(requests::GetNichiSyukei, conditions(cond), results),
             int(sales.size() + purchases.size()));
    QCOMPARE(results.size(), 2);
    QCOMPARE(rowsOf(results[0], fieldNames(dailyLayout(false))), sales);
    QCOMPARE(rowsOf(results[1], fieldNames(dailyLayout(true))), purchases);
}

// ---- GetKikanSyukei ---------------------------------------------------------------------

void TstStatementQueries::kikanSyukei_data()
{
    QTest::addColumn<QStringList>("cond");
    QTest::addColumn<QStringList>("expected");
    const QString org = schema::keisan::ShusaiNM, from = schema::queryConditions::KaishiHizuke,
                  to = schema::queryConditions::SyuryoHizuke;
    // The date pair 2024/04/01 to 2024/04/03 covers all of 東京会's lines. It is shared by every
    // member's row.
    const QString all = QStringLiteral("2024/04/01|2024/04/03|");
    QTest::newRow("one organizer")
        << QStringList{org, QStringLiteral("東京会")}
        << QStringList{
               QStringLiteral("東京会|0002|担当0002|佐藤|00000002|佐藤美術|") + all
                   + QStringLiteral("4500|225|||10000|500"),
               QStringLiteral("東京会|0001|担当0001|山田|00000001|山田商店|") + all
                   + QStringLiteral("13000|650|||4500|225"),
               QStringLiteral("東京会|0002|担当0002|鈴木|00000003|鈴木堂|") + all
                   + QStringLiteral("7000|350|||-2000|-100"),
               QStringLiteral("東京会|0001|担当0001|田中|00000044|田中屋（新）|") + all
                   + QStringLiteral("1000|-|||5000|250"),
               // Bought only: member columns from the buyer's, dates in the purchase pair.
               QStringLiteral("東京会|0002|担当0002|伊藤|00000005|伊藤画廊|||-|-|") + all
                   + QStringLiteral("8000|350")};
    const QString early = QStringLiteral("2024/04/01|2024/04/02|");
    // With an end of 04/02, the span 04/01–04/02 is taken over both organizers' lines. P7 is
    // excluded, so 田中 appears only as a buyer, under his purchase code 00000004.
    QTest::newRow("dates span every organizer, not each member")
        << QStringList{to, QStringLiteral("2024/04/02")}
        << QStringList{
               QStringLiteral("東京会|0002|担当0002|佐藤|00000002|佐藤美術|") + early
                   + QStringLiteral("4500|225|||10000|500"),
               QStringLiteral("東京会|0001|担当0001|山田|00000001|山田商店|") + early
                   + QStringLiteral("13000|650|||4500|225"),
               QStringLiteral("東京会|0002|担当0002|鈴木|00000003|鈴木堂|") + early
                   + QStringLiteral("7000|350|||-2000|-100"),
               QStringLiteral("福岡会|0002|担当0002|山田|00000001|山田商店|") + early
                   + QStringLiteral("8000|400|||-|-"),
               QStringLiteral("福岡会|0001|担当0001|佐藤|00000002|佐藤美術|") + early
                   + QStringLiteral("6000|300|||8000|400"),
               QStringLiteral("東京会|0001|担当0001|田中|00000004|田中屋|||-|-|") + early
                   + QStringLiteral("5000|250"),
               QStringLiteral("東京会|0002|担当0002|伊藤|00000005|伊藤画廊|||-|-|") + early
                   + QStringLiteral("7000|350"),
               QStringLiteral("福岡会|0001|担当0001|鈴木|00000003|鈴木堂|||-|-|") + early
                   + QStringLiteral("6000|300")};
    QTest::newRow("start after end")
        << QStringList{from, QStringLiteral("2024/04/03"), to, QStringLiteral("2024/04/02")}
        << QStringList{};
}

void TstStatementQueries::kikanSyukei()
{
    QFETCH(QStringList, cond);
    QFETCH(QStringList, expected);
    QList<DataPacket> results{packetOf(periodLayout())};
    QCOMPARE(call(requests::GetKikanSyukei, conditions(cond), results), int(expected.size()));
    QCOMPARE(rowsOf(results[0], fieldNames(periodLayout())), expected);
}

// ---- failures ---------------------------------------------------------------------------

void TstStatementQueries::failureEmptiesEveryResult_data()
{
    // Each row has one layout per result packet that the caller passes. Every row is expected to
    // make the request fail with 0 rows.
    QTest::addColumn<Request>("request");
    QTest::addColumn<QList<FieldDefs>>("layouts");
    QTest::newRow("slip list without 名称")
        << requests::GetDempyoIchiran
        << QList<FieldDefs>{without(listLayout(), schema::slipMemberList::Meisyo)};
    QTest::newRow("member list without 伝票番号")
        << requests::GetKaiinIchiran
        << QList<FieldDefs>{without(listLayout(), schema::keisan::DempyoNo)};
    QTest::newRow("daily purchases without 売買先略称")
        << requests::GetNichiSyukei
        << QList<FieldDefs>{dailyLayout(false),
                            without(dailyLayout(true), schema::keisan::BaibaiRyakusyo)};
    // GetNichiSyukei given only the sales layout still fails.
    QTest::newRow("daily totals without their second layout")
        << requests::GetNichiSyukei << QList<FieldDefs>{dailyLayout(false)};
    QTest::newRow("period totals without 売買総税額")
        << requests::GetKikanSyukei
        << QList<FieldDefs>{without(periodLayout(), schema::periodTotals::BaibaiSoZeiGaku)};
    FieldDefs wrongType = listLayout();
    // Replaces the date column with a currency column of the same name, so the text value cannot
    // be written into it.
    wrongType[1] = FieldDef::currency(schema::keisan::DempyoBi);
    QTest::newRow("a date into a currency column")
        << requests::GetDempyoIchiran << QList<FieldDefs>{wrongType};
}

void TstStatementQueries::failureEmptiesEveryResult()
{
    QFETCH(Request, request);
    QFETCH(QList<FieldDefs>, layouts);
    QList<DataPacket> results;
    for (const FieldDefs& l : layouts) results << packetOf(l);
    // The first packet gets a leftover row, so the test also checks that the row is removed.
    results[0] = withOneRow(layouts[0]);  // a row the caller left does not survive either
    QCOMPARE(call(request, conditions({}), results), 0);
    // GetNichiSyukei is expected to leave two packets even when only one was passed in.
    QCOMPARE(results.size(), request.code == requests::GetNichiSyukei.code ? 2 : 1);
    for (const DataPacket& p : results) QCOMPARE(p.rowCount(), 0);
    // On failure, the first packet keeps the caller's layout.
    QCOMPARE(fieldNames(results[0].fields()), fieldNames(layouts[0]));
}

void TstStatementQueries::resultTextIsCutToTheCallersSize()
{
    FieldDefs layout = listLayout();
    // Column 5 is Meisyo; its size is set to 5 here.
    layout[5] = FieldDef::text(schema::slipMemberList::Meisyo, 5);
    QList<DataPacket> results{packetOf(layout)};
    const DataPacket cond = conditions({schema::keisan::DempyoNo, QStringLiteral("000004")});
    QCOMPARE(call(requests::GetDempyoIchiran, cond, results), 1);
    // 田中屋（新）: five bytes keep the first two characters.
    QCOMPARE(rowsOf(results[0], {schema::slipMemberList::Meisyo}),
             QStringList{QStringLiteral("田中")});
}

// The row is appended but never posted, and the query is still expected to return it.
void TstStatementQueries::pendingStatementRowIsSeen()
{
    ClientTable& t = m_tables->cdsMainKeisan;
    t.Append();
    t.FieldByName(schema::keisan::DempyoNo).SetAsString(QStringLiteral("000099"));
    t.FieldByName(schema::keisan::SyohinNM).SetAsString(QStringLiteral("P10"));
    QList<DataPacket> results;
    const DataPacket cond = conditions({schema::keisan::DempyoNo, QStringLiteral("000099")});
    QCOMPARE(call(requests::GetDempyoMeisai, cond, results), 1);
    QCOMPARE(rowsOf(results[0], kLineColumns), products({10}));
}

void TstStatementQueries::totalBeyondTheCurrencyIsAnError_data()
{
    QTest::addColumn<Request>("request");
    // Every four entries make one line: seller, buyer, amount and tax, as appendLine reads them.
    QTest::addColumn<QStringList>("amounts");  // seller, buyer, amount, tax per line
    QTest::addColumn<bool>("fails");
    // 600000000000000 + 600000000000000 = 1200000000000000, which is beyond largest, so two of
    // them in one total fail.
    const QString big = QStringLiteral("600000000000000");
    const QString largest = QStringLiteral("922337203685477.5807");
    QTest::newRow("daily sales") << requests::GetNichiSyukei
                                 << QStringList{"山田", "佐藤", big, "", "山田", "鈴木", big, ""}
                                 << true;
    // Sellers 山田 and 鈴木 both sell to 佐藤. The sales totals stay small, but 佐藤's purchase total
    // overflows.
    QTest::newRow("daily purchases")
        << requests::GetNichiSyukei << QStringList{"山田", "佐藤", big, "", "鈴木", "佐藤", big, ""}
        << true;
    QTest::newRow("daily commissions")
        << requests::GetNichiSyukei
        << QStringList{"山田", "佐藤", "1", big, "山田", "鈴木", "1", big} << true;
    QTest::newRow("period sales") << requests::GetKikanSyukei
                                  << QStringList{"山田", "佐藤", big, "", "山田", "鈴木", big, ""}
                                  << true;
    // Sales are 山田 1, 佐藤 largest and 鈴木 big. Purchases are 佐藤 1, 鈴木 largest and 山田 big. Each
    // purchase lands in its own column of a seller row, so no single total overflows.
    QTest::newRow("period purchases onto a seller's row")
        << requests::GetKikanSyukei << QStringList{"山田",  "佐藤", "1",    "",     "佐藤", "鈴木",
                                                   largest, "",     "鈴木", "山田", big,    ""}
        << false;
    QTest::newRow("exactly the largest total")
        << requests::GetKikanSyukei
        << QStringList{"山田", "佐藤", largest, "", "山田", "鈴木", "0", ""} << false;
    // largest + 0.0001 is one unit past the range.
    QTest::newRow("one past the largest total")
        << requests::GetKikanSyukei
        << QStringList{"山田", "佐藤", largest, "", "山田", "鈴木", "0.0001", ""} << true;
    // −922337203685477 + (−0.5808) gives exactly the lowest value that still fits; −0.5809 in the
    // next row goes one unit below it.
    QTest::newRow("the smallest total")
        << requests::GetNichiSyukei
        << QStringList{"山田", "佐藤", "-922337203685477", "", "山田", "鈴木", "-0.5808", ""}
        << false;
    QTest::newRow("one below the smallest total")
        << requests::GetNichiSyukei
        << QStringList{"山田", "佐藤", "-922337203685477", "", "山田", "鈴木", "-0.5809", ""}
        << true;
}

// A total that does not fit the currency fails the request with an error row instead of
// coming back wrapped (two lines of 600,000,000,000,000 once summed to a negative total).
void TstStatementQueries::totalBeyondTheCurrencyIsAnError()
{
    QFETCH(Request, request);
    QFETCH(QStringList, amounts);
    QFETCH(bool, fails);
    QList<Line> lines;
    // Each group of four entries becomes one 東京会 line on 2024/04/01. Slip 00000%1 and product P%1
    // are numbered from 1.
    for (qsizetype i = 0; i + 3 < amounts.size(); i += 4) {
        lines.append({QStringLiteral("東京会"), QStringLiteral("2024/04/01"),
                      QStringLiteral("00000%1").arg(i / 4 + 1), QStringLiteral("101"), amounts[i],
                      amounts[i + 1], amounts[i + 2], amounts[i + 3], QStringLiteral("0001"),
                      QStringLiteral("P%1").arg(i / 4 + 1)});
    }
    loadFixture(lines);
    const bool daily = request.code == requests::GetNichiSyukei.code;
    QList<DataPacket> results = daily ? QList<DataPacket>{packetOf(dailyLayout(false)),
                                                          packetOf(dailyLayout(true))}
                                      : QList<DataPacket>{packetOf(periodLayout())};
    DataPacket errors;
    const DataPacket day = conditions({schema::keisan::DempyoBi, QStringLiteral("2024/04/01")});
    // Calls m_service directly rather than call(), so the error rows can be checked.
    const int n = m_service->call(request, day, results, errors);
    if (!fails) {
        QVERIFY(n > 0);
        QCOMPARE(errors.rowCount(), 0);
        return;
    }
    // A failed request returns service::kErrors, reports error SYS00003 with the overflow message,
    // and leaves every result packet without rows.
    QCOMPARE(n, service::kErrors);
    QCOMPARE(rowsOf(errors, {schema::errors::ErrorCD, schema::errors::ErrorMsg}),
             QStringList{QStringLiteral("SYS00003|") + CurrencyOverflow::message()});
    QCOMPARE(results.size(), daily ? 2 : 1);
    for (const DataPacket& p : results) QCOMPARE(p.rowCount(), 0);
}

void TstStatementQueries::clearSaibanEmptiesTheNumberingTable()
{
    ClientTable& saiban = m_tables->cdsMainSaiban;
    // Posts two numbering rows, one per kind, both with the number 000010.
    for (const QString& kind : {QStringLiteral("1"), QStringLiteral("2")}) {
        saiban.Append();
        saiban.FieldByName(schema::saiban::Kubun).SetAsString(kind);
        saiban.FieldByName(schema::saiban::Bango).SetAsString(QStringLiteral("000010"));
        saiban.Post();
    }
    saiban.Edit();  // a pending edit goes as well
    const int fields = saiban.FieldCount();
    QList<DataPacket> results;
    // Expected to return 0, empty cdsMainSaiban, end the pending edit and keep the field layout.
    // The statement table is left at its fixture size.
    QCOMPARE(call(requests::ClearSaiban, DataPacket(), results), 0);
    QCOMPARE(saiban.RecordCount(), 0);
    QVERIFY(!saiban.IsEditing());
    QCOMPARE(saiban.FieldCount(), fields);
    QCOMPARE(m_tables->cdsMainKeisan.RecordCount(), int(fixture().size()));
}

// ---- narrowed runs against the full pass -------------------------------------------------

void TstStatementQueries::runsAndFullPassAgreeInEveryOrder_data()
{
    // The index set on the statement table before walking it. An empty string means no index.
    QTest::addColumn<QString>("index");
    QTest::newRow("full index") << kFullIndex;
    QTest::newRow("organizer alone") << QString(schema::keisan::ShusaiNM);
    QTest::newRow("no index") << QString();
    QTest::newRow("date first") << QStringLiteral("伝票日付;主催名");
    QTest::newRow("seller and slip") << QStringLiteral("会員名略称;伝票番号");
}

void TstStatementQueries::runsAndFullPassAgreeInEveryOrder()
{
    QFETCH(QString, index);
    // A random table, entered in random order, with organizers that differ only by a
    // blank or are missing, and missing dates.
    std::mt19937 rng(7);
    const QStringList orgs{QStringLiteral("東京会"), QStringLiteral("福岡会"),
                           QStringLiteral("大宮会"), QStringLiteral(" 東京会"), QString()};
    const QStringList days{QStringLiteral("2024/04/01"), QStringLiteral("2024/04/02"),
                           QStringLiteral("2024/04/03"), QStringLiteral("2024/04/05"),
                           QStringLiteral("2024/05/01"), QString()};
    // Sellers are picked from all but the last key, and buyers from all keys, so 高橋 appears only
    // as a buyer.
    const QStringList names = members().keys();  // 高橋, the last, only buys
    const auto pick = [&](const QStringList& from, qsizetype n) {
        // The modulo keeps the pick inside [0, n).
        return from[qsizetype(rng() % uint32_t(n))];
    };
    QList<Line> lines;
    for (int i = 0; i < 240; ++i) {
        Line l;
        l.org = pick(orgs, orgs.size());
        l.date = pick(days, days.size());
        // Slips range from 000001 to 000006, and line numbers from 101 to 125, so keys repeat and
        // grouping is exercised.
        l.slip = QString::asprintf("%06d", int(rng() % 6) + 1);
        l.lineNo = QString::asprintf("1%02d", int(rng() % 25) + 1);
        l.seller = pick(names, names.size() - 1);
        l.buyer = pick(names, names.size());
        // Amounts range from −3000 to 16999, so returns are included.
        l.amount = QString::number(int(rng() % 20000) - 3000);
        // About one line in five, when rng() % 5 is 0, gets an empty tax. A second draw happens
        // only when the tax is filled.
        l.tax = rng() % 5 ? QString::number(int(rng() % 900)) : QString();
        l.staff = QString::asprintf("%04d", int(rng() % 3) + 1);
        l.product = QStringLiteral("P%1").arg(i);
        lines << l;
    }
    loadFixture(lines);
    ClientTable& t = m_tables->cdsMainKeisan;
    t.SetIndexFieldNames(index);
    // Each reference computation assumes the service returns rows in the same order this walk
    // reads them under the index.
    const QList<RefRow> rows = walk(t);

    const auto S = [](const char* s) { return QString::fromUtf8(s); };
    // organizer, start, end, slip, short name, day
    const QList<RefConditions> conds{
        {},
        {S("東京会"), {}, {}, {}, {}, {}},
        {S("東京会"), S("2024/04/02"), S("2024/04/02"), {}, S("山田"), S("2024/04/02")},
        {S("福岡会"), S("2024/04/02"), S("2024/04/05"), S("000003"), S("伊藤"),
         S("2024/04/03")},
        {S("大宮会"), {}, S("2024/04/02"), {}, {}, {}},
        {S("大宮会"), S("2024/04/03"), {}, S("000001"), {}, S("2024/05/01")},
        {{}, S("2024/04/02"), S("2024/04/03"), {}, S("高橋"), S("2024/04/01")},
        {S("東京会"), S("2024/04/03"), S("2024/04/02"), {}, {}, {}},
        {S("東京会"), S("2024/04/04"), S("2024/04/04"), {}, {}, S("2024/04/04")},
        {S("名古屋会"), {}, {}, {}, {}, {}},
    };
    for (const RefConditions& c : conds) {
        // Printed by QVERIFY2 when a comparison fails, so the failing conditions can be
        // identified.
        const QByteArray label = join({c.org, c.from, c.to, c.slip, c.name, c.day}).toUtf8();
        // One packet carries every range condition. Each request is given the same packet.
        const DataPacket range = conditions(
            {schema::keisan::ShusaiNM, c.org, schema::queryConditions::KaishiHizuke, c.from,
             schema::queryConditions::SyuryoHizuke, c.to, schema::keisan::DempyoNo, c.slip,
             schema::queryConditions::Ryakusyo, c.name});

        QList<DataPacket> res{packetOf(listLayout())};
        // The return counts are not checked here; only the rows are compared with the reference.
        call(requests::GetDempyoIchiran, range, res);
        QVERIFY2(rowsOf(res[0], kListColumns) == refDempyoIchiran(rows, c), label.constData());

        res = {packetOf(listLayout())};
        call(requests::GetKaiinIchiran, range, res);
        QVERIFY2(rowsOf(res[0], kListColumns) == refKaiinIchiran(rows, c), label.constData());

        res = {packetOf(periodLayout())};
        call(requests::GetKikanSyukei, range, res);
        QVERIFY2(rowsOf(res[0], fieldNames(periodLayout())) == refKikanSyukei(rows, c),
                 label.constData());

        res = {};
        // results starts empty, and the request is expected to add a sales packet and a purchase
        // packet.
        call(requests::GetKeisanSyoMeisai, range, res);
        QStringList sales, purchases;
        for (const RefRow& r : rows) {
            if (!passes(r, c)) continue;
            if (c.name.isEmpty() || r.seller == c.name) sales << r.product;
            if (c.name.isEmpty() || r.buyer == c.name) purchases << r.product;
        }
        QVERIFY2(rowsOf(res[0], kLineColumns) == sales, label.constData());
        QVERIFY2(rowsOf(res[1], kLineColumns) == purchases, label.constData());

        res = {packetOf(dailyLayout(false)), packetOf(dailyLayout(true))};
        // GetNichiSyukei is given the exact day and the short name instead of the range.
        call(requests::GetNichiSyukei,
             conditions({schema::keisan::ShusaiNM, c.org, schema::keisan::DempyoBi, c.day,
                         schema::queryConditions::Ryakusyo, c.name}),
             res);
        const QList<QStringList> daily = refNichiSyukei(rows, c);
        QVERIFY2(rowsOf(res[0], fieldNames(dailyLayout(false))) == daily[0], label.constData());
        QVERIFY2(rowsOf(res[1], fieldNames(dailyLayout(true))) == daily[1], label.constData());

        res = {};
        // GetDempyoMeisai matches the short name against the seller column, together with the
        // organizer, day and slip.
        call(requests::GetDempyoMeisai,
             conditions({schema::keisan::ShusaiNM, c.org, schema::keisan::DempyoBi, c.day,
                         schema::keisan::DempyoNo, c.slip, schema::keisan::KaiinRyakusyo, c.name}),
             res);
        QStringList slipLines;
        for (const RefRow& r : rows)
            if ((c.org.isEmpty() || r.org == c.org) && (c.day.isEmpty() || r.date == c.day)
                && (c.slip.isEmpty() || r.slip == c.slip)
                && (c.name.isEmpty() || r.seller == c.name))
                slipLines << r.product;
        QVERIFY2(rowsOf(res[0], kLineColumns) == slipLines, label.constData());
    }
}

// Generates main() with a non-GUI application. The moc include supplies the Q_OBJECT code for the
// class declared in this .cpp file.
QTEST_GUILESS_MAIN(TstStatementQueries)
#include "tst_statement_queries.moc"
