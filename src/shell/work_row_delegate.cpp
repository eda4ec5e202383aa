/*
 * Supplies the working-row colours and per-row styling for grid cells. initStyleOption applies
 * them from the model's row flags after the base style is set.
 */
#include "shell/work_row_delegate.h"

#include "data/work_rows.h"
#include "shell/client_table_model.h"

namespace krb {

QColor WorkRowDelegate::background()
{
    // kWorkRowBackground is read as red, green, blue.
    return QColor(kWorkRowBackground[0], kWorkRowBackground[1], kWorkRowBackground[2]);
}

QColor WorkRowDelegate::deletedText()
{
    return QColor(255, 0, 0);
}

void WorkRowDelegate::initStyleOption(QStyleOptionViewItem* option,
                                      const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const auto* model = qobject_cast<const ClientTableModel*>(index.model());
    Q_ASSERT(model);  // the rule reads the edit-row columns of the model's table
    // Selected cells keep the highlight brush so the selection stays visible.
    if (!option->state.testFlag(QStyle::State_Selected))
        option->backgroundBrush = background();
    const WorkRowStyle style = model->workRowStyle(index.row());
    if (style.deleted) {
        option->font.setStrikeOut(true);
        option->palette.setColor(QPalette::Text, deletedText());
        // HighlightedText is set too, so a deleted row stays red while selected.
        option->palette.setColor(QPalette::HighlightedText, deletedText());
    }
    if (style.bold) option->font.setBold(true);
}

}  // namespace krb
