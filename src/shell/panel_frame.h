#pragma once

#include <QFrame>

namespace krb {

// A screen's panel: a framed area named as the screen's layout names it.
inline QFrame* makePanel(const QString& objectName, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(objectName);
    frame->setFrameShape(QFrame::StyledPanel);
    return frame;
}

}  // namespace krb
