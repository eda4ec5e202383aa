#pragma once

#include "report_model/report_definition.h"
#include "report_model/report_document.h"

namespace krb {

// Lays a report out into pages of printed bands, running the before-print events on the
// way. Nothing is drawn: the result is plain data for the painter and for tests.
//
// Order on every page: the page header's event and band, then for each detail line its
// event and band, then the footer's event and band. When the header's event runs, the
// detail table already stands on the row the page's first line will print, so a header
// can follow the data it heads. Labels start with their texts and rules with their pen
// widths from the definition; events change them for the rest of the run. A new page is
// begun while rows are left, so rows whose events all decline can leave a page of no lines.
class ReportEngine
{
public:
    // The definition must lay out (layoutProblem() empty). Moves detailTable through its
    // rows and leaves it after the last.
    static ReportDocument paginate(const ReportDefinition& definition);
};

}  // namespace krb
