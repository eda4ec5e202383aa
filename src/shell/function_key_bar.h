#pragma once

#include <QString>

class QAction;
class QHBoxLayout;
class QPushButton;
class QWidget;

namespace krb {

class Screen;

// The row of function-key buttons at the foot of a screen: the keys added on the left,
// a stretch, then the keys added on the right, each button triggering its action and
// its key bound on the screen (focus the button, run the action when it is enabled).
// Buttons are made in the order the keys are added, which is their tab order.
class FunctionKeyBar
{
public:
    enum class Side { Left, Right };

    // keyWidth is the minimum width of every button; parent holds the buttons (the
    // screen itself when null).
    FunctionKeyBar(Screen& screen, int keyWidth, QWidget* parent = nullptr);

    // Buttons on the left keep their natural width instead of keyWidth.
    void setNaturalWidthOnLeft() { m_leftWidth = 0; }

    QPushButton* addKey(int key, QAction* action, const QString& objectName,
                        const QString& caption, Side side = Side::Right);
    // F12 with its "btnModoru" button, on the right.
    QPushButton* addBackKey(QAction* action, const QString& caption = backCaption());

    // The keys of a screen that edits rows: "ESC ： 入力中断" on the left in its natural
    // width ("btnEscape"), then F10 "btnCancel", F11 "btnKousin" with the screen's own
    // caption, and F12.
    struct EditKeys
    {
        QPushButton* escape = nullptr;
        QPushButton* cancel = nullptr;
        QPushButton* commit = nullptr;
        QPushButton* back = nullptr;
    };
    EditKeys addEditKeys(QAction* escape, QAction* cancel, QAction* commit, QAction* back,
                         const QString& commitCaption);

    // The bar's layout; add it to the screen's layout once the keys are in.
    QHBoxLayout* layout() const { return m_layout; }

    static QString backCaption();

private:
    Screen& m_screen;
    QWidget* m_parent;
    int m_keyWidth;
    int m_leftWidth;
    int m_leftCount = 0;
    QHBoxLayout* m_layout;
};

}  // namespace krb
