#include "statements/printer_selection_screen.h"

#include "platform/printer_list.h"
#include "reports/installed_printers.h"
#include "shell/app_state.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace krb {

namespace {
constexpr int kPanelWidth = 460;
constexpr int kHeadHeight = 34;
constexpr int kMainHeight = 190;
}  // namespace

QString TfrmGTN9000::caption()
{
    return QStringLiteral("プリンター選択");
}

TfrmGTN9000::TfrmGTN9000(const ScreenContext& context, QWidget* parent)
    : TfrmGTN9000(context, installedPrinterText(), parent)
{
}

TfrmGTN9000::TfrmGTN9000(const ScreenContext& context, const QString& printerListText,
                         QWidget* parent)
    : Screen(context, QStringLiteral("GTN9000"), caption(), parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
    FormShow(printerListText);
}

void TfrmGTN9000::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_pnlHead = new QFrame(this);
    m_pnlHead->setObjectName(QStringLiteral("pnlHead"));
    m_pnlHead->setFrameShape(QFrame::StyledPanel);
    m_pnlHead->setFixedSize(kPanelWidth, kHeadHeight);
    m_lblPid = new QLabel(QStringLiteral("PID：GTN9000 プリンター選択"), m_pnlHead);
    m_lblPid->setObjectName(QStringLiteral("lblPID"));
    (new QVBoxLayout(m_pnlHead))->addWidget(m_lblPid);

    m_pnlMain = new QFrame(this);
    m_pnlMain->setObjectName(QStringLiteral("pnlMain"));
    m_pnlMain->setFrameShape(QFrame::StyledPanel);
    m_pnlMain->setFixedSize(kPanelWidth, kMainHeight);
    auto* main = new QVBoxLayout(m_pnlMain);

    m_grpMode = new QGroupBox(QStringLiteral("プリンターモード"), m_pnlMain);
    m_grpMode->setObjectName(QStringLiteral("grpPrnMode"));
    auto* modes = new QVBoxLayout(m_grpMode);
    m_rbnPreview = new QRadioButton(QStringLiteral("プレビュー画面"), m_grpMode);
    m_rbnPreview->setObjectName(QStringLiteral("rbnPreview"));
    m_rbnPrinter = new QRadioButton(
        QStringLiteral("プリンターへ出力　又は、ＰＤＦ形式のファイル出力"), m_grpMode);
    m_rbnPrinter->setObjectName(QStringLiteral("rbnPrinter"));
    modes->addWidget(m_rbnPreview);
    modes->addWidget(m_rbnPrinter);
    main->addWidget(m_grpMode);

    m_cmbPrinter = new QComboBox(m_pnlMain);
    m_cmbPrinter->setObjectName(QStringLiteral("cmbPrinter"));
    m_cmbPrinter->setEditable(false);  // a name can be picked, never typed
    main->addWidget(m_cmbPrinter);

    m_actModoru = addScreenAction(QStringLiteral("actModoru"), QStringLiteral("戻る"),
                                  [this] { closeScreen(); });
    m_btnModoru = addActionButton(m_actModoru, QStringLiteral("btnModoru"),
                                  QStringLiteral("F12　：　戻　る"), m_pnlMain);
    main->addWidget(m_btnModoru, 0, Qt::AlignRight);
    bindKey(Qt::Key_F12, m_btnModoru, m_actModoru);

    layout->addWidget(m_pnlHead);
    layout->addWidget(m_pnlMain);

    connect(m_rbnPreview, &QRadioButton::clicked, this, &TfrmGTN9000::rbnPreviewClick);
    connect(m_rbnPrinter, &QRadioButton::clicked, this, &TfrmGTN9000::rbnPrinterClick);
    connect(m_cmbPrinter, &QComboBox::activated, this, &TfrmGTN9000::cmbPrinterClick);
}

void TfrmGTN9000::FormShow(const QString& printerListText)
{
    sizeToPanels(QSize(kPanelWidth, kHeadHeight + kMainHeight));
    m_actModoru->setEnabled(true);
    m_pnlHead->setEnabled(false);
    m_pnlMain->setEnabled(true);

    m_cmbPrinter->addItems(PrinterList::namesFromText(printerListText));
    const AppState& app = context().app;
    if (app.PrnMode == u'1') m_rbnPrinter->setChecked(true);
    else m_rbnPreview->setChecked(true);
    // A non-editable drop-down selects its first item when filled; a printer that is no
    // longer installed must show no selection instead.
    m_cmbPrinter->setCurrentIndex(m_cmbPrinter->findText(app.PrnName, Qt::MatchExactly));
}

void TfrmGTN9000::rbnPreviewClick()
{
    context().app.PrnMode = QStringLiteral("0");
}

void TfrmGTN9000::rbnPrinterClick()
{
    context().app.PrnMode = QStringLiteral("1");
}

void TfrmGTN9000::cmbPrinterClick()
{
    context().app.PrnName = m_cmbPrinter->currentText();
}

bool TfrmGTN9000::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving a control sets its value again, as clicking it does.
    if (event->type() == QEvent::FocusOut) {
        if (watched == m_rbnPreview && m_rbnPreview->isChecked()) rbnPreviewClick();
        else if (watched == m_rbnPrinter && m_rbnPrinter->isChecked()) rbnPrinterClick();
        else if (watched == m_cmbPrinter) cmbPrinterClick();
    }
    return Screen::eventFilter(watched, event);
}

}  // namespace krb
