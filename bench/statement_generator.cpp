/*
 * Generates a repeatable stream of auction statement lines. It writes them either column by column
 * into a ColumnStore or row by row through a ClientTable. The StatementGenerator constructor
 * builds the members, staff, computers and products from the seeded engine. next() then hands out
 * lines that refer to those lists by index, opening a new slip when the current one is used up and
 * a new auction day when the day's line budget runs out. generateStatementStore interns each
 * distinct text once per column through TextColumnFiller, while appendStatementRows sets each
 * field between Append and Post. Both draw from a fresh generator built from the same config, so
 * they produce the same lines.
 */
#include "statement_generator.h"

#include "data/client_table.h"
#include "data/currency.h"
#include "data/schema.h"
#include "data/table_layouts.h"
#include "platform/sjis.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace krb::bench {

namespace {

// A slip's line numbers are split into pages of this many rows by lineNoText.
constexpr int kRowsPerPage = 25;
constexpr int64_t kMillisPerDay = 86400000;
// 5 % as a Currency raw value.
constexpr int64_t kCommissionRateRaw = 500;

const char* const kSurnames[] = {
    "山田", "佐藤", "鈴木", "高橋", "田中", "伊藤", "渡辺", "中村", "小林", "加藤",
    "吉田", "山本", "松本", "井上", "木村", "林", "斎藤", "清水", "山口", "森",
    "池田", "橋本", "阿部", "石川", "山下", "中島", "石井", "小川", "前田", "岡田",
    "長谷川", "藤田", "後藤", "近藤", "村上", "遠藤", "青木", "坂本", "髙島", "福田",
    "太田", "西村", "藤井", "金子", "岡本", "藤原", "中野", "三浦", "原田", "中川",
    "松田", "竹内", "小野", "田村", "中山", "和田", "石田", "森田", "上田", "原",
    "内田", "柴田", "酒井", "宮崎", "横山", "高木", "安藤", "宮本", "大野", "小島",
    "谷口", "今井", "工藤", "高田", "増田", "丸山", "杉山", "村田", "大塚", "新井",
    "小山", "平野", "藤本", "河野", "上野", "野口", "武田", "松井", "千葉", "岩崎",
    "菅原", "木下", "久保", "佐野", "野村", "松尾", "市川", "菊地", "杉本", "山﨑",
};

// Trade name endings: as written in the full name, and as kept in the short name.
struct ShopKind
{
    const char* full;
    const char* brief;
};
// The brief ending goes into the short name, which is later cut to 10 Shift-JIS bytes.
const ShopKind kShopKinds[] = {
    {"美術店", "美術"}, {"古美術", "古美"}, {"商店", "商店"}, {"堂", "堂"},
    {"屋", "屋"},       {"画廊", "画廊"},   {"骨董店", "骨董"}, {"書房", "書房"},
};

// Three of the six entries are empty, so about half the members get no company form before their
// surname.
const char* const kCompanyForms[] = {"", "", "", "株式会社", "㈲", "合資会社"};

const char* const kOrganizers[] = {
    "東京美術倶楽部交換会", "横浜骨董交換会", "大宮美術交換会", "名古屋古美術交換会",
};
// Share of the auction days each organizer holds, in percent.
const int kOrganizerShare[] = {45, 25, 20, 10};

const char* const kProductStyles[] = {
    "伊万里", "九谷", "備前", "萩", "志野", "織部", "古瀬戸", "唐津",
    "京焼", "有田", "清朝", "李朝", "江戸", "明治", "大正",
};
const char* const kProductKinds[] = {
    "茶碗", "花瓶", "皿", "壺", "掛軸", "屏風", "香炉", "鉄瓶", "硯", "印籠",
    "根付", "刀剣", "鍔", "仏像", "漆器", "蒔絵箱", "銀器", "置時計", "人形", "版画",
};

QString u8(const char* s) { return QString::fromUtf8(s); }

void requireFits(const QString& text, int bytes)
{
    // Length is counted in Shift-JIS bytes. Text longer than its field is not cut: generation
    // stops with std::logic_error.
    if (sjisByteLength(text) > bytes)
        throw std::logic_error("generated text longer than its field: " + text.toStdString());
}

}  // namespace

