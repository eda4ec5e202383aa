#pragma once

#include <QHash>
#include <QKeyCombination>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QMainWindow;
class QMdiArea;
class QMenu;

namespace krb {

// The main window's menu bar, toolbar and menu shortcuts, built from the table of menu
// entries. Choosing an entry, by mouse or key, emits chosen(item) when it is reachable;
// what the entry does is the window's business.
//
// Shortcut keys are dispatched here rather than by Qt's shortcut map, where they would
// clash with the menu bar's own letters (編集(&E) and Alt+E, for instance): a key owned
// by an entry is taken before the focused control or the menu bar sees it, and does
// nothing while the entry is not reachable.
class MainMenu : public QObject
{
    Q_OBJECT

public:
    // hasScreen tells whether a program ID has a screen to open; entries without one are
    // disabled.
    MainMenu(QMainWindow& window, QMdiArea& mdi, std::function<bool(const QString&)> hasScreen);

    // Blocks groups 1 to 5 by the digits of blockCode ("1" blocks), padded with ones.
    void applyBlockCode(const QString& blockCode);
    bool isBlocked(int group) const { return m_blocked[group]; }

    QAction* action(const QString& item) const { return m_actions.value(item); }
    // Enabled, and in a drop-down that is enabled.
    bool isReachable(const QString& item) const;

signals:
    void chosen(const QString& item);
    void guideToggled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenu();
    void buildToolBar();
    void refreshEnabled();
    void fillWindowMenu();
    void choose(const QString& item);

    QMainWindow& m_window;
    QMdiArea& m_mdi;
    std::function<bool(const QString&)> m_hasScreen;
    bool m_blocked[7] = {};  // by group number
    QHash<QString, QAction*> m_actions;
    QMenu* m_windowMenu = nullptr;
    QList<QAction*> m_windowList;
};

}  // namespace krb
