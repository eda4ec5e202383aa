/*
 * Builds the main window's menu bar and toolbar from the menu table and sends every way of
 * choosing an entry (menu click, toolbar button, shortcut key) through choose, which emits chosen
 * only for a reachable entry. Enabled states are set by refreshEnabled at construction and again
 * by applyBlockCode, and isReachable reads them back from the actions kept by item. An
 * application-wide event filter takes the table's shortcut keys inside this window. The Window
 * drop-down is refilled with the open child windows each time it is about to show.
 */
#include "shell/main_menu.h"

#include "shell/main_menu_table.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QToolBar>

namespace krb {

namespace {

// The entry that owns a key: the first in menu order.
const MenuEntry* entryForKey(QKeyCombination key)
{
    // Compares the whole combination and skips entries without a shortcut, so a key given twice
    // returns the earlier entry, the same one buildMenu shows the key on.
    const QKeySequence pressed(key);
    for (const MenuEntry& e : mainMenuEntries())
        if (!e.shortcut.isEmpty() && e.shortcut == pressed) return &e;
    return nullptr;
}

}  // namespace

MainMenu::MainMenu(QMainWindow& window, QMdiArea& mdi,
                   std::function<bool(const QString&)> hasScreen)
    : QObject(&window), m_window(window), m_mdi(mdi), m_hasScreen(std::move(hasScreen))
{
    buildMenu();
    buildToolBar();
    refreshEnabled();
    qApp->installEventFilter(this);
}

void MainMenu::buildMenu()
{
    QMenuBar* bar = m_window.menuBar();
    QHash<QString, QMenu*> menus;
    QList<QKeySequence> taken;
    // Relies on table order: a drop-down's group entry must come before its entries, because
    // parents are looked up among the groups already built, and an unknown parent puts the action
    // on the menu bar.
    for (const MenuEntry& e : mainMenuEntries()) {
        QMenu* parentMenu = menus.value(e.parent);
        if (e.command == MenuCommand::Group) {
            QMenu* menu = bar->addMenu(e.caption);
            menu->setObjectName(e.item + QStringLiteral("Menu"));
            menu->menuAction()->setObjectName(e.item);
            menu->menuAction()->setStatusTip(e.hint);
            menus.insert(e.item, menu);
            m_actions.insert(e.item, menu->menuAction());
            continue;
        }
        if (e.command == MenuCommand::Separator) {
            parentMenu->addSeparator()->setObjectName(e.item);
            continue;
        }
        auto* action = new QAction(e.caption, &m_window);
        action->setObjectName(e.item);
        action->setStatusTip(e.hint);
        if (!e.shortcut.isEmpty() && !taken.contains(e.shortcut)) {
            taken << e.shortcut;
            // Shown in the menus; the keys themselves go through eventFilter.
            action->setShortcut(e.shortcut);
            action->setShortcutContext(Qt::WidgetShortcut);
        }
        connect(action, &QAction::triggered, this, [this, item = e.item] { choose(item); });
        if (parentMenu) parentMenu->addAction(action);
        else if (e.command != MenuCommand::UsageLog) bar->addAction(action);
        m_actions.insert(e.item, action);
    }
    m_windowMenu = menus.value(QStringLiteral("Window"));
    connect(m_windowMenu, &QMenu::aboutToShow, this, &MainMenu::fillWindowMenu);
}

void MainMenu::buildToolBar()
{
    QToolBar* bar = m_window.addToolBar(QStringLiteral("ToolBar1"));
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setMovable(false);
    // Two buttons whose actions have no handler, shown disabled, and one without an action.
    for (int i = 1; i <= 3; ++i) {
        QAction* blank = bar->addAction(QString());
        blank->setObjectName(QStringLiteral("ToolButton%1").arg(i));
        blank->setEnabled(i == 3);
    }
    // Strips a parenthesised accelerator, so the button for 切り取り(&T) reads 切り取り.
    const QRegularExpression accelerator(QStringLiteral("\\(&.\\)"));
    // An empty name adds a separator; every other name must be an item of the table, as its entry
    // is used without a check.
    for (const char* item : {"", "EditCut", "EditCopy", "EditPaste", "", "WindowCascade",
                             "WindowTileHorizontal", "WindowTileVertical"}) {
        if (!*item) {
            bar->addSeparator();
            continue;
        }
        const MenuEntry* e = menuEntry(QString::fromLatin1(item));
        QAction* button = bar->addAction(QString(e->caption).remove(accelerator));
        button->setObjectName(QStringLiteral("tb") + e->item);
        // Buttons go through choose, so a button whose menu entry is not reachable does nothing
        // even though the button itself stays enabled.
        connect(button, &QAction::triggered, this, [this, item = e->item] { choose(item); });
    }
    QAction* guide = bar->addAction(QStringLiteral("説明を見る　又は　説明を消す"));
    guide->setObjectName(QStringLiteral("Button1"));
    connect(guide, &QAction::triggered, this, &MainMenu::guideToggled);
}

void MainMenu::applyBlockCode(const QString& blockCode)
{
    // Padding makes a short code block the rest: "01" leaves group 1 free and blocks groups 2 to
    // 5, and an empty code blocks all five.
    const QString digits = blockCode + QStringLiteral("111111111111");
    // Only groups 1 to 5 can be blocked; data maintenance (6) stays as it is.
    for (int group = 1; group <= 6; ++group)
        m_blocked[group] = group <= 5 && digits.at(group - 1) == QLatin1Char('1');
    refreshEnabled();
}

void MainMenu::refreshEnabled()
{
    for (const MenuEntry& e : mainMenuEntries()) {
        QAction* action = m_actions.value(e.item);
        if (!action) continue;
        // A group is blocked where it shows on the menu bar; its drop-down entries keep
        // their own state and are unreachable through the disabled drop-down.
        bool enabled = !(e.parent.isEmpty() && m_blocked[e.group]);
        if (e.command == MenuCommand::Screen) enabled = enabled && m_hasScreen(e.programId);
        action->setEnabled(enabled);
    }
}

bool MainMenu::isReachable(const QString& item) const
{
    const MenuEntry* e = menuEntry(item);
    const QAction* action = m_actions.value(item);
    if (!e || !action || !action->isEnabled()) return false;
    const QAction* parent = m_actions.value(e->parent);
    // A menu-bar entry's empty parent finds no action, so its own state decides.
    return !parent || parent->isEnabled();
}

void MainMenu::choose(const QString& item)
{
    if (isReachable(item)) emit chosen(item);
}

bool MainMenu::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Keys in another top-level window, such as a dialog of its own, are left to that window.
    if (!widget || widget->window() != &m_window) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const MenuEntry* entry = entryForKey(key->keyCombination());
    if (!entry) return false;
    // Claiming the override keeps Qt's shortcut map out; the key press then runs the
    // entry. The key of a disabled entry does nothing, rather than reaching the menu bar
    // letter it shares (Alt+H with バージョン情報(&H), Alt+E with 編集(&E)).
    key->accept();
    // Auto-repeats are consumed but ignored, so holding a key runs the entry once.
    if (type == QEvent::KeyPress && !key->isAutoRepeat()) choose(entry->item);
    return true;
}

void MainMenu::fillWindowMenu()
{
    // Removes what the previous opening added before listing again; with no child window not even
    // the separator is added.
    qDeleteAll(m_windowList);
    m_windowList.clear();
    const QList<QMdiSubWindow*> windows = m_mdi.subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty()) return;
    m_windowList << m_windowMenu->addSeparator();
    int n = 0;
    for (QMdiSubWindow* w : windows) {
        // Numbered in creation order, e.g. the third window becomes &3 followed by its title.
        const QString text = QStringLiteral("&%1 %2").arg(++n).arg(w->windowTitle());
        QAction* a = m_windowMenu->addAction(text);
        a->setCheckable(true);
        a->setChecked(w == m_mdi.activeSubWindow());
        connect(a, &QAction::triggered, this, [this, w = QPointer<QMdiSubWindow>(w)] {
            if (w) m_mdi.setActiveSubWindow(w);
        });
        m_windowList << a;
    }
}

}  // namespace krb
