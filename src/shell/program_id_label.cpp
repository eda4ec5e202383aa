/*
 * Creates the lblPID label from the given text, in the label's own font, which is made bold unless
 * Plain is asked for.
 */
#include "shell/program_id_label.h"

#include <QLabel>

namespace krb {

QLabel* makeProgramIdLabel(const QString& text, QWidget* parent, ProgramIdWeight weight)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("lblPID"));
    if (weight == ProgramIdWeight::Bold) {
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
    }
    return label;
}

}  // namespace krb
