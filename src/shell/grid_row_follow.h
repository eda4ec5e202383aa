#pragma once

class QTableView;

namespace krb {

class ClientTableModel;

// Keeps a grid and its table in step: the grid's current row follows the table's current
// row (after a reset of the model too), and moving in the grid moves the table.
void followCurrentRow(QTableView* grid, ClientTableModel* model);

// Selects the table's current row in the grid and scrolls to it; none clears the
// selection.
void showCurrentRow(QTableView* grid, const ClientTableModel* model);

}  // namespace krb
