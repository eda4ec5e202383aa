/*
 * Builds the fixed-size error dialog with absolute geometry: a bold heading, a read-only grid of
 * error code and message, a word-wrapping message label in nearly the same place, and a default
 * button that accepts. showList and showMessage switch which of the grid and the label is visible,
 * and bind or unbind the grid's model. showEvent centres the dialog on its screen each time it
 * appears and focuses the visible part. followCurrentRow keeps the grid's selection and the
 * table's current row in step.
 */
#include "shell/error_dialog.h"

#include "data/schema.h"
#include "shell/client_table_model.h"
#include "shell/grid_row_follow.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableView>

namespace krb {

namespace {

// The rectangles below are placed within this 642 × 221 client area. For example, the button spans
// 271 to 371, so its centre at 321 is the dialog's centre.
constexpr int kWidth = 642;
constexpr int kHeight = 221;
const QRect kHeadingRect(12, 10, 618, 20);
const QRect kListRect(12, 38, 618, 128);
// This rectangle lies inside the list's rectangle, so only one of the two is ever shown.
const QRect kMessageRect(16, 44, 609, 78);
const QRect kButtonRect(271, 180, 100, 30);
// The two columns take 100 + 490 = 590 of the grid's 618 pixels.
constexpr int kCodeWidth = 100;
constexpr int kMessageWidth = 490;

}  // namespace

TfrmComERR::TfrmComERR(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmComERR"));
    setWindowTitle(QStringLiteral("メッセージウインドウ"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(kWidth, kHeight);

    m_heading = new QLabel(
        QStringLiteral("■ エラー発生：： メッセージにしたがって処理を継続してください。"), this);
    m_heading->setObjectName(QStringLiteral("lblHeading"));
    m_heading->setGeometry(kHeadingRect);
    QPalette headingPalette = m_heading->palette();
    headingPalette.setColor(QPalette::WindowText, QColor(0, 128, 128));
    m_heading->setPalette(headingPalette);
    QFont headingFont = m_heading->font();
    headingFont.setBold(true);
    m_heading->setFont(headingFont);

    // The first column shows ErrorCD centred and the second shows ErrorMsg.
    m_model = new ClientTableModel(
        {{schema::errors::ErrorCD, QStringLiteral("エラーコード"), Qt::AlignCenter},
         {schema::errors::ErrorMsg, QStringLiteral("        メッセージ内容")}},
        this);

    m_dgrError = new QTableView(this);
    m_dgrError->setObjectName(QStringLiteral("dgrError"));
    m_dgrError->setGeometry(kListRect);
    m_dgrError->setModel(m_model);
    m_dgrError->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_dgrError->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_dgrError->setSelectionMode(QAbstractItemView::SingleSelection);
    m_dgrError->verticalHeader()->hide();
    m_dgrError->verticalHeader()->setDefaultSectionSize(20);
    m_dgrError->setWordWrap(false);
    // Tab leaves the list for the button instead of walking its cells.
    m_dgrError->setTabKeyNavigation(false);
    m_dgrError->setColumnWidth(0, kCodeWidth);
    m_dgrError->setColumnWidth(1, kMessageWidth);
    // The grid and the label both start hidden until showList or showMessage picks one.
    m_dgrError->hide();

    m_lblMsg = new QLabel(this);
    m_lblMsg->setObjectName(QStringLiteral("lblMsg"));
    m_lblMsg->setGeometry(kMessageRect);
    m_lblMsg->setWordWrap(true);
    m_lblMsg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Plain text makes any markup characters in a message show as typed.
    m_lblMsg->setTextFormat(Qt::PlainText);
    QPalette messagePalette = m_lblMsg->palette();
    messagePalette.setColor(QPalette::WindowText, Qt::black);
    m_lblMsg->setPalette(messagePalette);
    QFont messageFont = m_lblMsg->font();
    messageFont.setPixelSize(15);
    m_lblMsg->setFont(messageFont);
    m_lblMsg->hide();

    m_btnOK = new QPushButton(QStringLiteral("確　　認"), this);
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    m_btnOK->setGeometry(kButtonRect);
    // As the default button, it is pressed by Enter wherever the focused control does not take the
    // key itself.
    m_btnOK->setDefault(true);
    connect(m_btnOK, &QPushButton::clicked, this, &QDialog::accept);

    // This is connected once here because the same dialog, grid and model are reused for every
    // error.
    followCurrentRow(m_dgrError, m_model);
}

void TfrmComERR::showList(ClientTable& table)
{
    m_lblMsg->hide();
    // Clearing the label keeps an earlier message from lingering behind the list.
    m_lblMsg->clear();
    m_model->setTable(&table);
    m_dgrError->show();
    // The table's current row is selected and scrolled to right away, because the grid was hidden
    // until now.
    showCurrentRow(m_dgrError, m_model);
}

void TfrmComERR::showMessage(const QString& text)
{
    m_dgrError->hide();
    // Unbinding the model stops the hidden grid from following the table.
    m_model->setTable(nullptr);
    m_lblMsg->setText(text);
    m_lblMsg->show();
}

void TfrmComERR::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // screen() can be null. When it is not, the outer frame, not only the client area, is centred
    // in the screen's available area.
    if (QScreen* s = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
    // When the list is shown it gets the focus, so the arrow keys move through the errors.
    // Otherwise the button gets the focus.
    if (m_dgrError->isVisibleTo(this)) m_dgrError->setFocus();
    else m_btnOK->setFocus();
}

}  // namespace krb
