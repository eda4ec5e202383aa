/*
 * Implements Screen, the base of the application's screens. Each Screen filters events for the
 * whole application from construction to destruction and acts only on key events sent to itself or
 * its descendants while it is enabled. Such a key is matched against the bindKey and swallowKey
 * entries; otherwise Enter presses a focused push button, and anything else goes to previewKey.
 * fitHeight, reached from placeNewWindow when the room is short, shortens lists in the flexible
 * part, then wraps that part or the whole layout in a FocusScrollArea. The remaining members
 * forward to the shared ScreenContext objects.
 */
#include "shell/screen.h"

#include "data/client_table.h"
#include "data/data_service.h"
#include "app_core/app_state.h"
#include "shell/busy_cursor.h"
#include "shell/db_edit.h"
#include "shell/error_reporter.h"
#include "app_core/error_table.h"
#include "app_core/request_failure.h"
#include "shell/focus_scroll_area.h"
#include "shell/messages.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace krb {

namespace {

// The height of a list showing its heading and a few rows.
int shortListHeight(const QAbstractItemView* list)
{
    // With a 25-pixel heading, 30-pixel rows and a 1-pixel frame a table gets 25 + 4 × 30 + 2 =
    // 147 pixels.
    constexpr int kRows = 4;
    const int frame = 2 * list->frameWidth();
    if (const auto* table = qobject_cast<const QTableView*>(list)) {
        const int heading = table->horizontalHeader()->isHidden()
                                ? 0
                                : table->horizontalHeader()->sizeHint().height();
        return heading + kRows * table->verticalHeader()->defaultSectionSize() + frame;
    }
    // Other item views count font lines instead of rows.
    return kRows * list->fontMetrics().height() + frame;
}

}  // namespace

Screen::Screen(const ScreenContext& context, const QString& programId, const QString& caption,
               QWidget* parent)
    : QWidget(parent), m_context(context), m_programId(programId)
{
    // The name is "frm" followed by the program ID, such as frmGTN1100.
    setObjectName(QStringLiteral("frm") + programId);
    setWindowTitle(caption);
    // The application sees every event before the receiving control, which is the only
    // place a screen can look at keys first, whatever control has the focus and
    // whenever it was created.
    qApp->installEventFilter(this);
}

Screen::~Screen()
{
    qApp->removeEventFilter(this);
}

QString Screen::discardEditsQuestion()
{
    return QStringLiteral("編集を破棄します。よろしいですか？");
}

QString Screen::forcedExitQuestion()
{
    return QStringLiteral("強制終了します。よろしいですか？");
}

QString Screen::connectionLostMessage()
{
    return connectionLostText();
}

QAction* Screen::addScreenAction(const QString& objectName, const QString& text,
                                 std::function<void()> run)
{
    auto* action = new QAction(text, this);
    action->setObjectName(objectName);
    // The action is the receiver's context, so the stored function lives as long as the action
    // does.
    connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    return action;
}

QPushButton* Screen::addActionButton(QAction* action, const QString& objectName,
                                     const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent ? parent : this);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    // The button copies the action's state now and follows it on each QAction::changed.
    button->setEnabled(action->isEnabled());
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::changed, button,
            [button, action] { button->setEnabled(action->isEnabled()); });
    return button;
}

void Screen::bindKey(int key, QAbstractButton* button, QAction* action,
                     Qt::KeyboardModifiers modifiers)
{
    // bindingFor takes the first match, so of two bindings with the same key and modifiers the
    // earlier one wins.
    m_bindings.append({key, button, action, modifiers});
}

void Screen::swallowKey(int key)
{
    // runBinding still commits a focused DbEdit for this key, and a refused value keeps the focus.
    m_bindings.append({key, nullptr, nullptr, Qt::NoModifier});
}

void Screen::sizeToPanels(const QSize& panels)
{
    resize(panels.width() + m_context.app.WidthAllowance,
           panels.height() + m_context.app.HeightAllowance);
}

void Screen::setFlexiblePart(QWidget* part)
{
    // The check runs only in debug builds.
    Q_ASSERT(part && isAncestorOf(part));
    m_flexiblePart = part;
}

void Screen::fitHeight(int height)
{
    // A 600-pixel screen fitted to 500 has an excess of 100; a flexible part 300 high then gets
    // 200.
    const int excess = this->height() - height;
    if (excess <= 0) return;
    if (QWidget* part = m_flexiblePart) {
        const int partHeight = part->height() - excess;
        QList<QAbstractItemView*> lists = part->findChildren<QAbstractItemView*>();
        if (auto* list = qobject_cast<QAbstractItemView*>(part)) lists << list;
        for (QAbstractItemView* list : lists)
            list->setMinimumHeight(qMin(list->minimumHeight(), shortListHeight(list)));
        // When the part's least height fits, it is fixed at that height; otherwise it scrolls.
        if (part->minimumSizeHint().height() <= partHeight) part->setFixedHeight(partHeight);
        else scrollPart(part, partHeight);
    } else {
        scrollWholeScreen(height);
    }
    // The screen's least size follows from its layout as it is now.
    layout()->activate();
    // The width is never reduced below the layout's minimum.
    resize(qMax(width(), minimumSizeHint().width()), height);
}

