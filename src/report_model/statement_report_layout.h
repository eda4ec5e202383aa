#pragma once

#include "data/client_table.h"
#include "data/currency.h"
#include "report_model/report_definition.h"
#include "report_model/report_document.h"

namespace krb {

struct ScreenContext;

// The exchange-auction statement "交換会計算書" of one member or of several members one
// after another: the working tables, the fetch of a member's lines, the header row and
// printable lines built from them, and the bands that print them 30 lines a page.
//
// Every member's printable lines are numbered from 1 and padded with numbered empty lines
// to a multiple of 30, so each member starts on a new page; the page header shows the
// header row of the member whose lines the page holds.
class StatementReportLayout
{
public:
    static constexpr int kLinesPerPage = 30;

    StatementReportLayout();

    // The current row's value of field as text; empty when the table has no such field or
    // no current row. Reads posted values only.
    static QString currentText(const ClientTable& table, const QString& field);

    // Fetches the member's lines under the organizer over the period and adds the member
    // (addMember). A failed fetch is reported at once (lost connection message, error
    // dialog) and adds nothing.
    void fetchMember(const ScreenContext& context, const QString& organizer,
                     const QString& start, const QString& end, const QString& member);
    // Loads one member's sales and purchase lines into cdsDTL and cdsDTL1; when there is
    // at least one line, appends the member's header row and printable lines.
    void addMember(const DataPacket& sales, const DataPacket& purchases);

    // Lays out every member added so far; without any, one page with an empty header.
    ReportDocument paginate(const QString& creationDate);

    ClientTable cdsDTL;     // the member's sales lines (statement layout)
    ClientTable cdsDTL1;    // the member's purchase lines
    ClientTable cdsDTLE00;  // one header row per member with lines
    ClientTable cdsMain;    // the printable lines of all members

private:
    void appendHeaderRow();
    void appendLines();
    ReportDefinition definition(const QString& creationDate);
    static ReportTable table();
    void pageHeaderItems(ReportBand& band, const QString& creationDate);
    void detailItems(ReportBand& band);
    void footerItems(ReportBand& band);
    // Before a line prints, and before a page header: a line numbered 1 that follows
    // another number moves the header to the next member.
    void followLine();

    Currency m_salesOnPage;
    Currency m_purchasesOnPage;
    int m_lastLineNo = 0;
    int m_headerRow = 0;
};

}  // namespace krb
