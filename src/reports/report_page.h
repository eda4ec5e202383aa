#pragma once

#include "report_model/report_definition.h"

#include <QPageLayout>
#include <QStringList>

class QPagedPaintDevice;

namespace krb {

// The paper of a report on a paged device. A printer comes with defaults of its own (Letter
// paper, landscape, its margins), so every report sets its paper and orientation itself.
class ReportPage
{
public:
    // The report's paper without margins: the standard size it is in either orientation
    // (A4 for the forms), turned by its longer side.
    static QPageLayout layoutFor(const PageSetup& page);
    // The options a print job carries so that the print queue's own default orientation
    // does not turn the pages: "orientation-requested" 3 (portrait) or 4 (landscape).
    static QStringList jobOptions(const QPageLayout& layout);

    // Sets the paper of page on device, drawn from the paper's edge. A printer takes the
    // size and the orientation on their own (a zero margin it cannot print to would refuse
    // the whole layout) and its print job gets jobOptions(). False when the device refuses
    // the paper or the orientation.
    static bool apply(const PageSetup& page, QPagedPaintDevice& device);
};

}  // namespace krb
