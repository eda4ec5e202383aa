#pragma once

#include <QWidget>

namespace krb {

// The splash shown while start-up reads the computer name, the user and the rates.
class TfrmLogon : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmLogon(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace krb
