#pragma once

#include <QRectF>
#include <QString>

namespace krb {

class ClientTable;

// Text style of a label or field. An empty family means the report's CJK face.
struct ReportFont
{
    ReportFont(double size = 9, bool isBold = false, const QString& face = {})
        : pointSize(size), bold(isBold), family(face)
    {
    }

    double pointSize;
    bool bold;
    QString family;
};

// One thing printed in a band. Geometry is in millimetres from the band's top-left corner.
struct ReportItem
{
    enum class Kind { Label, Field, Rule };
    enum class Align { Left, Center, Right };
    enum class Shape { HorizontalLine, VerticalLine, Box };

    Kind kind = Kind::Label;
    QString name;  // unique in the report; before-print events address items by it
    QRectF rectMm;
    ReportFont font;
    Align align = Align::Left;
    QString text;                 // Label: the text until an event changes it
    ClientTable* table = nullptr; // Field: shows this table's current row
    QString fieldName;
    QString displayFormat;        // Field: "#,##0" and the like; empty shows the value as is
    Shape shape = Shape::HorizontalLine;  // Rule: a line through the middle of rectMm, or a box
    int penWidth = 1;             // Rule: twentieths of a millimetre

    static ReportItem label(const QString& name, const QRectF& rectMm, const QString& text,
                            ReportFont font = {}, Align align = Align::Left);
    static ReportItem field(const QString& name, const QRectF& rectMm, ClientTable* table,
                            const QString& fieldName, const QString& displayFormat = {},
                            ReportFont font = {}, Align align = Align::Left);
    // A horizontal line at height y, from x1 to x2.
    static ReportItem hline(const QString& name, double x1, double x2, double y, int penWidth);
    // A vertical line at x, from y1 to y2.
    static ReportItem vline(const QString& name, double x, double y1, double y2, int penWidth);
    static ReportItem box(const QString& name, const QRectF& rectMm, int penWidth);
};

}  // namespace krb
