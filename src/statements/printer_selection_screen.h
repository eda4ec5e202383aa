#pragma once

#include "shell/screen.h"

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QRadioButton;

namespace krb {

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

    QRadioButton* rbnPreview() const { return m_rbnPreview; }
    QRadioButton* rbnPrinter() const { return m_rbnPrinter; }
    QComboBox* cmbPrinter() const { return m_cmbPrinter; }
    QPushButton* btnModoru() const { return m_btnModoru; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void FormShow(const QString& printerListText);
    void rbnPreviewClick();
    void rbnPrinterClick();
    void cmbPrinterClick();

    QFrame* m_pnlHead = nullptr;
    QFrame* m_pnlMain = nullptr;
    QLabel* m_lblPid = nullptr;
    QGroupBox* m_grpMode = nullptr;
    QRadioButton* m_rbnPreview = nullptr;
    QRadioButton* m_rbnPrinter = nullptr;
    QComboBox* m_cmbPrinter = nullptr;
    QAction* m_actModoru = nullptr;
    QPushButton* m_btnModoru = nullptr;
};

}  // namespace krb
