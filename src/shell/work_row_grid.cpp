/*
 * Builds and sizes the read-only working-row table. makeWorkRowGrid sets the view's behaviour and
 * attaches the row delegate. sizeColumnsToFields then sets column widths from the fields' byte
 * sizes and fixes the grid's minimum size.
 */
#include "shell/work_row_grid.h"

#include "shell/client_table_model.h"
#include "shell/work_row_delegate.h"

#include <QHeaderView>
#include <QTableView>

#include <algorithm>

namespace krb {

QTableView* makeWorkRowGrid(QWidget* parent, ClientTableModel* model, const QString& objectName)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(objectName);
    grid->setModel(model);
    // The delegate is parented to the grid, so it is destroyed with it.
    grid->setItemDelegate(new WorkRowDelegate(grid));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setWordWrap(false);
    // Tab and Shift+Tab leave the list for the controls around it; the arrow keys move
    // within it.
    grid->setTabKeyNavigation(false);
    return grid;
}

void sizeColumnsToFields(QTableView* grid, const QList<ClientTableModel::GridColumn>& columns,
                         const FieldDefs& fields, int minimumHeight)
{
    const QFontMetrics fm(grid->font());
    // perByte is half that character's advance. A 10-byte text column gets 10 × perByte plus 16
    // pixels, or its title's width plus 16 if that is wider.
    const int perByte = fm.horizontalAdvance(QChar(0x3042)) / 2;
    int gridWidth = 0;
    for (qsizetype c = 0; c < columns.size(); ++c) {
        // Non-text fields and columns with no matching field get 12 bytes. If several fields share
        // the name, the last text one wins.
        int bytes = 12;
        for (const FieldDef& f : fields)
            if (f.name == columns[c].field && f.type == FieldType::Text) bytes = f.size;
        const int width = std::max(bytes * perByte, fm.horizontalAdvance(columns[c].title)) + 16;
        grid->setColumnWidth(int(c), width);
        gridWidth += width;
    }
    // The minimum width is the sum of the column widths plus 24 pixels.
    grid->setMinimumSize(gridWidth + 24, minimumHeight);
}

}  // namespace krb
