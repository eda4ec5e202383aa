#include "shell/work_row_grid.h"

#include "shell/client_table_model.h"
#include "shell/work_row_delegate.h"

#include <QHeaderView>
#include <QTableView>

namespace krb {

QTableView* makeWorkRowGrid(QWidget* parent, ClientTableModel* model, const QString& objectName)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(objectName);
    grid->setModel(model);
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

}  // namespace krb
