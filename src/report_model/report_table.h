#pragma once

#include <QList>
#include <QString>

namespace krb {

// How a report reads as a table (its CSV): the columns of its detail lines, the page-header
// fields that say which slip or member a line belongs to, and the totals the page header
// shows for them. Everything is named by report items, so the table shows what the pages
// show: titles are the header's column labels, values the printed texts.
struct ReportTable
{
    struct Column
    {
        QString title;  // the page-header label that heads the column
        QString value;  // the item whose text fills it: detail band (lines), page header (keys)
        bool number = false;  // an amount or quantity: written without digit grouping
    };

    struct Total
    {
        QString caption;        // page-header label naming the total
        QString value;          // page-header item showing it
        QString captionColumn;  // value item of the line column the caption is written in
        QString valueColumn;    // ... and of the one the amount is written in
    };

    // Written first on every row; a change of their texts from one page to the next begins
    // the next slip or member.
    QList<Column> keys;
    QList<Column> columns;
    // Written after the lines of each slip or member (of the whole report without keys).
    QList<Total> totals;
    // The detail item that numbers the lines: a line that shows nothing else is padding.
    QString lineNumber;

    bool isEmpty() const { return columns.isEmpty(); }
};

}  // namespace krb
