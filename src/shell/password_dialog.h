#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace krb {

// GTN0000: asks for the start-up password. The typed text shows as "*" and the input
// method stays off.
class TfrmGTN0000 : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmGTN0000(QWidget* parent = nullptr);

    QString password() const;
    // Empties the field before the dialog is shown again.
    void clear();

private:
    QLineEdit* m_password = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace krb
