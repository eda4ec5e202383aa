/*
 * Turns a report definition into a paginated document without drawing anything. paginate walks the
 * detail table page by page. For each band, a private Run object runs the band's before-print
 * event against one shared BandEvent::State of label texts and rule pen widths, then copies the
 * band's items into paper coordinates. That state lives in Run for the whole pagination, so a text
 * or pen an event sets stays in force for later bands and pages until another event changes it.
 */
#include "report_model/report_engine.h"

#include "data/client_table.h"
#include "report_model/display_format.h"

namespace krb {

namespace {

class Run
{
public:
    explicit Run(const ReportDefinition& definition) : m_def(definition)
    {
        // Seeds the state from all three bands, so an event on any band can change an item of
        // another.
        for (const ReportBand* band : {&m_def.pageHeader, &m_def.detail, &m_def.pageFooter}) {
            for (const ReportItem& item : band->items) {
                if (item.kind == ReportItem::Kind::Label)
                    m_state.texts.insert(item.name, item.text);
                if (item.kind == ReportItem::Kind::Rule)
                    m_state.penWidths.insert(item.name, item.penWidth);
            }
        }
    }

    // Runs band's event and, unless it declined, gives the band as printed at topMm.
    std::optional<PrintedBand> print(const ReportBand& band, BandKind kind, double topMm,
                                     int page, int line, int row)
    {
        BandEvent event(m_state, kind, page, line, row);
        if (band.beforePrint) band.beforePrint(event);
        if (!event.printBand()) return std::nullopt;
        PrintedBand printed;
        printed.kind = kind;
        printed.topMm = topMm;
        printed.rowNumber = row;
        printed.items.reserve(band.items.size());
        for (const ReportItem& item : band.items) printed.items.append(printItem(item, topMm));
        return printed;
    }

private:
    PrintedItem printItem(const ReportItem& item, double topMm) const
    {
        PrintedItem out;
        out.kind = item.kind;
        out.name = item.name;
        // Item geometry is band-relative: an item at (19, 5) in a header printed at top 17.78,
        // with the 12.7 mm left margin, lands at (31.7, 22.78).
        out.rectMm = item.rectMm.translated(m_def.page.leftMm, topMm);
        out.font = item.font;
        out.align = item.align;
        out.shape = item.shape;
        switch (item.kind) {
        case ReportItem::Kind::Label:
            // Labels and rules print the state's current value rather than the definition's, which
            // is how event changes reach the page.
            out.text = m_state.texts.value(item.name);
            break;
        case ReportItem::Kind::Field:
            out.text = fieldText(item);
            break;
        case ReportItem::Kind::Rule:
            out.penWidth = m_state.penWidths.value(item.name);
            break;
        }
        return out;
    }

    static QString fieldText(const ReportItem& item)
    {
        ClientTable* table = item.table;
        // A missing, inactive or empty table prints a blank rather than reading a field.
        if (!table || !table->Active() || table->IsEmpty()) return {};
        return formatFieldValue(table->FindField(item.fieldName), item.displayFormat);
    }

    const ReportDefinition& m_def;
    BandEvent::State m_state;
};

}  // namespace

ReportDocument ReportEngine::paginate(const ReportDefinition& definition)
{
    // Q_ASSERT_X checks this precondition only in debug builds.
    Q_ASSERT_X(definition.layoutProblem().isEmpty(), "ReportEngine::paginate",
               qPrintable(definition.layoutProblem()));
    ReportDocument document;
    document.title = definition.title;
    document.page = definition.page;
    document.table = definition.table;

    const PageSetup& page = definition.page;
    const int perPage = definition.effectiveLinesPerPage();
    // The footer is pinned to the foot of the printable area however many lines print: with a 9.44
    // mm footer on A4, 297 − 17.78 − 9.44 = 269.78.
    const double footerTop =
        page.paperMm.height() - page.bottomMm - definition.pageFooter.heightMm;
    ClientTable* table = definition.detailTable;
    const bool hasRows = table && table->Active();
    // Standing on the first row before the first header's event lets that event read the row.
    if (hasRows) table->First();
    const auto rowsLeft = [&] { return hasRows && !table->Eof(); };

    Run run(definition);
    int row = 0;
    // The do-while makes at least one page even when there are no rows.
    do {
        PrintedPage printed;
        printed.number = int(document.pages.size()) + 1;
        printed.header = run.print(definition.pageHeader, BandKind::PageHeader, page.topMm,
                                   printed.number, 0, 0);
        double top = page.topMm + definition.pageHeader.heightMm;
        // Only printed lines count toward perPage, and top also advances only on print, so a
        // declined row neither uses up a line nor leaves a gap.
        while (rowsLeft() && printed.lines.size() < perPage) {
            // row counts every visited row, declined ones too, so rowNumber stays the table's row
            // number.
            ++row;
            const int line = int(printed.lines.size()) + 1;
            if (auto band = run.print(definition.detail, BandKind::Detail, top, printed.number,
                                      line, row)) {
                printed.lines.append(*band);
                top += definition.detail.heightMm;
            }
            table->Next();
        }
        printed.footer = run.print(definition.pageFooter, BandKind::PageFooter, footerTop,
                                   printed.number, 0, 0);
        document.pages.append(std::move(printed));
    } while (rowsLeft());
    return document;
}

}  // namespace krb
