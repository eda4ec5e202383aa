#pragma once

#include <QObject>
#include <QString>

class QComboBox;
class QGroupBox;
class QRadioButton;
class QWidget;

namespace krb {

struct AppState;

// The print-mode radio buttons and the printer drop-down that the printer selection and
// print conditions screens share. Both change the same settings, AppState::PrnMode and
// PrnName: checking a mode button (by click, and again when the focus leaves it while
// checked) sets the mode, "0" preview or "1" printer; picking a printer (by click, and
// again when the focus leaves the list) sets the name to the list's text.
//
// The controls are created as children of parent; the screen places them in its layout.
class PrintSettingControls : public QObject
{
    Q_OBJECT

public:
    PrintSettingControls(AppState& app, const QString& printerCaption, QWidget* parent);

    // The box "プリンターモード" holding both buttons.
    QGroupBox* modeBox() const { return m_grpMode; }
    QRadioButton* rbnPreview() const { return m_rbnPreview; }
    QRadioButton* rbnPrinter() const { return m_rbnPrinter; }
    QComboBox* cmbPrinter() const { return m_cmbPrinter; }

    // Fills the list from the printer list text (one name per line, each ended by CR LF),
    // checks the button of PrnMode ("1" printer, anything else preview) and selects
    // PrnName; a name that is not listed leaves no selection. Changes neither setting.
    void load(const QString& printerListText);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void previewChecked();
    void printerChecked();
    void printerPicked();

    AppState& m_app;
    QGroupBox* m_grpMode = nullptr;
    QRadioButton* m_rbnPreview = nullptr;
    QRadioButton* m_rbnPrinter = nullptr;
    QComboBox* m_cmbPrinter = nullptr;
};

}  // namespace krb
