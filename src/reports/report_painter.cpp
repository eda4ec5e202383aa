/*
 * Paints a paginated report onto any paged device. ReportPage sets the paper first. Then a
 * PagePainter draws each page's header band, its line bands and its footer band, in that order,
 * converting millimetre rectangles to device dots. Text items use their own font family or the
 * first installed report family, and are squeezed horizontally when too wide. Rule items draw
 * lines or boxes. paint returns false at the first refused paper, begin or new page.
 */
#include "reports/report_painter.h"

#include "platform/japanese_fonts.h"
#include "reports/report_page.h"
#include "shell/installed_family.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>

namespace krb {

namespace {

// Draws bands with one painter for one device, using dots-per-millimetre factors fixed at
// construction from the device's logical DPI.
class PagePainter
{
public:
    PagePainter(QPainter& painter, const QPaintDevice& device)
        : m_painter(painter), m_defaultFamily(ReportPainter::defaultFamily()),
          m_dotsPerMmX(device.logicalDpiX() / 25.4), m_dotsPerMmY(device.logicalDpiY() / 25.4)
    {
    }

    void band(const PrintedBand& band)
    {
        for (const PrintedItem& item : band.items) {
            if (item.kind == ReportItem::Kind::Rule) rule(item);
            else text(item);
        }
    }

private:
    QRectF toDevice(const QRectF& mm) const
    {
        // Each axis is scaled separately, so a device with different X and Y resolutions keeps
        // millimetre positions.
        return QRectF(mm.x() * m_dotsPerMmX, mm.y() * m_dotsPerMmY, mm.width() * m_dotsPerMmX,
                      mm.height() * m_dotsPerMmY);
    }

    void text(const PrintedItem& item)
    {
        // Empty text draws nothing and leaves the painter's font and pen as they were.
        if (item.text.isEmpty()) return;
        QFont font(item.font.family.isEmpty() ? m_defaultFamily : item.font.family);
        font.setPointSizeF(item.font.pointSize);
        font.setBold(item.font.bold);
        m_painter.setFont(font);
        m_painter.setPen(Qt::black);
        Qt::Alignment align = Qt::AlignVCenter;
        switch (item.align) {
        case ReportItem::Align::Left: align |= Qt::AlignLeft; break;
        case ReportItem::Align::Center: align |= Qt::AlignHCenter; break;
        case ReportItem::Align::Right: align |= Qt::AlignRight; break;
        }
        const QRectF box = toDevice(item.rectMm);
        const double width =
            QFontMetricsF(font, m_painter.device()).horizontalAdvance(item.text);
        // Text that fits, or a box with no width to scale into, is drawn as is: unclipped and with
        // the item's alignment.
        if (width <= box.width() || box.width() <= 0) {
            m_painter.drawText(box, int(align) | Qt::TextDontClip, item.text);
            return;
        }
        // A text wider than its box is condensed into it rather than running over its
        // neighbour: every character stays on paper and the columns stay apart.
        m_painter.save();
        m_painter.translate(box.left(), 0);
        // For example, text 120 dots wide in a 100-dot box is scaled by 0.833 along x. It is drawn
        // left-aligned from the box's left edge, which it then exactly fills.
        m_painter.scale(box.width() / width, 1.0);
        m_painter.drawText(QRectF(0, box.top(), width, box.height()),
                           int(Qt::AlignVCenter | Qt::AlignLeft) | Qt::TextDontClip, item.text);
        m_painter.restore();
    }

    void rule(const PrintedItem& item)
    {
        // A zero or negative pen width draws nothing.
        if (item.penWidth <= 0) return;
        QPen pen(Qt::black);
        // Widths count twentieths of a millimetre: the forms' usual 5 is a quarter
        // millimetre, a rule that reads clearly under every line without crowding it.
        pen.setWidthF(item.penWidth * 0.05 * m_dotsPerMmY);
        pen.setCapStyle(Qt::FlatCap);
        m_painter.setPen(pen);
        m_painter.setBrush(Qt::NoBrush);
        const QRectF r = toDevice(item.rectMm);
        switch (item.shape) {
        case ReportItem::Shape::HorizontalLine:
            // Horizontal and vertical lines run through the centre of their rectangle, so the
            // other dimension only places the line.
            m_painter.drawLine(QLineF(r.left(), r.center().y(), r.right(), r.center().y()));
            break;
        case ReportItem::Shape::VerticalLine:
            m_painter.drawLine(QLineF(r.center().x(), r.top(), r.center().x(), r.bottom()));
            break;
        case ReportItem::Shape::Box:
            m_painter.drawRect(r);
            break;
        }
    }

    QPainter& m_painter;
    QString m_defaultFamily;
    double m_dotsPerMmX;
    double m_dotsPerMmY;
};

}  // namespace

QString ReportPainter::defaultFamily()
{
    const QStringList families = reportFontFamilies();
    const QString installed = firstInstalledFamily(families);
    // When no listed family is installed, the first one is still named.
    return installed.isEmpty() ? families.constFirst() : installed;
}

bool ReportPainter::paint(const ReportDocument& document, QPagedPaintDevice& device)
{
    // The paper is set before the painter begins, so the first page already has the report's size
    // and orientation.
    if (!ReportPage::apply(document.page, device)) return false;

    QPainter painter;
    if (!painter.begin(&device)) return false;
    painter.setRenderHint(QPainter::Antialiasing);
    PagePainter page(painter, device);
    for (qsizetype i = 0; i < document.pages.size(); ++i) {
        // newPage is called only between pages, because the first page is the one begin opened.
        if (i > 0 && !device.newPage()) return false;
        const PrintedPage& p = document.pages.at(i);
        if (p.header) page.band(*p.header);
        for (const PrintedBand& line : p.lines) page.band(line);
        if (p.footer) page.band(*p.footer);
    }
    // The outcome of end() is the outcome of the whole paint.
    return painter.end();
}

}  // namespace krb
