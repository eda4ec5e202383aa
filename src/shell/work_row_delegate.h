#pragma once

#include <QStyledItemDelegate>

namespace krb {

// Paints the cells of a working-row grid over a ClientTableModel: an unselected cell on
// the working-row background; a row marked for deletion struck through in red; an added
// or changed row in bold.
class WorkRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static QColor background();
    static QColor deletedText();

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

}  // namespace krb
