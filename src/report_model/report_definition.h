#pragma once

#include "report_model/report_band.h"
#include "report_model/report_table.h"

#include <QSizeF>
#include <QString>

namespace krb {

class ClientTable;

// The paper and its margins, in millimetres. The default is A4 portrait with the margins
// of the program's forms.
struct PageSetup
{
    QSizeF paperMm{210.0, 297.0};
    double topMm = 17.78;
    double bottomMm = 17.78;
    double leftMm = 12.7;
    double rightMm = 12.7;

    double printableHeightMm() const { return paperMm.height() - topMm - bottomMm; }
    double printableWidthMm() const { return paperMm.width() - leftMm - rightMm; }
};

// Measures the forms share: the width between the side margins of PageSetup's default page
// and the pens of the rules (the thicker one under the last line of a page).
namespace form {
inline constexpr double kWidthMm = 184.6;
inline constexpr int kRulePen = 5;
inline constexpr int kLastRulePen = 7;
// The display format of amounts, the rule under every line, the creation-date label.
inline const QString kMoney = QStringLiteral("#,##0");
inline const QString kLineRule = QStringLiteral("qrsLine");
inline const QString kCreated = QStringLiteral("qrlSakuseibi");
}  // namespace form

// A whole report: page, bands, and the table whose rows the detail band prints.
//
// Every page starts with the page header and ends with the page footer at the foot of the
// printable area; between them the detail band prints once per row of detailTable, at most
// linesPerPage times a page. A report whose table is empty or absent still has one page.
struct ReportDefinition
{
    QString title;  // names the document (PDF title, print job, default PDF file name)
    PageSetup page;
    ReportBand pageHeader;
    ReportBand detail;
    ReportBand pageFooter;
    ClientTable* detailTable = nullptr;
    // Detail lines on a page; 0: as many as fit between header and footer.
    int linesPerPage = 0;
    // How the report reads as a table (CSV); empty for a report that has none.
    ReportTable table;

    // The lines a page takes: linesPerPage, or what fits when it is 0.
    int effectiveLinesPerPage() const;
    // Why the bands cannot be laid out (header, lines and footer taller than the printable
    // height, a page without room for a line, item names used twice); empty when they can.
    QString layoutProblem() const;
};

}  // namespace krb