StatementGenerator::StatementGenerator(const StatementGenConfig& config)
    : m_config(config), m_rng(config.seed)
{
    for (const char* o : kOrganizers) m_organizers.push_back(u8(o));

    // Members: distinct (surname, shop kind) pairs, so short names never repeat.
    std::vector<std::pair<int, int>> pairs;
    // 100 surnames times 8 shop kinds give 800 pairs. Shuffling them with the seeded engine makes
    // the member set depend only on the seed.
    for (int s = 0; s < int(std::size(kSurnames)); ++s)
        for (int k = 0; k < int(std::size(kShopKinds)); ++k) pairs.emplace_back(s, k);
    std::shuffle(pairs.begin(), pairs.end(), m_rng);
    // memberCount is capped at the 800 pairs. Fewer members can remain, because pairs whose short
    // names collide are dropped.
    const int memberCount = std::min<int>(config.memberCount, int(pairs.size()));
    QSet<QString> shortNames;
    uint32_t code = 100;
    for (int i = 0; i < memberCount; ++i) {
        const QString surname = u8(kSurnames[pairs[size_t(i)].first]);
        const ShopKind& kind = kShopKinds[pairs[size_t(i)].second];
        GenMember m;
        // Codes climb by 1 to 5 from 100, for example 101, 104, 105, so they are distinct and
        // ascending. A dropped member still advances the code.
        code += 1 + below(5);
        m.code = QString::asprintf("%08u", code);
        m.name = u8(kCompanyForms[below(uint32_t(std::size(kCompanyForms)))]) + surname
                 + u8(kind.full);
        // Cutting to 10 bytes can give two distinct pairs the same short name. The later one is
        // skipped, so short names stay unique.
        m.shortName = cutToSjisBytes(surname + u8(kind.brief), 10);
        // The name is checked before the duplicate test, so a member that is later dropped must
        // still fit 50 bytes.
        requireFits(m.name, 50);
        if (shortNames.contains(m.shortName)) continue;
        shortNames.insert(m.shortName);
        m_members.push_back(m);
    }

    m_staff = {
        {QStringLiteral("0001"), QStringLiteral("佐藤 一郎"), QStringLiteral("佐藤"),
         QStringLiteral("SATO")},
        {QStringLiteral("0002"), QStringLiteral("鈴木 花子"), QStringLiteral("鈴木"),
         QStringLiteral("SUZUKI")},
        {QStringLiteral("0003"), QStringLiteral("髙橋 健太"), QStringLiteral("髙橋"),
         QStringLiteral("TAKAHA")},
    };
    // User codes must fit 6 Shift-JIS bytes.
    for (const GenStaff& s : m_staff) requireFits(s.userCode, 6);
    m_computers = {QStringLiteral("KRBPC01"), QStringLiteral("KRBPC02")};

    for (int i = 0; i < config.productCount; ++i) {
        const int styles = int(std::size(kProductStyles));
        const int kinds = int(std::size(kProductKinds));
        GenProduct p;
        p.code = QString::asprintf("%06d", 1 + i);
        // Style varies fastest: with 15 styles and 20 kinds, product 16 gets style 1 and kind 1.
        // The first 300 products are distinct pairs; later ones repeat a pair with a suffix added.
        p.name = u8(kProductStyles[i % styles]) + u8(kProductKinds[(i / styles) % kinds]);
        if (i >= styles * kinds) p.name += QStringLiteral("（箱付）");
        // Log-uniform between 1,000 and 500,000 yen, in hundreds.
        const double u = double(below(1u << 20)) / double(1u << 20);
        const double yen = std::exp(std::log(1000.0) + u * std::log(500.0));
        p.basePriceYen = std::max<int64_t>(100, int64_t(yen / 100) * 100);
        requireFits(p.name, 50);
        m_products.push_back(p);
    }

    // Starts a day early because startDay always moves forward at least one day before using the
    // date.
    m_calendar = config.firstDay.addDays(-1);
}

uint32_t StatementGenerator::below(uint32_t n)
{
    // Multiplying the top 32 bits of a 64-bit draw by n and keeping the high 32 bits maps the draw
    // onto 0..n-1 without a modulo. n = 0 yields 0.
    return uint32_t((m_rng() >> 32) * n >> 32);
}

