#pragma once

#include "data/client_table.h"
#include "report_model/report_definition.h"

#include <QList>

namespace krb::test {

// A statement-like report over a table of printable lines (_GYONO, 商品名1, 金額1,
// 買主略称, 商品名2, 金額2, 売主略称): a header with title, organizer and a page label,
// 30 detail lines a page with a rule under each (pen 5, 7 under the 30th line of a page),
// a footer with the page's sales and purchase subtotals.
class SampleReport
{
public:
    struct Line
    {
        QString product1;
        QString amount1;  // currency as text; empty leaves it null
        QString buyer;
        QString seller;
        QString product2;
        QString amount2;
    };

    SampleReport();

    void addLines(const QList<Line>& lines);
    // count lines "商品n" with amounts n × 1000 + 0.5 and n × 100.
    void addNumberedLines(int count);

    ClientTable& lines() { return m_lines; }
    ClientTable& header() { return m_header; }
    ReportDefinition& definition() { return m_definition; }

private:
    void build();

    ClientTable m_lines;
    ClientTable m_header;
    ReportDefinition m_definition;
    Currency m_salesOnPage;
    Currency m_purchasesOnPage;
};

}  // namespace krb::test
