#pragma once

#include "report_model/report_document.h"

#include <QByteArray>
#include <QString>

namespace krb {

// A paginated report as CSV, for spreadsheets: UTF-8 with a byte-order mark, lines ended by
// CR LF, a header row of the table's key and column titles, then for each slip or member
// its lines and its totals (caption and amount in the columns the table names). Padding
// lines and the pages' subtotals are left out; amounts carry no digit grouping.
class ReportCsv
{
public:
    static QByteArray text(const ReportDocument& document);
    // Writes text(document) to path, replacing the file. False with *why set when the
    // document has no table or the file cannot be written.
    static bool write(const ReportDocument& document, const QString& path, QString* why);
};

}  // namespace krb