int StatementGenerator::skewed(int n)
{
    // Squaring a uniform value puts most of the weight on the low indexes.
    const double u = double(below(1u << 24)) / double(1u << 24);
    // For n = 100, u = 0.5 gives index 25 and u = 0.9 gives 81. The min keeps the result below n.
    return std::min(n - 1, int(u * u * n));
}

QString StatementGenerator::slipNoText(uint32_t slipNo)
{
    // Slip numbers wrap every million, so the text is always six digits.
    return QString::asprintf("%06u", slipNo % 1000000);
}

QString StatementGenerator::lineNoText(int lineInSlip)
{
    const int page = lineInSlip / kRowsPerPage + 1;
    const int row = lineInSlip % kRowsPerPage + 1;
    return QString::asprintf("%d%02d", page, row);
}

void StatementGenerator::startDay()
{
    // About 150 auction days in 365.
    do {
        m_calendar = m_calendar.addDays(1);
    } while (below(365) >= 150);
    // One text is added per auction day. A line's day field is the index of the latest entry.
    m_dayTexts.push_back(m_calendar.toString(QStringLiteral("yyyy/MM/dd")));
    // below(81) adds 0 to 80 to 60, so the budget is 60 % to 140 % of linesPerDay. For example,
    // 1000 lines with a draw of 20 gives 800.
    m_dayLinesLeft = int(m_config.linesPerDay * (60 + below(81)) / 100);
    uint32_t pick = below(100);
    m_organizer = 0;
    while (pick >= uint32_t(kOrganizerShare[m_organizer]))
        pick -= uint32_t(kOrganizerShare[m_organizer++]);
    // The base time is the day's Julian number in milliseconds plus ten hours, i.e. 10:00 on that
    // day. Slip times are offsets from it.
    m_dayStartMillis = m_calendar.toJulianDay() * kMillisPerDay + 10 * 3600 * 1000;
    m_slipsToday = 0;
}

void StatementGenerator::startSlip()
{
    // m_dayTexts is empty only before the first slip. The day's budget is checked only here, so a
    // slip that starts with lines left can carry the day past its budget.
    if (m_dayLinesLeft <= 0 || m_dayTexts.empty()) startDay();
    ++m_slipNo;
    const int max = m_config.maxSlipLines;
    // Three slips in ten get 1 to 5 lines, the rest 1 to maxSlipLines. The min caps the short case
    // when maxSlipLines is below 5.
    m_slipLinesLeft = below(10) < 3 ? 1 + int(below(5)) : 1 + int(below(uint32_t(max)));
    m_slipLinesLeft = std::min(m_slipLinesLeft, max);
    m_lineInSlip = 0;
    m_member = skewed(int(m_members.size()));
    m_staffNow = int(below(uint32_t(m_staff.size())));
    m_computer = int(below(uint32_t(m_computers.size())));
    // Slips are saved 20 to 90 seconds apart from ten o'clock on.
    m_slipMillis = m_dayStartMillis + int64_t(m_slipsToday) * 55000 + int64_t(below(35000));
    ++m_slipsToday;
}

bool StatementGenerator::next(StatementLine& line)
{
    // Once rows lines have been emitted, every further call returns false without changing
    // anything.
    if (m_emitted >= m_config.rows) return false;
    // A new slip, and possibly a new day, is started only when the current slip has no lines left.
    if (m_slipLinesLeft <= 0) startSlip();

    line.organizer = m_organizer;
    line.day = int(m_dayTexts.size()) - 1;
    line.member = m_member;
    line.buyer = skewed(int(m_members.size()));
    // A collision moves the buyer to the next member, wrapping at the end, so the buyer differs
    // from the seller whenever there are at least two members.
    if (line.buyer == m_member) line.buyer = (line.buyer + 1) % int(m_members.size());
    line.product = skewed(int(m_products.size()));
    line.staff = m_staffNow;
    line.computer = m_computer;
    line.slipNo = m_slipNo;
    line.lineInSlip = m_lineInSlip;

    // Six lines in ten sell one piece; the rest sell 2 to 10.
    const int64_t quantity = below(10) < 6 ? 1 : 2 + int64_t(below(9));
    // Hammer prices scatter from half to one and a half times the product's usual price.
    const int64_t base = m_products[size_t(line.product)].basePriceYen;
    // The integer divisions floor the price to hundreds. For example, base 10,000 with a draw of
    // 30 gives 10,000·80/100 = 8,000; the price is never below 100 yen.
    const int64_t yen = std::max<int64_t>(100, base * (50 + below(101)) / 100 / 100 * 100);
    line.quantityRaw = Currency::fromInt(quantity).raw();
    line.unitPriceRaw = Currency::fromInt(yen).raw();
    // The raw unit price is multiplied by the plain quantity, not by its raw form, so the amount
    // stays on the Currency scale.
    line.amountRaw = line.unitPriceRaw * quantity;
    const Currency rate = Currency::fromRaw(kCommissionRateRaw);
    // The commission is the amount times the rate, computed through Currency's checked
    // multiplication and passed through inRange.
    line.commissionRaw = inRange(Currency::fromRaw(line.amountRaw).checkedMultiply(rate)).raw();
    // Every line of a slip shares the slip's timestamp.
    line.updatedMillis = m_slipMillis;

    ++m_lineInSlip;
    --m_slipLinesLeft;
    --m_dayLinesLeft;
    ++m_emitted;
    return true;
}

