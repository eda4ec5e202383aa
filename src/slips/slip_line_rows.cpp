/*
 * Builds the grid of line cells below a caption row that stays outside it. Each cell is bound,
 * through kCells, to a column of its row's table in SlipWorkTables. handleKey receives key presses
 * together with the cell they were sent to, moves the focus by Enter and the arrow keys according
 * to the column, and asks for a product search or a buyer lookup on Enter in an empty cell. The
 * event filter reports rows entered and cells left, and holds the focus when a cell refuses its
 * value. Position codes of the form row × 100 + column address cells for focusing and painting.
 */
#include "slips/slip_line_rows.h"

#include "data/client_table.h"
#include "platform/text_trim.h"
#include "shell/db_edit.h"
#include "shell/enter_key.h"
#include "shell/focus_reason.h"
#include "slips/slip_columns.h"
#include "slips/slip_page_transfer.h"
#include "slips/slip_work_tables.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace krb {

namespace {

using C = SlipPageTransfer::Column;

// Everything that differs between the columns of a row: the object-name prefix, the bound column
// and the width.
struct CellSpec
{
    const char* prefix;   // of the object name: dedSuryo + row
    FieldName column;
    int widthChars;       // in half-width characters
};

// Indexed by column number, and compared with SlipPageTransfer::Column values in this file, so its
// order must follow that enum.
const CellSpec kCells[SlipLineRows::kColumns] = {
    {"dedNO", slipcol::kLineNo, 4},
    {"dedSCD", slipcol::kProductCode, 8},
    {"dedSyohinName", slipcol::kProductName, 30},
    {"dedSuryo", slipcol::kQuantity, 7},
    {"dedTanka", slipcol::kPrice, 11},
    {"dedKingaku", slipcol::kAmount, 13},
    {"dedUriCode", slipcol::kBuyer, 10},
};

const char* const kCaptions[SlipLineRows::kColumns] = {
    "NO", "品種コード", "品　　種　　名", "数　　量", "単　　　価", "金　　　　額", "買主略称",
};

// Wraps by a single step only: row 0 becomes 25 and row 26 becomes 1, while rows 1 to 25 are
// returned unchanged.
int wrapRow(int r)
{
    if (r < 1) return SlipLineRows::kRows;
    if (r > SlipLineRows::kRows) return 1;
    return r;
}

}  // namespace

