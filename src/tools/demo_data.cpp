/*
 * Builds a fixed demo data set as six in-memory client tables, drawing on constant arrays of
 * members, staff, products and slips, and writes those tables as files. Only the dates change from
 * run to run: they are counted back from the day passed in. Every value goes through put, which
 * throws instead of cutting a text value that is too long. write pairs the tables from build with
 * layouts::tableFiles() by position, so build must return them in that list's order. existingFiles
 * lets a caller see which of those files would be replaced.
 */
#include "tools/demo_data.h"

#include "data/client_table.h"
#include "data/commission_rate.h"
#include "data/schema.h"
#include "data/table_layouts.h"
#include "platform/sjis.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace krb {

namespace {

// A full name and its short form, as stored in a master's name column and its short-name column.
struct Named
{
    const char* name;
    const char* shortName;
};

// An entry's 1-based position is its member code, padded to eight digits. For example, the third
// entry gets code 00000003. Slips and products refer to members by this position.
const Named kMembers[] = {
    {"山田商店", "山田"},         {"鈴木美術", "鈴木"},       {"佐藤古美術店", "佐藤"},
    {"田中屋", "田中"},           {"高橋骨董店", "高橋"},     {"伊藤美術商会", "伊藤"},
    {"渡辺古物店", "渡辺"},       {"中村商店", "中村"},       {"小林美術", "小林"},
    {"加藤古美術", "加藤"},       {"吉田商会", "吉田"},       {"山本美術店", "山本"},
    {"松本古陶磁", "松本"},       {"井上商店", "井上"},       {"木村骨董", "木村"},
    {"林美術", "林"},             {"清水古美術", "清水"},     {"山崎商店", "山崎"},
    {"森美術商", "森"},           {"池田屋", "池田"},         {"橋本古物商会", "橋本"},
    {"阿部美術", "阿部"},         {"石川骨董店", "石川"},     {"前田古美術", "前田"},
    {"藤田商店", "藤田"},         {"小川美術店", "小川"},     {"岡田古陶", "岡田"},
    {"後藤商店", "後藤"},         {"長谷川美術", "長谷川"},   {"㈱青柳美術", "青柳"},
};

const Named kStaff[] = {
    {"斉藤健一", "斉藤"},
    {"村上美咲", "村上"},
    {"近藤誠", "近藤"},
};

struct Product
{
    const char* name;
    const char* kana;
    int price;
    int inStock;  // still held after the demo slips
    int member;   // 1-based index into kMembers; 0: belongs to no member
};

// A product's 1-based position is its product code, padded to six digits, and it is also the index
// that Line::product uses.
const Product kProducts[] = {
    {"茶碗", "ﾁｬﾜﾝ", 30000, 2, 0},
    {"掛軸", "ｶｹｼﾞｸ", 80000, 1, 0},
    {"古伊万里皿", "ｺｲﾏﾘｻﾞﾗ", 45000, 0, 1},
    {"九谷焼大皿", "ｸﾀﾆﾔｷｵｵｻﾞﾗ", 120000, 0, 6},
    {"備前徳利", "ﾋﾞｾﾞﾝﾄｯｸﾘ", 25000, 1, 0},
    {"信楽壺", "ｼｶﾞﾗｷﾂﾎﾞ", 60000, 2, 0},
    {"鉄瓶", "ﾃﾂﾋﾞﾝ", 35000, 0, 4},
    {"銀瓶", "ｷﾞﾝﾋﾞﾝ", 150000, 0, 23},
    {"香炉", "ｺｳﾛ", 40000, 1, 0},
    {"花瓶", "ｶﾋﾞﾝ", 18000, 3, 0},
    {"屏風", "ﾋﾞｮｳﾌﾞ", 250000, 0, 0},
    {"蒔絵硯箱", "ﾏｷｴｽｽﾞﾘﾊﾞｺ", 180000, 1, 23},
    {"根付", "ﾈﾂｹ", 22000, 2, 0},
    {"印籠", "ｲﾝﾛｳ", 95000, 0, 0},
    {"刀鍔", "ｶﾀﾅﾂﾊﾞ", 28000, 4, 0},
    {"仏像", "ﾌﾞﾂｿﾞｳ", 300000, 0, 11},
    {"李朝白磁壺", "ﾘﾁｮｳﾊｸｼﾞﾂﾎﾞ", 400000, 1, 0},
    {"古九谷徳利", "ｺｸﾀﾆﾄｯｸﾘ", 65000, 0, 0},
    {"漆塗椀揃", "ｳﾙｼﾇﾘﾜﾝｿﾛｴ", 12000, 5, 0},
    {"萩焼茶碗", "ﾊｷﾞﾔｷﾁｬﾜﾝ", 55000, 1, 0},
};

struct Line
{
    int product;             // 1-based index into kProducts; 0: name typed
    const char* typedName;   // when product is 0
    int quantity;
    int unitPrice;
    int buyer;               // 1-based index into kMembers
};

struct Slip
{
    int day;     // 0: first auction day, 1: second
    int seller;  // 1-based index into kMembers
    int staff;   // 1-based index into kStaff
    QList<Line> lines;
};

// The list is built once, on the first call, and shared by every later call. Slip numbers follow
// this order across all the slips. The slips of each day must stay next to one another, because
// build counts slips within a day by comparing each slip's day with the previous slip's day.
const QList<Slip>& slips()
{
    static const QList<Slip> all = {
        {0, 1, 1, {{1, nullptr, 1, 32000, 5}, {3, nullptr, 5, 9000, 12},
                   {0, "古道具一式", 1, 15000, 7}}},
        {0, 4, 1, {{7, nullptr, 1, 38000, 1}, {9, nullptr, 1, 42000, 9},
                   {13, nullptr, 3, 21000, 20}, {10, nullptr, 2, 17500, 3}}},
        {0, 11, 1, {{2, nullptr, 1, 85000, 6}, {16, nullptr, 1, 310000, 30},
                    {15, nullptr, 1, 10734, 19}}},
        {1, 1, 2, {{20, nullptr, 1, 56000, 15}, {5, nullptr, 2, 24500, 21}}},
        {1, 6, 2, {{4, nullptr, 1, 128000, 2}, {18, nullptr, 1, 67000, 17},
                   {19, nullptr, 10, 1250, 24}}},
        {1, 23, 2, {{8, nullptr, 1, 152000, 11}, {14, nullptr, 1, 99000, 29},
                    {11, nullptr, 1, 240000, 4}}},
    };
    return all;
}

// The same text feeds the rate row and the commission applied to each slip line, so the two always
// agree.
const char* const kRateText = "5";
constexpr int kFirstDayBefore = 14;  // days before today of the first auction day
constexpr int kSecondDayBefore = 7;
constexpr int kMastersBefore = 30;   // masters were set up a month before

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

QString slashDate(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy/MM/dd"));
}

// Produces the date as yyyy/MM/dd, followed by the time with zero-padded hours and minutes and
// zero seconds. For example, hour 13 and minute 5 give 13:05:00.
QString stamp(const QDate& d, int hour, int minute)
{
    return slashDate(d) + QStringLiteral(" %1:%2:00")
                              .arg(hour, 2, 10, QLatin1Char('0'))
                              .arg(minute, 2, 10, QLatin1Char('0'));
}

// Left-pads with zeros, so digits(7, 4) gives "0007". A value longer than the width is not cut:
// digits(12345, 4) gives "12345".
QString digits(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// Sets a value that must fit whole: the demo data is never cut to a field's size.
void put(ClientTable& table, const QString& name, const QString& value)
{
    const Field f = table.FieldByName(name);
    // Only text fields are checked, by their Shift-JIS byte length against the field size. Values
    // of other types go straight to SetAsString.
    if (f.DataType() == FieldType::Text && sjisByteLength(value) > f.Size()) {
        throw TableError(TableError::Kind::Range,
                         QStringLiteral("'%1' は項目 '%2' に入りません").arg(value, f.FieldName()));
    }
    f.SetAsString(value);
}

// The index comes from the layout, so each table is ordered the way its layout says.
std::unique_ptr<ClientTable> newTable(const TableLayout& layout)
{
    auto table = std::make_unique<ClientTable>(layout.tableName, layout.fields);
    table->CreateDataSet();
    table->SetIndexFieldNames(layout.indexNames);
    return table;
}

// Audit columns of a master row added through the change protocol.
void putMasterAudit(ClientTable& t, int gyoNo, const QString& updated)
{
    // Every master row is marked as not deleted, and it is registered and updated by the same demo
    // user and computer.
    put(t, schema::audit::SakujoFlag, QStringLiteral("0"));
    put(t, schema::audit::TorokuTantoCD, DemoData::userCode());
    put(t, schema::audit::TorokuPcNM, DemoData::computerName());
    put(t, schema::audit::KoshinNichiji, updated);
    put(t, schema::audit::KoshinTantoCD, DemoData::userCode());
    put(t, schema::audit::KoshinPcNM, DemoData::computerName());
    // GyoNo holds the row's 1-based position within its table.
    put(t, schema::work::GyoNo, QString::number(gyoNo));
}

QString memberCode(int member)
{
    // Both the member master and every slip column that refers to a member use this code, so they
    // always match.
    return digits(member, 8);
}

}  // namespace

QString DemoData::organizerName()
{
    return QStringLiteral("東京美術倶楽部交換会");
}

QString DemoData::userCode()
{
    return QStringLiteral("ZENKEN");
}

QString DemoData::computerName()
{
    return QStringLiteral("KRBDEMO");
}

std::vector<std::unique_ptr<ClientTable>> DemoData::build(const QDate& today)
{
    // Element 0 is the first auction day and element 1 the second, which is what Slip::day
    // indexes.
    const QDate days[] = {today.addDays(-kFirstDayBefore), today.addDays(-kSecondDayBefore)};
    // Every master row carries the same update stamp, at 10:00 on the day the masters were set up.
    const QString mastersStamp = stamp(today.addDays(-kMastersBefore), 10, 0);

    auto kaiin = newTable(layouts::kaiin());
    int row = 0;
    // row counts from 1, giving both the member code and the GyoNo of each row.
    for (const Named& m : kMembers) {
        ++row;
        kaiin->Append();
        put(*kaiin, schema::kaiin::KaiinCD, memberCode(row));
        put(*kaiin, schema::kaiin::KaiinNM, u8(m.name));
        put(*kaiin, schema::kaiin::KaiinRyakusyo, u8(m.shortName));
        putMasterAudit(*kaiin, row, mastersStamp);
        kaiin->Post();
    }

    auto tanto = newTable(layouts::tanto());
    row = 0;
    for (const Named& s : kStaff) {
        ++row;
        tanto->Append();
        put(*tanto, schema::tanto::TantoCD, digits(row, 4));
        put(*tanto, schema::tanto::TantoNM, u8(s.name));
        put(*tanto, schema::tanto::TantoRyakusyo, u8(s.shortName));
        putMasterAudit(*tanto, row, mastersStamp);
        tanto->Post();
    }

    // Only lines that refer to a product are counted, and lines with a typed name are left out.
    // For example, product 3 is sold 5 times on the first slip.
    QHash<int, int> sold;  // product → quantity sold on the demo slips
    for (const Slip& slip : slips())
        for (const Line& line : slip.lines)
            if (line.product > 0) sold[line.product] += line.quantity;

    auto syohin = newTable(layouts::syohin());
    row = 0;
    for (const Product& p : kProducts) {
        ++row;
        syohin->Append();
        put(*syohin, schema::syohin::SyohinCD, digits(row, 6));
        put(*syohin, schema::syohin::SyohinNM, u8(p.name));
        put(*syohin, schema::syohin::SyohinKana, u8(p.kana));
        put(*syohin, schema::syohin::Tanka, QString::number(p.price));
        // The received count is the quantity sold plus the quantity still held, so received minus
        // issued equals inStock. For product 1: 1 sold and 2 held give received 3 and issued 1.
        put(*syohin, schema::syohin::NyukoSu, QString::number(sold.value(row) + p.inStock));
        put(*syohin, schema::syohin::SyukoSu, QString::number(sold.value(row)));
        // A product with no owner leaves all three member columns unset.
        if (p.member > 0) {
            const Named& owner = kMembers[p.member - 1];
            put(*syohin, schema::syohin::KaiinCD, memberCode(p.member));
            put(*syohin, schema::syohin::KaiinNM, u8(owner.name));
            put(*syohin, schema::syohin::KaiinRyakusyo, u8(owner.shortName));
        }
        putMasterAudit(*syohin, row, mastersStamp);
        syohin->Post();
    }

    // The rate row covers today and every demo slip date, whenever the demo is made.
    const QString rateStart = qMin(QStringLiteral("2020/01/01"), slashDate(days[0]));
    const QString rateEnd = qMax(QStringLiteral("2099/12/31"), slashDate(today));
    auto zeikn = newTable(layouts::zeiritsu());
    zeikn->Append();
    put(*zeikn, schema::zeiritsu::GyoBango, QStringLiteral("01"));
    put(*zeikn, schema::zeiritsu::ShiyoFlag, QStringLiteral("1"));
    put(*zeikn, schema::zeiritsu::Zeiritsu, u8(kRateText));
    put(*zeikn, schema::zeiritsu::KaishiBi, rateStart);
    put(*zeikn, schema::zeiritsu::SyuryoBi, rateEnd);
    putMasterAudit(*zeikn, 1, mastersStamp);
    zeikn->Post();

    // The parsed rate text is dereferenced directly, since this constant text is expected to
    // parse.
    const CommissionRate rate = CommissionRate::fromPercent(*Currency::parse(u8(kRateText)));
    auto keisan = newTable(layouts::keisan());
    int slipNo = 0;
    int slipOfDay = 0;
    int lastDay = -1;
    for (const Slip& slip : slips()) {
        ++slipNo;
        // slipOfDay restarts at 0 when the day changes. The three slips of the second day get 0, 1
        // and 2, so they are saved at 13:05, 13:17 and 13:29.
        slipOfDay = slip.day == lastDay ? slipOfDay + 1 : 0;
        lastDay = slip.day;
        const Named& seller = kMembers[slip.seller - 1];
        const Named& staff = kStaff[slip.staff - 1];
        const QString saved = stamp(days[slip.day], 13, 5 + 12 * slipOfDay);
        int lineNo = 0;
        for (const Line& line : slip.lines) {
            ++lineNo;
            const Named& buyer = kMembers[line.buyer - 1];
            const Currency quantity = Currency::fromInt(line.quantity);
            const Currency unitPrice = Currency::fromInt(line.unitPrice);
            // The amount is the unit price times the quantity. For example, the first slip's
            // second line gives 9000 × 5 = 45000.
            const Currency amount = inRange(unitPrice.checkedMultiply(quantity));
            keisan->Append();
            // The tax column holds the commission rate applied to the line amount.
            put(*keisan, schema::keisan::ZeiGaku, inRange(rate.appliedTo(amount)).toString());
            put(*keisan, schema::keisan::DempyoBi, slashDate(days[slip.day]));
            put(*keisan, schema::keisan::KaiinCD, memberCode(slip.seller));
            // Slip numbers run across both days rather than restarting each day. The sixth slip
            // gets 000006.
            put(*keisan, schema::keisan::DempyoNo, digits(slipNo, 6));
            put(*keisan, schema::keisan::MeisaiKubun, QStringLiteral("K"));
            // The line number is "1" followed by the line's position in two digits, so the third
            // line gets "103".
            put(*keisan, schema::keisan::MeisaiGyoban, QStringLiteral("1") + digits(lineNo, 2));
            put(*keisan, schema::keisan::KaiinNM, u8(seller.name));
            put(*keisan, schema::keisan::KaiinRyakusyo, u8(seller.shortName));
            // A line with a typed name gets only a product name and leaves the product code unset.
            if (line.product > 0) {
                put(*keisan, schema::keisan::SyohinCD, digits(line.product, 6));
                put(*keisan, schema::keisan::SyohinNM, u8(kProducts[line.product - 1].name));
            } else {
                put(*keisan, schema::keisan::SyohinNM, u8(line.typedName));
            }
            put(*keisan, schema::keisan::Suryo, quantity.toString());
            put(*keisan, schema::keisan::Tanka, unitPrice.toString());
            put(*keisan, schema::keisan::Kingaku, amount.toString());
            put(*keisan, schema::keisan::BaibaiCD, memberCode(line.buyer));
            put(*keisan, schema::keisan::BaibaiNM, u8(buyer.name));
            put(*keisan, schema::keisan::BaibaiRyakusyo, u8(buyer.shortName));
            put(*keisan, schema::keisan::ShusaiNM, organizerName());
            put(*keisan, schema::keisan::TantoCD, digits(slip.staff, 4));
            put(*keisan, schema::keisan::TantoNM, u8(staff.name));
            put(*keisan, schema::keisan::TantoRyakusyo, u8(staff.shortName));
            put(*keisan, schema::audit::SakujoFlag, QStringLiteral("0"));
            put(*keisan, schema::audit::TorokuTantoCD, userCode());
            put(*keisan, schema::audit::TorokuPcNM, computerName());
            put(*keisan, schema::audit::KoshinNichiji, saved);
            put(*keisan, schema::audit::KoshinTantoCD, userCode());
            put(*keisan, schema::audit::KoshinPcNM, computerName());
            // GyoNo here is the line's position within its slip, not its position within the
            // table.
            put(*keisan, schema::work::GyoNo, QString::number(lineNo));
            keisan->Post();
        }
    }

    // The single row holds the last slip number used, which is the number of slips, together with
    // the second auction day's date.
    auto saiban = newTable(layouts::saiban());
    saiban->Append();
    put(*saiban, schema::saiban::Kubun, QStringLiteral("1"));
    put(*saiban, schema::saiban::Hizuke, slashDate(days[1]));
    put(*saiban, schema::saiban::Bango, digits(slipNo, 6));
    put(*saiban, schema::audit::SakujoFlag, QStringLiteral("0"));
    saiban->Post();

    // The slip table is built before the numbering table, but it is returned last. This order has
    // to match layouts::tableFiles(), because write pairs the two lists by index.
    std::vector<std::unique_ptr<ClientTable>> tables;
    tables.push_back(std::move(kaiin));
    tables.push_back(std::move(tanto));
    tables.push_back(std::move(syohin));
    tables.push_back(std::move(zeikn));
    tables.push_back(std::move(saiban));
    tables.push_back(std::move(keisan));
    return tables;
}

QStringList DemoData::existingFiles(const QString& folder)
{
    QStringList found;
    const QDir dir(folder);
    // Only the file names in layouts::tableFiles() are checked. Any other files in the folder are
    // ignored.
    for (const TableLayout& layout : layouts::tableFiles()) {
        const QString path = dir.filePath(layout.fileName);
        if (QFileInfo::exists(path)) found << path;
    }
    return found;
}

QList<DemoData::WrittenFile> DemoData::write(const QString& folder, const QDate& today)
{
    const std::vector<std::unique_ptr<ClientTable>> tables = build(today);
    const QList<TableLayout> files = layouts::tableFiles();
    const QDir dir(folder);
    QList<WrittenFile> written;
    // Each table is saved under the file name at the same index. If a save throws, the files
    // already written stay in place.
    for (size_t i = 0; i < tables.size(); ++i) {
        const QString path = dir.filePath(files[qsizetype(i)].fileName);
        tables[i]->SaveToFile(path);
        written << WrittenFile{path, tables[i]->RecordCount()};
    }
    return written;
}

}  // namespace krb
