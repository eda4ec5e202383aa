#pragma once

#include "data/field_def.h"
#include "shell/client_table_model.h"

#include <QList>
#include <QString>

class QTableView;
class QWidget;

namespace krb {

// The read-only list grid of the working-row screens: whole-row single selection, no
// row header, rows painted by the work-row rule, the last column stretched.
QTableView* makeWorkRowGrid(QWidget* parent, ClientTableModel* model,
                            const QString& objectName = QStringLiteral("dgrDTL"));

// Makes each column as wide as its field's bytes (12 for a field that is no text) or its
// title, whichever is wider, and the grid wide enough for all of them and at least
// minimumHeight high.
void sizeColumnsToFields(QTableView* grid, const QList<ClientTableModel::GridColumn>& columns,
                         const FieldDefs& fields, int minimumHeight);

}  // namespace krb