SlipLineRows::SlipLineRows(MessageLayer& messages, SlipWorkTables& tables, QWidget* parent)
    : QWidget(parent), m_tables(tables), m_messages(messages)
{
    setObjectName(QStringLiteral("pnlMEISAI"));
    auto* panel = new QVBoxLayout(this);
    panel->setContentsMargins(2, 2, 2, 2);
    panel->setSpacing(1);
    // The captions stand apart from the rows, so that they stay when the rows scroll;
    // each is as wide as its column's cells.
    auto* captions = new QHBoxLayout;
    captions->setSpacing(kSpacing);
    for (int c = 0; c < kColumns; ++c) {
        auto* caption = new QLabel(QString::fromUtf8(kCaptions[c]), this);
        caption->setAlignment(Qt::AlignCenter);
        caption->setFrameShape(QFrame::Panel);
        caption->setFrameShadow(QFrame::Raised);
        QWidget* place = caption;
        // The name caption sits in a container so that setSearchButton can put a button beside the
        // label within the same fixed width.
        if (c == C::Name) {
            m_nameCaption = new QWidget(this);
            auto* box = new QHBoxLayout(m_nameCaption);
            box->setContentsMargins(0, 0, 0, 0);
            box->setSpacing(2);
            box->addWidget(caption, 1);
            place = m_nameCaption;
        }
        place->setFixedWidth(cellWidth(c));
        captions->addWidget(place);
    }
    captions->addStretch(1);
    panel->addLayout(captions);

    m_rowsPanel = new QWidget(this);
    m_rowsPanel->setObjectName(QStringLiteral("pnlRows"));
    auto* grid = new QGridLayout(m_rowsPanel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(kSpacing);
    grid->setVerticalSpacing(1);
    for (int r = 1; r <= kRows; ++r) buildRow(r, grid);
    // The empty column after the last cell takes all spare width, keeping the cells packed to the
    // left under their captions.
    grid->setColumnStretch(kColumns, 1);
    panel->addWidget(m_rowsPanel);
    paintNormal();
}

int SlipLineRows::cellWidth(int column) const
{
    // The width of '0' times the half-width character count, plus 10 pixels. With a 7-pixel '0',
    // the 11-character price column is 87 pixels wide. Captions and cells use this same value,
    // which keeps them aligned.
    return fontMetrics().horizontalAdvance(QLatin1Char('0')) * kCells[column].widthChars + 10;
}

void SlipLineRows::buildRow(int r, QGridLayout* grid)
{
    for (int c = 0; c < kColumns; ++c) {
        const CellSpec& spec = kCells[c];
        auto* edit = new DbEdit(m_messages, m_rowsPanel);
        // For example, the prefix "dedSuryo" and row 3 give the name dedSuryo3.
        edit->setObjectName(QString::fromLatin1(spec.prefix) + QString::number(r));
        edit->setDataField(&m_tables.row(r), spec.column);
        edit->setFixedWidth(cellWidth(c));
        edit->setFixedHeight(edit->fontMetrics().height() + 4);
        edit->setTextMargins(1, 0, 1, 0);
        // The line number and product code are read-only because they are filled from data rather
        // than typed.
        if (c == C::No || c == C::Code) {
            edit->setReadOnly(true);
            // The line number is skipped by Tab; the product code is not.
            if (c == C::No) edit->setFocusPolicy(Qt::ClickFocus);
        } else if (c >= C::Quantity && c <= C::Amount) {
            edit->setInputMode(DbEdit::InputMode::Latin);
            edit->setDisplayFormat(QStringLiteral("#,##0"));
        } else {
            edit->setInputMode(DbEdit::InputMode::Japanese);
        }
        edit->installEventFilter(this);
        // The array is zero-based while row numbers start at 1; the grid uses r - 1 for the same
        // reason.
        m_cells[r - 1][c] = edit;
        grid->addWidget(edit, r - 1, c);
    }
}

DbEdit* SlipLineRows::cell(int r, int column) const
{
    // The range is checked only by Q_ASSERT.
    Q_ASSERT(r >= 1 && r <= kRows && column >= 0 && column < kColumns);
    return m_cells[r - 1][column];
}

SlipLineRows::Position SlipLineRows::locate(const QObject* object) const
{
    // A linear search over every cell; the default Position, with row 0, means the object is not a
    // cell.
    for (int r = 1; r <= kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            if (m_cells[r - 1][c] == object) return {r, c};
    return {};
}

void SlipLineRows::setSearchButton(QAbstractButton* button)
{
    button->setParent(m_nameCaption);
    // Without focus, the button stays out of the tab chain between the cells.
    button->setFocusPolicy(Qt::NoFocus);
    static_cast<QHBoxLayout*>(m_nameCaption->layout())->addWidget(button);
}

// Moving in by key selects the cell's text, so typing replaces it.
void SlipLineRows::focusCell(int r, int column)
{
    DbEdit* target = cell(r, column);
    target->setFocus(Qt::TabFocusReason);
    target->selectAll();
}

void SlipLineRows::focusPosition(int code)
{
    // For example, code 1203 gives row 12, column 3.
    focusCell(code / 100, code % 100);
}

void SlipLineRows::paintCell(int code, FieldColour colour)
{
    setFieldColour(cell(code / 100, code % 100), colour);
}

void SlipLineRows::paintEntryCells(int r, FieldColour colour)
{
    // This loop relies on the entry columns Name to Buyer being consecutive.
    for (int c = C::Name; c <= C::Buyer; ++c) setFieldColour(cell(r, c), colour);
}

void SlipLineRows::paintNormal()
{
    for (int r = 1; r <= kRows; ++r) {
        setFieldColour(cell(r, C::No), FieldColour::Key);
        setFieldColour(cell(r, C::Code), FieldColour::Key);
        paintEntryCells(r, FieldColour::Input);
    }
}

// A Name or Buyer cell that is empty emits its signal before the focus moves, so connected slots
// run first. In the numeric columns, Left from Quantity reaches Name and Right from Amount reaches
// Buyer, because columns are simply stepped by one. Enter in Buyer moves to the next row's name,
// and stays on row 25 at the end. Up and Down, which wrap, apply only to Name and the numeric
// columns. Line number and product code keys are never handled.
bool SlipLineRows::handleKey(QWidget* receiver, QKeyEvent* event)
{
    const Position at = locate(receiver);
    if (at.row == 0) return false;
    const int key = event->key();
    const bool enter = isEnter(key);
    const auto emptyCell = [&] { return trimBlanks(cell(at.row, at.column)->text()).isEmpty(); };

    switch (at.column) {
    case C::Name:
        if (enter) {
            if (emptyCell()) emit productSearchWanted(at.row);
            focusCell(at.row, C::Quantity);
            return true;
        }
        break;
    case C::Quantity:
    case C::Price:
    case C::Amount:
        if (enter || key == Qt::Key_Right) {
            focusCell(at.row, at.column + 1);
            return true;
        }
        if (key == Qt::Key_Left) {
            focusCell(at.row, at.column - 1);
            return true;
        }
        break;
    case C::Buyer:
        if (enter) {
            if (emptyCell()) emit buyerLookupWanted(at.row);
            focusCell(qMin(at.row + 1, kRows), C::Name);
            return true;
        }
        // Other keys in the buyer cell may clear the row's buyer but are not consumed, so the edit
        // still applies them.
        clearBuyerOnKey(at.row, event);
        return false;
    default:
        return false;
    }
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        focusCell(wrapRow(at.row + (key == Qt::Key_Up ? -1 : 1)), at.column);
        return true;
    }
    return false;
}

// Typing over a resolved buyer drops it, so a changed short name never keeps the old
// member: any key takes the whole buyer away while a code is set, and any character
// takes the code and name.
void SlipLineRows::clearBuyerOnKey(int r, const QKeyEvent* event)
{
    if (leavesTextAlone(event)) return;
    ClientTable& row = m_tables.row(r);
    if (row.IsEmpty()) return;
    const Field code = row.FieldByName(slipcol::kBuyerCode);
    const Field name = row.FieldByName(slipcol::kBuyerName);
    const bool wholeBuyer = !code.AsString().isEmpty();
    // A key counts as typed when it produces text while a buyer name is present; for example, a
    // Delete with no text and no code leaves the row alone.
    const bool typed = !event->text().isEmpty() && !name.AsString().isEmpty();
    if (!wholeBuyer && !typed) return;
    // What was typed so far goes into the row first; the write below shows the row again.
    if (!wholeBuyer) cell(r, C::Buyer)->commit();
    if (!row.IsEditing()) row.Edit();
    code.Clear();
    name.Clear();
    // The short name is cleared only when a code was set; otherwise it keeps what was typed and
    // was just committed.
    if (wholeBuyer) row.FieldByName(slipcol::kBuyer).Clear();
    row.Post();
}

bool SlipLineRows::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::FocusIn) {
        const Position at = locate(watched);
        // Emitted on every focus gain, including moves between cells of the same row.
        if (at.row != 0) emit rowEntered(at.row);
    } else if (type == QEvent::FocusOut && movesWithinWindow(event)) {
        const Position at = locate(watched);
        if (at.row != 0) {
            // A value the cell refuses keeps the focus there and is no leaving.
            if (!cell(at.row, at.column)->commit()) return true;
            // Sent only after a successful commit, so the row's table already holds the new value.
            emit cellLeft(at.row, at.column);
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace krb
