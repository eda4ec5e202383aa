/*
 * Builds the function-key row. Each addKey makes a button through the screen, places it in a
 * horizontal layout and binds its key on the screen. Left keys are inserted before the stretch, in
 * the order they are added; right keys are appended after it.
 */
#include "shell/function_key_bar.h"

#include "shell/screen.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace krb {

FunctionKeyBar::FunctionKeyBar(Screen& screen, int keyWidth, QWidget* parent)
    : m_screen(screen), m_parent(parent), m_keyWidth(keyWidth), m_leftWidth(keyWidth),
      m_layout(new QHBoxLayout)
{
    // The stretch starts at position 0, and left keys are inserted in front of it at m_leftCount.
    m_layout->addStretch(1);
}

QString FunctionKeyBar::backCaption()
{
    return QStringLiteral("F12　：　戻　る");
}

QPushButton* FunctionKeyBar::addKey(int key, QAction* action, const QString& objectName,
                                    const QString& caption, Side side)
{
    QPushButton* button = m_screen.addActionButton(action, objectName, caption, m_parent);
    if (side == Side::Left) {
        // A left width of 0, set by setNaturalWidthOnLeft, leaves the button at its natural width.
        if (m_leftWidth > 0) button->setMinimumWidth(m_leftWidth);
        // The first left key goes to 0 and the second to 1, which pushes the stretch to 2.
        m_layout->insertWidget(m_leftCount++, button);
    } else {
        button->setMinimumWidth(m_keyWidth);
        m_layout->addWidget(button);
    }
    // The key is bound to the button and action just made.
    m_screen.bindKey(key, button, action);
    return button;
}

QPushButton* FunctionKeyBar::addBackKey(QAction* action, const QString& caption)
{
    return addKey(Qt::Key_F12, action, QStringLiteral("btnModoru"), caption);
}

FunctionKeyBar::EditKeys FunctionKeyBar::addEditKeys(QAction* escape, QAction* cancel,
                                                     QAction* commit, QAction* back,
                                                     const QString& commitCaption)
{
    // This must come before the escape key is added so that button gets its natural width. It
    // stays in effect for later left keys too.
    setNaturalWidthOnLeft();
    EditKeys keys;
    keys.escape = addKey(Qt::Key_Escape, escape, QStringLiteral("btnEscape"),
                         QStringLiteral("ESC ： 入力中断"), Side::Left);
    keys.cancel = addKey(Qt::Key_F10, cancel, QStringLiteral("btnCancel"),
                         QStringLiteral("F10　：　キャンセル"));
    keys.commit = addKey(Qt::Key_F11, commit, QStringLiteral("btnKousin"), commitCaption);
    keys.back = addBackKey(back);
    return keys;
}

}  // namespace krb