void Screen::scrollPart(QWidget* part, int height)
{
    QWidget* holder = part->parentWidget();
    auto* area = new FocusScrollArea(holder);
    QLayoutItem* place = holder->layout()->replaceWidget(part, area);
    Q_ASSERT(place);  // a flexible part is laid out by its parent's layout
    // replaceWidget hands back the layout item that held part, which the caller must delete.
    delete place;
    area->hold(part, height);
}

void Screen::scrollWholeScreen(int height)
{
    auto* area = new FocusScrollArea(this);
    // The contents start at the screen's size, so the moved layout keeps its geometry.
    auto* contents = new QWidget(area);
    contents->setObjectName(QStringLiteral("pnlFit"));
    contents->resize(size());
    // Takes the screen's layout with every control in it.
    contents->setLayout(layout());
    // QWidget takes a new layout only when it has none, so this comes after the old one moved to
    // contents.
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(area);
    area->hold(contents, height);
}

bool Screen::confirmDiscardEdits()
{
    return m_context.messages.askYesNo(discardEditsQuestion());
}

bool Screen::confirmForcedExit()
{
    return m_context.messages.askYesNo(forcedExitQuestion());
}

void Screen::closeScreen()
{
    // A screen inside a QMdiSubWindow closes the sub-window, so its frame goes too.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
    else close();
}

int Screen::callService(const Request& request, const DataPacket& input,
                        QList<DataPacket>& results, DataPacket& errors)
{
    // The busy cursor is held for the duration of the call.
    BusyCursor busy;
    return m_context.data.call(request, input, results, errors);
}

void Screen::clearErrors()
{
    ClientTable& table = m_context.cdsError;
    // An active table only loses its rows; an inactive one is created.
    if (table.Active()) table.EmptyDataSet();
    else table.CreateDataSet();
}

QString Screen::reportFailure(int result, const DataPacket& errors, const QString& fallbackCode,
                              const QString& fallbackMessage)
{
    return ReportRequestFailure(m_context, result, errors, fallbackCode, fallbackMessage);
}

QString Screen::showErrors()
{
    return m_context.errors.ShowErrors(m_context.cdsError);
}

bool Screen::previewKey(QWidget*, QKeyEvent*)
{
    return false;
}

bool Screen::ownsWidget(const QObject* object) const
{
    // Only after this check may the object be cast to QWidget.
    if (!object->isWidgetType()) return false;
    const auto* widget = static_cast<const QWidget*>(object);
    return widget == this || isAncestorOf(widget);
}

const Screen::KeyBinding* Screen::bindingFor(const QKeyEvent* event) const
{
    // Ctrl and Alt combinations belong to the menus, unless the screen binds one itself.
    constexpr Qt::KeyboardModifiers chords =
        Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    // Shift is ignored: Shift+F11 matches a binding without modifiers, whereas Ctrl+S matches only
    // one bound with Ctrl.
    const Qt::KeyboardModifiers held = event->modifiers() & chords;
    for (const KeyBinding& b : m_bindings)
        if (b.key == event->key() && (b.modifiers & chords) == held) return &b;
    return nullptr;
}

void Screen::runBinding(const KeyBinding& binding)
{
    // A value the focused field refuses keeps the focus there, and nothing else runs.
    if (auto* edit = qobject_cast<DbEdit*>(focusWidget()); edit && !edit->commit()) return;
    if (binding.button) binding.button->setFocus(Qt::ShortcutFocusReason);
    // A disabled action is skipped, yet the key has still been consumed.
    if (binding.action && binding.action->isEnabled()) binding.action->trigger();
}

bool Screen::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
    // Every screen sees every event, so keys meant for other screens' controls pass on, as do all
    // keys while this screen is disabled.
    if (!ownsWidget(watched) || !isEnabled()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    auto* receiver = static_cast<QWidget*>(watched);

    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    auto* button = enter ? qobject_cast<QPushButton*>(receiver) : nullptr;
    const KeyBinding* binding = bindingFor(key);

    if (type == QEvent::ShortcutOverride) {
        // Claiming the key keeps a menu shortcut from taking it; the key press follows.
        if (binding || button) {
            event->accept();
            return true;
        }
        return false;
    }
    if (binding) {
        const KeyBinding copy = *binding;  // the action may change the bindings
        runBinding(copy);
        return true;
    }
    if (button) {
        // A disabled focused button still consumes Enter.
        if (button->isEnabled()) button->click();
        return true;
    }
    // The default previewKey returns false, so the control receives the key.
    return previewKey(receiver, key);
}

}  // namespace krb
