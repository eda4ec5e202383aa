/*
 * Links a table view's current row and a ClientTableModel's current row in both directions.
 */
#include "shell/grid_row_follow.h"

#include "shell/client_table_model.h"

#include <QItemSelectionModel>
#include <QTableView>

namespace krb {

void showCurrentRow(QTableView* grid, const ClientTableModel* model)
{
    const int row = model->currentRow();
    // A negative row means the table has no current row.
    if (row < 0) {
        grid->clearSelection();
        return;
    }
    const QModelIndex index = model->index(row, 0);
    // ClearAndSelect with Rows selects the whole row and drops any earlier selection.
    grid->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    grid->scrollTo(index);
}

void followCurrentRow(QTableView* grid, ClientTableModel* model)
{
    Q_ASSERT(grid->model() == model);
    const auto show = [grid, model] { showCurrentRow(grid, model); };
    QObject::connect(model, &ClientTableModel::currentRowChanged, grid, show);
    QObject::connect(model, &QAbstractItemModel::modelReset, grid, show);
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, model,
                     [model](const QModelIndex& current) {
                         // An invalid index, such as after the selection is cleared, leaves the
                         // model's current row as it is.
                         if (current.isValid()) model->setCurrentRow(current.row());
                     });
}

}  // namespace krb
