/*
 * Builds the printer selection screen: a disabled head panel with the program label, above a main
 * panel holding the shared print-mode buttons, the printer drop-down and a back key. The
 * constructor builds the controls first and then runs FormShow, which sizes the window and loads
 * the printer list into the shared controls. The choices reach AppState through
 * PrintSettingControls as they are made, not through this screen, so leaving it with the back key
 * needs no saving step.
 */
#include "statements/printer_selection_screen.h"

#include "reports/installed_printers.h"
#include "app_core/app_state.h"
#include "shell/function_key_bar.h"
#include "shell/program_id_label.h"
#include "statements/print_setting_controls.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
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

// The list text comes from installedPrinterText(); the second constructor takes a given text
// instead.
TfrmGTN9000::TfrmGTN9000(const ScreenContext& context, QWidget* parent)
    : TfrmGTN9000(context, installedPrinterText(), parent)
{
}

TfrmGTN9000::TfrmGTN9000(const ScreenContext& context, const QString& printerListText,
                         QWidget* parent)
    : Screen(context, QStringLiteral("GTN9000"), caption(), parent)
{
    // Qt deletes the widget once it is closed, so a pointer to the screen must not be used after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    // buildControls must come first, since FormShow uses m_settings and m_actModoru.
    buildControls();
    FormShow(printerListText);
}

QRadioButton* TfrmGTN9000::rbnPreview() const
{
    return m_settings->rbnPreview();
}

QRadioButton* TfrmGTN9000::rbnPrinter() const
{
    return m_settings->rbnPrinter();
}

QComboBox* TfrmGTN9000::cmbPrinter() const
{
    return m_settings->cmbPrinter();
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
    m_lblPid = makeProgramIdLabel(QStringLiteral("PID：GTN9000 プリンター選択"), m_pnlHead,
                                  ProgramIdWeight::Plain);
    (new QVBoxLayout(m_pnlHead))->addWidget(m_lblPid);

    m_pnlMain = new QFrame(this);
    m_pnlMain->setObjectName(QStringLiteral("pnlMain"));
    m_pnlMain->setFrameShape(QFrame::StyledPanel);
    m_pnlMain->setFixedSize(kPanelWidth, kMainHeight);
    auto* main = new QVBoxLayout(m_pnlMain);

    m_settings = new PrintSettingControls(
        context().app, QStringLiteral("プリンターへ出力　又は、ＰＤＦ形式のファイル出力"),
        m_pnlMain);
    main->addWidget(m_settings->modeBox());
    main->addWidget(m_settings->cmbPrinter());

    m_actModoru = addScreenAction(QStringLiteral("actModoru"), QStringLiteral("戻る"),
                                  [this] { closeScreen(); });
    FunctionKeyBar keys(*this, 0, m_pnlMain);
    m_btnModoru = keys.addBackKey(m_actModoru);
    main->addLayout(keys.layout());

    layout->addWidget(m_pnlHead);
    layout->addWidget(m_pnlMain);
}

void TfrmGTN9000::FormShow(const QString& printerListText)
{
    // The window is sized to the two fixed panels stacked: 460 wide and 34 + 190 = 224 high.
    sizeToPanels(QSize(kPanelWidth, kHeadHeight + kMainHeight));
    m_actModoru->setEnabled(true);
    // Disabling the head keeps its label out of focus and the tab order, while the main panel
    // stays usable.
    m_pnlHead->setEnabled(false);
    m_pnlMain->setEnabled(true);

    m_settings->load(printerListText);
}

}  // namespace krb
