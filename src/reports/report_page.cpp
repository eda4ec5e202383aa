#include "reports/report_page.h"

#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPrintEngine>
#include <QPrinter>

#include <algorithm>

namespace krb {

namespace {

// The print engine property that carries extra options of a CUPS print job as name, value,
// name, value, ... (Qt's CUPS engine reads it; every other engine ignores it).
constexpr auto kJobOptionsProperty = QPrintEngine::PrintEnginePropertyKey(0xfe00);

}  // namespace

QPageLayout ReportPage::layoutFor(const PageSetup& page)
{
    const QSizeF paper = page.paperMm;
    // A page size is matched to a standard one by its portrait form only: 297 x 210 as it
    // stands would be a custom size that a landscape layout turns upright again.
    const QSizeF upright(std::min(paper.width(), paper.height()),
                         std::max(paper.width(), paper.height()));
    const QPageLayout::Orientation orientation =
        paper.width() > paper.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
    return QPageLayout(QPageSize(upright, QPageSize::Millimeter), orientation, QMarginsF(),
                       QPageLayout::Millimeter);
}

QStringList ReportPage::jobOptions(const QPageLayout& layout)
{
    return {QStringLiteral("orientation-requested"), layout.orientation() == QPageLayout::Landscape
                                                         ? QStringLiteral("4")
                                                         : QStringLiteral("3")};
}

bool ReportPage::apply(const PageSetup& page, QPagedPaintDevice& device)
{
    const QPageLayout layout = layoutFor(page);
    auto* printer = dynamic_cast<QPrinter*>(&device);
    if (!printer) return device.setPageLayout(layout);
    // Positions are measured from the paper's edge, so the printer must not add margins.
    printer->setFullPage(true);
    if (!printer->setPageSize(layout.pageSize())) return false;
    if (!printer->setPageOrientation(layout.orientation())) return false;
    // The program sets no other job option, so the report's are the whole list.
    if (printer->outputFormat() == QPrinter::NativeFormat)
        printer->printEngine()->setProperty(kJobOptionsProperty, jobOptions(layout));
    return true;
}

}  // namespace krb
