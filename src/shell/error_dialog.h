#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTableView;

namespace krb {

class ClientTable;
class ClientTableModel;

// The error dialog: a heading, then either the list of the error table's rows or one
// message in the same place, and a button that closes it. Created once and reused.
class TfrmComERR : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmComERR(QWidget* parent = nullptr);

    // Shows the table's rows as a list, hiding the message, with the table's current
    // row selected.
    void showList(ClientTable& table);
    // Shows one message, hiding the list.
    void showMessage(const QString& text);

    ClientTableModel* listModel() const { return m_model; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_heading = nullptr;
    QTableView* m_dgrError = nullptr;
    QLabel* m_lblMsg = nullptr;
    QPushButton* m_btnOK = nullptr;
    ClientTableModel* m_model = nullptr;
};

}  // namespace krb
