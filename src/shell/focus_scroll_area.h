#pragma once

#include <QScrollArea>

namespace krb {

// The scroll area of a screen taller than the room it has (Screen::fitHeight): it keeps
// the control that has the focus wholly in view. It takes no focus and no keys of its
// own, so the arrow and page keys stay the controls' and the screen's, as without it.
class FocusScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit FocusScrollArea(QWidget* parent);

    // Shows contents, as wide as they are now, in a view height pixels high.
    void hold(QWidget* contents, int height);
    // Scrolls so that all of control, a control of the contents, is in view, with a few
    // pixels around it where there are.
    void showWhole(const QWidget* control);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace krb