// ---- column by column --------------------------------------------------------------------

namespace {

// Writes one text column: each distinct value is interned once, keyed by a small
// integer (member index, slip number...), and rows only get ids.
class TextColumnFiller
{
public:
    // Clearing the null bits marks every row of the column as holding a value, so every row must
    // then be written, as the generation loop does.
    TextColumnFiller(ColumnStore& store, const QString& name) : m_column(column(store, name))
    {
        m_column.nullBits().assign(m_column.nullBits().size(), 0);
    }

    template <typename MakeText>
    void put(uint32_t row, size_t key, MakeText makeText)
    {
        // m_cache maps each key to its pool id, with UINT32_MAX meaning not yet interned. makeText
        // runs only the first time a key appears, and the cache grows to the largest key plus one.
        if (key >= m_cache.size()) m_cache.resize(key + 1, UINT32_MAX);
        uint32_t& id = m_cache[key];
        if (id == UINT32_MAX) id = m_column.pool().intern(makeText());
        // Writes into ids(), which resizeRows has already sized to the row count.
        m_column.ids()[row] = id;
    }

    // Also used by NumberColumnFiller; an unknown field name is a logic_error.
    static Column& column(ColumnStore& store, const QString& name)
    {
        const int i = store.fieldIndex(name);
        if (i < 0) throw std::logic_error("no field " + name.toStdString());
        return store.column(i);
    }

private:
    Column& m_column;
    std::vector<uint32_t> m_cache;
};

class NumberColumnFiller
{
public:
    NumberColumnFiller(ColumnStore& store, const QString& name)
        : m_column(TextColumnFiller::column(store, name))
    {
        m_column.nullBits().assign(m_column.nullBits().size(), 0);
    }
    // The caller must pick the setter that matches the column: long storage for currency and
    // date-time, int storage for integers.
    void putLong(uint32_t row, int64_t v) { m_column.longs()[row] = v; }
    void putInt(uint32_t row, int32_t v) { m_column.ints()[row] = v; }

private:
    Column& m_column;
};

}  // namespace

