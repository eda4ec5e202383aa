#pragma once

#include <QString>

class QTableView;
class QWidget;

namespace krb {

class ClientTableModel;

// The read-only list grid of the working-row screens: whole-row single selection, no
// row header, rows painted by the work-row rule, the last column stretched.
QTableView* makeWorkRowGrid(QWidget* parent, ClientTableModel* model,
                            const QString& objectName = QStringLiteral("dgrDTL"));

}  // namespace krb
