#pragma once

#include "shell/field_colour.h"

#include <QWidget>

#include <array>

class QAbstractButton;
class QGridLayout;
class QKeyEvent;

namespace krb {

class DbEdit;
class MessageLayer;
class SlipWorkTables;

// The line panel (pnlMEISAI): the column captions and 25 rows of seven cells, each row
// bound to its one-row table cdsDTLE<rr>. It moves the focus between cells as the keys
// ask and reports what the screen acts on: a row entered, a cell left, and Enter in an
// empty product name or buyer cell.
class SlipLineRows : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kRows = 25;
    static constexpr int kColumns = 7;  // the position-code columns 0 to 6

    SlipLineRows(MessageLayer& messages, SlipWorkTables& tables, QWidget* parent = nullptr);

    // The cell of row r (1 to 25) in a position-code column (SlipPageTransfer::Column).
    DbEdit* cell(int r, int column) const;
    // The row and column of a cell; row 0 for anything else.
    struct Position
    {
        int row = 0;
        int column = -1;
    };
    Position locate(const QObject* object) const;

    // The 25 rows without the captions above them.
    QWidget* rowsPanel() const { return m_rowsPanel; }

    // Puts the product search button into the product-name caption.
    void setSearchButton(QAbstractButton* button);

    void focusCell(int r, int column);
    // Focuses the cell of a position code (row × 100 + column).
    void focusPosition(int code);

    void paintCell(int code, FieldColour colour);
    // The five cells the user enters (product name to buyer) of row r.
    void paintEntryCells(int r, FieldColour colour);
    // Every entry cell white, the number and product code yellow.
    void paintNormal();

    // A key press sent to one of the cells; true when it was handled and is consumed.
    bool handleKey(QWidget* receiver, QKeyEvent* event);

signals:
    void rowEntered(int row);
    // A cell was left and its value taken.
    void cellLeft(int row, int column);
    void productSearchWanted(int row);
    void buyerLookupWanted(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr int kSpacing = 2;  // between the columns

    // The width of a column's cells and caption.
    int cellWidth(int column) const;
    void buildRow(int r, QGridLayout* grid);
    void clearBuyerOnKey(int r, const QKeyEvent* event);

    SlipWorkTables& m_tables;
    MessageLayer& m_messages;
    std::array<std::array<DbEdit*, kColumns>, kRows> m_cells{};
    QWidget* m_nameCaption = nullptr;
    QWidget* m_rowsPanel = nullptr;
};

}  // namespace krb
