#pragma once

#include "data/client_table.h"
#include "data/currency.h"
#include "report_model/report_definition.h"
#include "report_model/report_document.h"

namespace krb {

// The pages of the slip report and the two tables they print: cdsDTL, the printable
// lines of every slip one after another (each slip numbered from 1 in _GYONO and padded
// to whole pages), and cdsDTLE00, one header row per slip in the same order.
//
// A page that begins with line 1 begins a slip, so its header moves on to the next
// header row; the footer shows the sum of 金額 on its page.
class SlipReportLayout
{
public:
    static constexpr int kLinesPerPage = 30;

    SlipReportLayout();
    SlipReportLayout(const SlipReportLayout&) = delete;
    SlipReportLayout& operator=(const SlipReportLayout&) = delete;

    ClientTable& lines() { return m_lines; }      // cdsDTL: statement layout, edit-row columns
    ClientTable& headers() { return m_headers; }  // cdsDTLE00: statement columns, 差引売上額

    // Lays the pages out with creationDate ("作成日：…") in every header.
    ReportDocument paginate(const QString& creationDate);

private:
    void build();

    ClientTable m_lines;
    ClientTable m_headers;
    ReportDefinition m_definition;
    Currency m_pageAmount;
    bool m_headerStarted = false;
};

}  // namespace krb
