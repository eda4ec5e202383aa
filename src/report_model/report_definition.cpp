/*
 * Derives how many detail lines fit on a page and checks that a report's layout is usable.
 */
#include "report_model/report_definition.h"

#include <QSet>

#include <cmath>

namespace krb {

namespace {
// Band heights are summed from decimal millimetres; a page that fits exactly must not be
// refused over a rounding error.
constexpr double kToleranceMm = 0.001;
}  // namespace

int ReportDefinition::effectiveLinesPerPage() const
{
    // A set line count wins even when it overfills the page; layoutProblem reports that case.
    if (linesPerPage > 0) return linesPerPage;
    if (detail.heightMm <= 0) return 0;
    const double room = page.printableHeightMm() - pageHeader.heightMm - pageFooter.heightMm;
    // With printable height 277, header 30, footer 20 and detail 7, room is 227 and 227.001/7
    // floors to 32 lines.
    return int(std::floor((room + kToleranceMm) / detail.heightMm));
}

QString ReportDefinition::layoutProblem() const
{
    QSet<QString> names;
    for (const ReportBand* band : {&pageHeader, &detail, &pageFooter}) {
        for (const ReportItem& item : band->items) {
            // Names must be unique across all three bands, because band events address items by
            // name alone.
            if (item.name.isEmpty()) return QStringLiteral("an item has no name");
            if (names.contains(item.name))
                return QStringLiteral("item name used twice: ") + item.name;
            names.insert(item.name);
        }
    }
    const int lines = effectiveLinesPerPage();
    if (detailTable && lines < 1) return QStringLiteral("no room for a detail line");
    const double used = pageHeader.heightMm + lines * detail.heightMm + pageFooter.heightMm;
    if (used > page.printableHeightMm() + kToleranceMm)
        return QStringLiteral("bands need %1 mm, the page has %2 mm")
            .arg(used, 0, 'f', 2)
            .arg(page.printableHeightMm(), 0, 'f', 2);
    // An empty text means the layout is fine.
    return {};
}

}  // namespace krb