ColumnStore generateStatementStore(const StatementGenConfig& config)
{
    // The store gets the statement layout with every row created at once; each filler then claims
    // its column and clears its null bits.
    ColumnStore store(layouts::keisan().fields);
    store.resizeRows(config.rows);  // every value null until written

    // Fields of the layout that get no filler here keep every row null.
    NumberColumnFiller commission(store, schema::keisan::ZeiGaku);
    TextColumnFiller day(store, schema::keisan::DempyoBi);
    TextColumnFiller memberCode(store, schema::keisan::KaiinCD);
    TextColumnFiller slipNo(store, schema::keisan::DempyoNo);
    TextColumnFiller lineKind(store, schema::keisan::MeisaiKubun);
    TextColumnFiller lineNo(store, schema::keisan::MeisaiGyoban);
    TextColumnFiller memberName(store, schema::keisan::KaiinNM);
    TextColumnFiller productCode(store, schema::keisan::SyohinCD);
    TextColumnFiller memberShort(store, schema::keisan::KaiinRyakusyo);
    TextColumnFiller productName(store, schema::keisan::SyohinNM);
    NumberColumnFiller quantity(store, schema::keisan::Suryo);
    NumberColumnFiller unitPrice(store, schema::keisan::Tanka);
    NumberColumnFiller amount(store, schema::keisan::Kingaku);
    TextColumnFiller buyerCode(store, schema::keisan::BaibaiCD);
    TextColumnFiller buyerName(store, schema::keisan::BaibaiNM);
    TextColumnFiller buyerShort(store, schema::keisan::BaibaiRyakusyo);
    TextColumnFiller organizer(store, schema::keisan::ShusaiNM);
    TextColumnFiller staffCode(store, schema::keisan::TantoCD);
    TextColumnFiller staffName(store, schema::keisan::TantoNM);
    TextColumnFiller staffShort(store, schema::keisan::TantoRyakusyo);
    TextColumnFiller deletedFlag(store, schema::audit::SakujoFlag);
    TextColumnFiller createdBy(store, schema::audit::TorokuTantoCD);
    TextColumnFiller createdOn(store, schema::audit::TorokuPcNM);
    NumberColumnFiller updatedAt(store, schema::audit::KoshinNichiji);
    TextColumnFiller updatedBy(store, schema::audit::KoshinTantoCD);
    TextColumnFiller updatedOn(store, schema::audit::KoshinPcNM);
    NumberColumnFiller lineNumber(store, schema::work::GyoNo);

    StatementGenerator gen(config);
    const auto& members = gen.members();
    const auto& staff = gen.staff();
    const auto& products = gen.products();
    StatementLine l;
    // Row r holds the generator's r-th line, so exactly config.rows rows are filled.
    for (uint32_t r = 0; gen.next(l); ++r) {
        const GenMember& seller = members[size_t(l.member)];
        const GenMember& buyer = members[size_t(l.buyer)];
        const GenStaff& st = staff[size_t(l.staff)];
        const GenProduct& product = products[size_t(l.product)];
        const QString& pc = gen.computers()[size_t(l.computer)];

        commission.putLong(r, l.commissionRaw);
        day.put(r, size_t(l.day), [&] { return gen.days()[size_t(l.day)]; });
        memberCode.put(r, size_t(l.member), [&] { return seller.code; });
        // Keyed by slip number, so this cache spans every slip number up to the last one.
        slipNo.put(r, l.slipNo, [&] { return StatementGenerator::slipNoText(l.slipNo); });
        // A constant column uses key 0: the text is interned once and every row gets that id.
        lineKind.put(r, 0, [] { return QStringLiteral("K"); });
        lineNo.put(r, size_t(l.lineInSlip),
                   [&] { return StatementGenerator::lineNoText(l.lineInSlip); });
        memberName.put(r, size_t(l.member), [&] { return seller.name; });
        productCode.put(r, size_t(l.product), [&] { return product.code; });
        memberShort.put(r, size_t(l.member), [&] { return seller.shortName; });
        productName.put(r, size_t(l.product), [&] { return product.name; });
        quantity.putLong(r, l.quantityRaw);
        unitPrice.putLong(r, l.unitPriceRaw);
        amount.putLong(r, l.amountRaw);
        buyerCode.put(r, size_t(l.buyer), [&] { return buyer.code; });
        buyerName.put(r, size_t(l.buyer), [&] { return buyer.name; });
        buyerShort.put(r, size_t(l.buyer), [&] { return buyer.shortName; });
        organizer.put(r, size_t(l.organizer),
                      [&] { return gen.organizers()[size_t(l.organizer)]; });
        staffCode.put(r, size_t(l.staff), [&] { return st.code; });
        staffName.put(r, size_t(l.staff), [&] { return st.name; });
        staffShort.put(r, size_t(l.staff), [&] { return st.shortName; });
        deletedFlag.put(r, 0, [] { return QStringLiteral("0"); });
        createdBy.put(r, size_t(l.staff), [&] { return st.userCode; });
        createdOn.put(r, size_t(l.computer), [&] { return pc; });
        updatedAt.putLong(r, l.updatedMillis);
        updatedBy.put(r, size_t(l.staff), [&] { return st.userCode; });
        updatedOn.put(r, size_t(l.computer), [&] { return pc; });
        // Line numbers count from 1 within each slip.
        lineNumber.putInt(r, l.lineInSlip + 1);
    }
    return store;
}

// ---- row by row -------------------------------------------------------------------------

