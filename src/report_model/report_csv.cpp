/*
 * Turns a paginated report document into CSV bytes. A Writer gets a header row built from the
 * first page's header band, then each page in order. It remembers the key cells of the current
 * slip or member and the header band of its latest page. When the keys change it writes that
 * group's total rows, and finish writes the last group's totals. write refuses a document without
 * a table and writes through a QSaveFile.
 */
#include "report_model/report_csv.h"

#include "data/csv_codec.h"

#include <QSaveFile>

#include <optional>

namespace krb {

namespace {

// A title as the header row shows it: the spacing that spreads it over its column on
// paper ("品      種        名", "価　　　格") taken out.
QString title(const PrintedBand& header, const QString& label)
{
    // The full-width spaces go first, simplified folds the other spacing, and the single spaces
    // left are removed: "品      種        名" becomes "品種名".
    QString text = header.text(label);
    text.remove(QChar(u'\u3000'));
    return text.simplified().remove(u' ');
}

QString cell(const PrintedBand& band, const ReportTable::Column& column)
{
    const QString text = band.text(column.value).trimmed();
    // Number columns lose their digit grouping, so "1,234" becomes "1234".
    return column.number ? QString(text).remove(u',') : text;
}

class Writer
{
public:
    explicit Writer(const ReportTable& table) : m_table(table) {}

    void headerRow(const PrintedBand& header)
    {
        QStringList row;
        for (const ReportTable::Column& c : m_table.keys) row << title(header, c.title);
        for (const ReportTable::Column& c : m_table.columns) row << title(header, c.title);
        add(row);
    }

    // The page's lines, after the totals of the slip or member that ended before it.
    void page(const PrintedPage& page)
    {
        const PrintedBand header = page.header.value_or(PrintedBand{});
        QStringList keys;
        for (const ReportTable::Column& c : m_table.keys) keys << cell(header, c);
        // Totals come before this page's lines. They are read from the header of the group's last
        // page, because m_group moves on with every page.
        if (m_group && keys != m_keys) totals();
        m_group = header;
        m_keys = keys;
        for (const PrintedBand& line : page.lines) {
            if (isPadding(line)) continue;
            QStringList row = keys;
            for (const ReportTable::Column& c : m_table.columns) row << cell(line, c);
            add(row);
        }
    }

    QByteArray finish()
    {
        if (m_group) totals();
        return m_text;
    }

private:
    // A line counts as padding when every column but the line-number column is blank.
    bool isPadding(const PrintedBand& line) const
    {
        for (const ReportTable::Column& c : m_table.columns)
            if (c.value != m_table.lineNumber && !line.text(c.value).trimmed().isEmpty())
                return false;
        return true;
    }

    void totals()
    {
        for (const ReportTable::Total& t : m_table.totals) {
            QStringList row = m_keys;
            for (const ReportTable::Column& c : m_table.columns) {
                // Each total row fills only its caption and value columns, after the group's
                // repeated key cells.
                if (c.value == t.captionColumn)
                    row << title(*m_group, t.caption);
                else if (c.value == t.valueColumn)
                    row << m_group->text(t.value).trimmed().remove(u',');
                else
                    row << QString();
            }
            add(row);
        }
    }

    void add(const QStringList& row) { m_text += CsvCodec::encodeLine(row); }

    const ReportTable& m_table;
    QByteArray m_text = QByteArrayLiteral("\xEF\xBB\xBF");  // the byte-order mark
    std::optional<PrintedBand> m_group;
    QStringList m_keys;
};

}  // namespace

QByteArray ReportCsv::text(const ReportDocument& document)
{
    Writer writer(document.table);
    const PrintedBand header = document.pages.isEmpty()
                                   ? PrintedBand{}
                                   : document.pages.front().header.value_or(PrintedBand{});
    writer.headerRow(header);
    for (const PrintedPage& page : document.pages) writer.page(page);
    return writer.finish();
}

bool ReportCsv::write(const ReportDocument& document, const QString& path, QString* why)
{
    if (document.table.isEmpty()) {
        if (why) *why = QStringLiteral("この帳票は CSV に出力できません：%1").arg(document.title);
        return false;
    }
    QSaveFile file(path);
    // QSaveFile replaces the file only on commit, so a failed write leaves any earlier file as it
    // was.
    if (!file.open(QIODevice::WriteOnly) || file.write(text(document)) < 0 || !file.commit()) {
        if (why) *why = QStringLiteral("CSVファイルを書き込めません：%1").arg(path);
        return false;
    }
    return true;
}

}  // namespace krb
