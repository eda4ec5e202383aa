#pragma once

#include <QHash>
#include <QString>

namespace krb {

enum class BandKind { PageHeader, Detail, PageFooter };

// What a before-print event sees and may change. Label texts and rule widths belong to the
// run, not to one printing of a band: a change stays until an event changes it again, and
// an event may change items of any band (a detail line writing the footer's subtotals).
class BandEvent
{
public:
    // The run's current texts and pen widths, by item name.
    struct State
    {
        QHash<QString, QString> texts;
        QHash<QString, int> penWidths;
    };

    BandEvent(State& state, BandKind band, int pageNumber, int lineOnPage, int rowNumber)
        : m_state(state), m_band(band), m_page(pageNumber), m_line(lineOnPage),
          m_row(rowNumber)
    {
    }

    BandKind band() const { return m_band; }
    int pageNumber() const { return m_page; }  // from 1
    // Detail: the place on its page the line takes, from 1; 0 for the other bands.
    int lineOnPage() const { return m_line; }
    // Detail: the detail table's row being printed, from 1; 0 for the other bands.
    int rowNumber() const { return m_row; }

    // Labels; name must be a label of the report.
    QString text(const QString& name) const;
    void setText(const QString& name, const QString& text);
    // Rules, in twentieths of a millimetre; name must be a rule of the report.
    int penWidth(const QString& name) const;
    void setPenWidth(const QString& name, int width);

    // false: this printing of the band is left out (a skipped detail line takes no place).
    void setPrintBand(bool print) { m_print = print; }
    bool printBand() const { return m_print; }

private:
    State& m_state;
    BandKind m_band;
    int m_page;
    int m_line;
    int m_row;
    bool m_print = true;
};

}  // namespace krb
