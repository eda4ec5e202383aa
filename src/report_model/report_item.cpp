/*
 * Factory functions that fill one ReportItem per kind, setting only the members that kind uses.
 * The other members keep their defaults, so labels and fields keep penWidth 1, and rules keep an
 * empty text and no table.
 */
#include "report_model/report_item.h"

namespace krb {

ReportItem ReportItem::label(const QString& name, const QRectF& rectMm, const QString& text,
                             ReportFont font, Align align)
{
    ReportItem item;
    item.kind = Kind::Label;
    item.name = name;
    item.rectMm = rectMm;
    item.text = text;
    // The font is taken by value and moved in.
    item.font = std::move(font);
    item.align = align;
    return item;
}

ReportItem ReportItem::field(const QString& name, const QRectF& rectMm, ClientTable* table,
                             const QString& fieldName, const QString& displayFormat,
                             ReportFont font, Align align)
{
    ReportItem item;
    item.kind = Kind::Field;
    item.name = name;
    item.rectMm = rectMm;
    item.table = table;
    item.fieldName = fieldName;
    item.displayFormat = displayFormat;
    item.font = std::move(font);
    item.align = align;
    return item;
}

ReportItem ReportItem::hline(const QString& name, double x1, double x2, double y, int penWidth)
{
    ReportItem item;
    item.kind = Kind::Rule;
    item.name = name;
    // A horizontal line is a zero-height rectangle: hline(name, 0, 184.6, 66, 5) gives QRectF(0,
    // 66, 184.6, 0).
    item.rectMm = QRectF(x1, y, x2 - x1, 0);
    item.shape = Shape::HorizontalLine;
    item.penWidth = penWidth;
    return item;
}

ReportItem ReportItem::vline(const QString& name, double x, double y1, double y2, int penWidth)
{
    ReportItem item;
    item.kind = Kind::Rule;
    item.name = name;
    // A vertical line is a zero-width rectangle: vline(name, 93, 64, 72, 3) gives QRectF(93, 64,
    // 0, 8).
    item.rectMm = QRectF(x, y1, 0, y2 - y1);
    item.shape = Shape::VerticalLine;
    item.penWidth = penWidth;
    return item;
}

ReportItem ReportItem::box(const QString& name, const QRectF& rectMm, int penWidth)
{
    ReportItem item;
    item.kind = Kind::Rule;
    item.name = name;
    item.rectMm = rectMm;
    item.shape = Shape::Box;
    item.penWidth = penWidth;
    return item;
}

}  // namespace krb
