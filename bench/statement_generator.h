#pragma once

#include "data/column_store.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <random>
#include <vector>

namespace krb {

class ClientTable;

namespace bench {

// What a generated statement table looks like. The defaults give one auction day of
// about 1,300 lines every two or three calendar days (about 150 days a year), so
// 1,000,000 lines span about five years.
struct StatementGenConfig
{
    uint32_t rows = 100000;
    uint64_t seed = 20240401;
    int memberCount = 600;
    int productCount = 300;
    int linesPerDay = 1300;
    int maxSlipLines = 60;
    QDate firstDay = QDate(2019, 4, 1);
};

struct GenMember
{
    QString code;       // 8 digits
    QString name;       // 会員名
    QString shortName;  // 会員名略称, at most 10 CP932 bytes
};

struct GenStaff
{
    QString code;  // 4 digits
    QString name;
    QString shortName;
    QString userCode;  // what the audit columns record as the user (6 bytes at most)
};

struct GenProduct
{
    QString code;
    QString name;
    int64_t basePriceYen = 0;
};

// One line of a slip. Texts are indexes into the generator's lists; numbers are final.
struct StatementLine
{
    int organizer = 0;
    int day = 0;  // index into days()
    int member = 0;
    int buyer = 0;
    int product = 0;
    int staff = 0;
    int computer = 0;
    uint32_t slipNo = 0;     // 伝票番号 as a number, written with six digits
    int lineInSlip = 0;      // 0-based; 明細行番 and _GYONO follow from it
    int64_t quantityRaw = 0;  // Currency raw values
    int64_t unitPriceRaw = 0;
    int64_t amountRaw = 0;
    int64_t commissionRaw = 0;  // 消費税額: amount × 5 %, exact
    int64_t updatedMillis = 0;  // 更新日時, one per slip, as the column store keeps it
};

// Deterministic source of statement lines in the order they would have been entered:
// day by day, slip by slip. The same config always gives the same lines.
class StatementGenerator
{
public:
    explicit StatementGenerator(const StatementGenConfig& config);

    // Fills line with the next line; false when config.rows lines have been given.
    bool next(StatementLine& line);

    const StatementGenConfig& config() const { return m_config; }
    const std::vector<QString>& organizers() const { return m_organizers; }
    const std::vector<GenMember>& members() const { return m_members; }
    const std::vector<GenStaff>& staff() const { return m_staff; }
    const std::vector<GenProduct>& products() const { return m_products; }
    const std::vector<QString>& computers() const { return m_computers; }
    // "yyyy/MM/dd" of every auction day handed out so far (grows while generating).
    const std::vector<QString>& days() const { return m_dayTexts; }

    static QString slipNoText(uint32_t slipNo);
    static QString lineNoText(int lineInSlip);  // page digit + 2-digit row, 25 rows a page

private:
    void startDay();
    void startSlip();
    uint32_t below(uint32_t n);  // uniform in [0, n)
    int skewed(int n);           // a few members and products are far more frequent

    StatementGenConfig m_config;
    std::mt19937_64 m_rng;
    std::vector<QString> m_organizers;
    std::vector<GenMember> m_members;
    std::vector<GenStaff> m_staff;
    std::vector<GenProduct> m_products;
    std::vector<QString> m_computers;
    std::vector<QString> m_dayTexts;

    uint32_t m_emitted = 0;
    QDate m_calendar;
    int m_dayLinesLeft = 0;
    int m_organizer = 0;
    int64_t m_dayStartMillis = 0;
    int m_slipsToday = 0;
    uint32_t m_slipNo = 0;
    int m_slipLinesLeft = 0;
    int m_lineInSlip = 0;
    int m_member = 0;
    int m_staffNow = 0;
    int m_computer = 0;
    int64_t m_slipMillis = 0;
};

// The whole table built column by column, without going through ClientTable: the
// fast way to get a million lines. Rows are in entry order (not index order).
ColumnStore generateStatementStore(const StatementGenConfig& config);

// The same rows appended one by one through Append / Fields(i).SetAs... / Post, as a
// screen or an import would. table must be active with the statement layout.
void appendStatementRows(ClientTable& table, const StatementGenConfig& config);

}  // namespace bench
}  // namespace krb
