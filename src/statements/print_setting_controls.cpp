#include "statements/print_setting_controls.h"

#include "platform/printer_list.h"
#include "app_core/app_state.h"
#include "shell/radio_tab_stop.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace krb {

PrintSettingControls::PrintSettingControls(AppState& app, const QString& printerCaption,
                                           QWidget* parent)
    : QObject(parent), m_app(app)
{
    m_grpMode = new QGroupBox(QStringLiteral("プリンターモード"), parent);
    m_grpMode->setObjectName(QStringLiteral("grpPrnMode"));
    auto* modes = new QVBoxLayout(m_grpMode);
    m_rbnPreview = new QRadioButton(QStringLiteral("プレビュー画面"), m_grpMode);
    m_rbnPreview->setObjectName(QStringLiteral("rbnPreview"));
    m_rbnPrinter = new QRadioButton(printerCaption, m_grpMode);
    m_rbnPrinter->setObjectName(QStringLiteral("rbnPrinter"));
    modes->addWidget(m_rbnPreview);
    modes->addWidget(m_rbnPrinter);
    tabStopOnCheckedButton({m_rbnPreview, m_rbnPrinter});

    m_cmbPrinter = new QComboBox(parent);
    m_cmbPrinter->setObjectName(QStringLiteral("cmbPrinter"));
    m_cmbPrinter->setEditable(false);  // a name can be picked, never typed

    connect(m_rbnPreview, &QRadioButton::clicked, this, &PrintSettingControls::previewChecked);
    connect(m_rbnPrinter, &QRadioButton::clicked, this, &PrintSettingControls::printerChecked);
    connect(m_cmbPrinter, &QComboBox::activated, this, &PrintSettingControls::printerPicked);
    for (QWidget* w : {static_cast<QWidget*>(m_rbnPreview), static_cast<QWidget*>(m_rbnPrinter),
                       static_cast<QWidget*>(m_cmbPrinter)})
        w->installEventFilter(this);
}

void PrintSettingControls::load(const QString& printerListText)
{
    m_cmbPrinter->clear();
    m_cmbPrinter->addItems(PrinterList::namesFromText(printerListText));
    if (m_app.PrnMode == u'1') m_rbnPrinter->setChecked(true);
    else m_rbnPreview->setChecked(true);
    // A non-editable drop-down selects its first item when filled; a printer that is no
    // longer installed must show no selection instead.
    m_cmbPrinter->setCurrentIndex(m_cmbPrinter->findText(m_app.PrnName, Qt::MatchExactly));
    // With the built-in PDF printer as the only printer there is nothing to choose: it is
    // taken as if picked, so the reports have a printer.
    if (m_cmbPrinter->currentIndex() < 0 && m_cmbPrinter->count() == 1
        && m_cmbPrinter->itemText(0) == PrinterList::pdfPrinterName()) {
        m_cmbPrinter->setCurrentIndex(0);
        m_app.PrnName = PrinterList::pdfPrinterName();
    }
}

void PrintSettingControls::previewChecked()
{
    m_app.PrnMode = QStringLiteral("0");
}

void PrintSettingControls::printerChecked()
{
    m_app.PrnMode = QStringLiteral("1");
}

void PrintSettingControls::printerPicked()
{
    m_app.PrnName = m_cmbPrinter->currentText();
}

bool PrintSettingControls::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving a control sets its value again, as clicking it does.
    if (event->type() == QEvent::FocusOut) {
        if (watched == m_rbnPreview && m_rbnPreview->isChecked()) previewChecked();
        else if (watched == m_rbnPrinter && m_rbnPrinter->isChecked()) printerChecked();
        else if (watched == m_cmbPrinter) printerPicked();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace krb
