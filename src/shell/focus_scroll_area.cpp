/*
 * Scrolls to each newly focused control inside its contents, through the application-wide
 * focusChanged signal. It ignores every key so the key goes to its parent.
 */
#include "shell/focus_scroll_area.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>

namespace krb {

namespace {

constexpr int kMargin = 4;

}  // namespace

FocusScrollArea::FocusScrollArea(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("scrFit"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && widget() && widget()->isAncestorOf(now)) showWhole(now);
    });
}

void FocusScrollArea::hold(QWidget* contents, int height)
{
    const int width = contents->width();
    setWidget(contents);
    // The scroll bar is always on, so its width is always reserved, plus the frame on both sides.
    setMinimumWidth(width + verticalScrollBar()->sizeHint().width() + 2 * frameWidth());
    setFixedHeight(height);
    contents->show();
    show();
}

// QScrollArea::ensureWidgetVisible would show only the text cursor of a field.
void FocusScrollArea::showWhole(const QWidget* control)
{
    const QRect r(control->mapTo(widget(), QPoint(0, 0)), control->size());
    // ensureVisible takes a point and margins around it. Half the control's size plus 4 pixels
    // therefore brings the whole control into view, with 4 pixels to spare where there is room.
    ensureVisible(r.center().x(), r.center().y(), r.width() / 2 + kMargin,
                  r.height() / 2 + kMargin);
}

void FocusScrollArea::keyPressEvent(QKeyEvent* event)
{
    // Ignoring the key passes it to the parent widget.
    event->ignore();
}

}  // namespace krb