void appendStatementRows(ClientTable& table, const StatementGenConfig& config)
{
    // Fields are looked up by name once, before the loop, so each row only sets values.
    const auto f = [&](const QString& name) { return table.FieldByName(name); };
    namespace k = schema::keisan;
    namespace a = schema::audit;
    const Field commission = f(k::ZeiGaku), day = f(k::DempyoBi), memberCode = f(k::KaiinCD),
                slipNo = f(k::DempyoNo), lineKind = f(k::MeisaiKubun), lineNo = f(k::MeisaiGyoban),
                memberName = f(k::KaiinNM), productCode = f(k::SyohinCD),
                memberShort = f(k::KaiinRyakusyo), productName = f(k::SyohinNM),
                quantity = f(k::Suryo), unitPrice = f(k::Tanka), amount = f(k::Kingaku),
                buyerCode = f(k::BaibaiCD), buyerName = f(k::BaibaiNM),
                buyerShort = f(k::BaibaiRyakusyo), organizer = f(k::ShusaiNM),
                staffCode = f(k::TantoCD), staffName = f(k::TantoNM),
                staffShort = f(k::TantoRyakusyo), deletedFlag = f(a::SakujoFlag),
                createdBy = f(a::TorokuTantoCD), createdOn = f(a::TorokuPcNM),
                updatedAt = f(a::KoshinNichiji), updatedBy = f(a::KoshinTantoCD),
                updatedOn = f(a::KoshinPcNM), lineNumber = f(schema::work::GyoNo);

    StatementGenerator gen(config);
    StatementLine l;
    // UINT32_MAX differs from any slip number the generator reaches here, so the first line always
    // fills slipText and updated.
    uint32_t slip = UINT32_MAX;
    QString slipText;
    QDateTime updated;
    const QString kindK = QStringLiteral("K"), notDeleted = QStringLiteral("0");
    std::vector<QString> lineTexts;
    // The line texts are built once for every index below maxSlipLines, which lineInSlip never
    // reaches.
    for (int i = 0; i < config.maxSlipLines; ++i)
        lineTexts.push_back(StatementGenerator::lineNoText(i));

    table.DisableControls();
    while (gen.next(l)) {
        if (l.slipNo != slip) {
            slip = l.slipNo;
            slipText = StatementGenerator::slipNoText(slip);
            // The date-time is converted once per slip, since all of a slip's lines share
            // updatedMillis.
            updated = millisToDateTime(l.updatedMillis);
        }
        const GenMember& seller = gen.members()[size_t(l.member)];
        const GenMember& buyer = gen.members()[size_t(l.buyer)];
        const GenStaff& st = gen.staff()[size_t(l.staff)];
        const GenProduct& product = gen.products()[size_t(l.product)];
        const QString& pc = gen.computers()[size_t(l.computer)];

        // Each line is one Append, then the field setters, then Post.
        table.Append();
        commission.SetAsCurrency(Currency::fromRaw(l.commissionRaw));
        day.SetAsString(gen.days()[size_t(l.day)]);
        memberCode.SetAsString(seller.code);
        slipNo.SetAsString(slipText);
        lineKind.SetAsString(kindK);
        lineNo.SetAsString(lineTexts[size_t(l.lineInSlip)]);
        memberName.SetAsString(seller.name);
        productCode.SetAsString(product.code);
        memberShort.SetAsString(seller.shortName);
        productName.SetAsString(product.name);
        quantity.SetAsCurrency(Currency::fromRaw(l.quantityRaw));
        unitPrice.SetAsCurrency(Currency::fromRaw(l.unitPriceRaw));
        amount.SetAsCurrency(Currency::fromRaw(l.amountRaw));
        buyerCode.SetAsString(buyer.code);
        buyerName.SetAsString(buyer.name);
        buyerShort.SetAsString(buyer.shortName);
        organizer.SetAsString(gen.organizers()[size_t(l.organizer)]);
        staffCode.SetAsString(st.code);
        staffName.SetAsString(st.name);
        staffShort.SetAsString(st.shortName);
        deletedFlag.SetAsString(notDeleted);
        createdBy.SetAsString(st.userCode);
        createdOn.SetAsString(pc);
        updatedAt.SetAsDateTime(updated);
        updatedBy.SetAsString(st.userCode);
        updatedOn.SetAsString(pc);
        lineNumber.SetAsInteger(l.lineInSlip + 1);
        table.Post();
    }
    table.EnableControls();
}

}  // namespace krb::bench
