#pragma once

#include "report_model/band_event.h"
#include "report_model/report_definition.h"
#include "report_model/report_item.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

namespace krb {

// One item as it prints: geometry in millimetres from the paper's top-left corner, the
// text it shows (label text, formatted field value) or the pen width it has (rules).
struct PrintedItem
{
    ReportItem::Kind kind = ReportItem::Kind::Label;
    QString name;
    QRectF rectMm;
    ReportFont font;
    ReportItem::Align align = ReportItem::Align::Left;
    ReportItem::Shape shape = ReportItem::Shape::HorizontalLine;
    QString text;
    int penWidth = 0;
};

// One printing of a band.
struct PrintedBand
{
    BandKind kind = BandKind::Detail;
    double topMm = 0;   // from the paper's top edge
    int rowNumber = 0;  // detail: the detail table's row, from 1
    QList<PrintedItem> items;

    // The item named name; nullptr when the band has none.
    const PrintedItem* item(const QString& name) const;
    // Its text; empty when there is no such item.
    QString text(const QString& name) const;
    // Its pen width; 0 when there is no such item.
    int penWidth(const QString& name) const;
};

struct PrintedPage
{
    int number = 0;  // from 1
    std::optional<PrintedBand> header;
    QList<PrintedBand> lines;
    std::optional<PrintedBand> footer;
};

// A paginated report: what the painter draws and what tests read.
struct ReportDocument
{
    QString title;
    // What the document is about (the slip, the member), for the names of its files.
    QString subject;
    PageSetup page;
    ReportTable table;  // the definition's, naming the items of the pages
    QList<PrintedPage> pages;

    int pageCount() const { return int(pages.size()); }
    int lineCount() const;  // detail lines over all pages
};

}  // namespace krb
