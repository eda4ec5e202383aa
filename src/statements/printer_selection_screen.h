#pragma once

#include "shell/screen.h"

class QComboBox;
class QFrame;
class QLabel;
class QRadioButton;

namespace krb {

class PrintSettingControls;

// Printer selection: the print mode (preview, or straight to a printer, the PDF printer
// included) and the printer every report uses, kept in AppState::PrnMode and PrnName.
class TfrmGTN9000 : public Screen
{
    Q_OBJECT

public:
    static QString caption();  // "プリンター選択"

    // printerListText: the printer list as one text with CR LF after every name.
    TfrmGTN9000(const ScreenContext& context, const QString& printerListText,
                QWidget* parent = nullptr);
    // With this machine's printers.
    explicit TfrmGTN9000(const ScreenContext& context, QWidget* parent = nullptr);

    QRadioButton* rbnPreview() const;
    QRadioButton* rbnPrinter() const;
    QComboBox* cmbPrinter() const;
    QPushButton* btnModoru() const { return m_btnModoru; }

private:
    void buildControls();
    void FormShow(const QString& printerListText);

    QFrame* m_pnlHead = nullptr;
    QFrame* m_pnlMain = nullptr;
    QLabel* m_lblPid = nullptr;
    PrintSettingControls* m_settings = nullptr;
    QAction* m_actModoru = nullptr;
    QPushButton* m_btnModoru = nullptr;
};

}  // namespace krb
