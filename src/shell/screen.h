#pragma once

#include "data/requests.h"
#include "app_core/screen_context.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QAction;
class QKeyEvent;
class QPushButton;

namespace krb {

class DataPacket;

// Base of every screen: program ID and caption, the shared objects of ScreenContext,
// and the keyboard rules the screens have in common.
//
// The screen sees key presses before its controls do. A key bound with bindKey moves
// the focus to its button and triggers its action only when the action is enabled;
// the key is consumed either way, so a disabled function key never reaches the
// focused control. Enter (Return or the keypad's Enter) on a focused push button
// presses it.
class Screen : public QWidget
{
    Q_OBJECT

public:
    Screen(const ScreenContext& context, const QString& programId, const QString& caption,
           QWidget* parent = nullptr);
    ~Screen() override;

    const QString& programId() const { return m_programId; }

    const ScreenContext& context() const { return m_context; }

    // An action of the screen, named like the screen's other controls (actKousin).
    QAction* addScreenAction(const QString& objectName, const QString& text,
                             std::function<void()> run);
    // A button that triggers action when clicked and is enabled exactly when it is.
    QPushButton* addActionButton(QAction* action, const QString& objectName,
                                 const QString& caption, QWidget* parent = nullptr);
    // key (Qt::Key_F11, Qt::Key_Escape, ...) focuses button, then runs action when it is
    // enabled. Either may be null: a key without action only moves the focus. With
    // modifiers (Ctrl, Alt) the key counts only with exactly those held; without, only
    // with none of them (Ctrl and Alt combinations otherwise belong to the menus).
    void bindKey(int key, QAbstractButton* button, QAction* action,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // key is consumed and does nothing.
    void swallowKey(int key);

    // Sizes the screen to its panels plus the configured allowances.
    void sizeToPanels(const QSize& panels);

    // The part of the screen that gives up height when the main window has less room
    // than the screen wants (a small display); see fitHeight. Without one the whole
    // screen scrolls.
    void setFlexiblePart(QWidget* part);
    // Makes the screen at most height pixels high, keeping every control usable: the
    // flexible part's lists show fewer rows, down to a few; when that is not enough the
    // part (or the whole screen) scrolls, always showing the control that has the focus.
    // What lies outside the part (the key row, totals) stays in place and in view. A
    // screen that fits is left as it is.
    void fitHeight(int height);

    // "編集を破棄します。よろしいですか？"; true for Yes.
    bool confirmDiscardEdits();
    // "強制終了します。よろしいですか？"; true for Yes.
    bool confirmForcedExit();

    // Closes the screen, or the sub-window that holds it.
    void closeScreen();

    static QString discardEditsQuestion();
    static QString forcedExitQuestion();
    static QString connectionLostMessage();

protected:
    // Sends a request with the hourglass shown.
    int callService(const Request& request, const DataPacket& input, QList<DataPacket>& results,
                    DataPacket& errors);
    // Empties the error table.
    void clearErrors();
    // Reports a failed request: -999 as the lost connection; otherwise the service's own
    // error rows, or, when it returned none, one row of fallbackCode and fallbackMessage
    // (none when fallbackCode is empty), shown in the error dialog. Returns the error
    // class ShowErrors gave; empty when the dialog was not shown.
    QString reportFailure(int result, const DataPacket& errors, const QString& fallbackCode,
                          const QString& fallbackMessage);
    // Shows the error table in the error dialog and gives the error class.
    QString showErrors();

    // A key press the bindings left alone, before the control it was sent to sees it;
    // true consumes it. receiver is the control.
    virtual bool previewKey(QWidget* receiver, QKeyEvent* event);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct KeyBinding
    {
        int key;
        QPointer<QAbstractButton> button;
        QPointer<QAction> action;
        Qt::KeyboardModifiers modifiers;
    };

    const KeyBinding* bindingFor(const QKeyEvent* event) const;
    bool ownsWidget(const QObject* object) const;
    void runBinding(const KeyBinding& binding);

    // Puts part into a scroll area height pixels high, where part's place in its layout was.
    void scrollPart(QWidget* part, int height);
    // Moves the screen's layout into a scroll area height pixels high.
    void scrollWholeScreen(int height);

    ScreenContext m_context;
    QString m_programId;
    QList<KeyBinding> m_bindings;
    QPointer<QWidget> m_flexiblePart;
};

}  // namespace krb
