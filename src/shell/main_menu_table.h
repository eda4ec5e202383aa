#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>

namespace krb {

// What choosing a main-menu entry does.
enum class MenuCommand {
    Group,        // a menu of entries (the menu bar's drop-downs)
    Screen,       // opens the screen of programId, or brings it to the front
    Separator,
    Cut, Copy, Paste,
    Cascade, TileHorizontal, TileVertical, MinimizeAll, ArrangeIcons,
    VersionInfo,  // TfrmINFO
    Exit,         // Z1
    UsageLog,     // Action5: not in the menu, only its shortcut
};

// One entry of the main menu, in menu order.
struct MenuEntry
{
    QString item;          // object name of the entry's action
    QString caption;
    QKeySequence shortcut;
    QString hint;          // shown in the status bar
    QString parent;        // item of the drop-down holding it; empty: the menu bar itself
    int group = 0;         // blocking group 1 to 6 (of the entry or its drop-down); 0 none
    MenuCommand command = MenuCommand::Group;
    QString programId;     // Screen: the screen opened
    QString screenCaption; // Screen: the caption an open copy is found by
    QStringList refusedWhileOpen;  // Screen: captions of screens that bar opening it
    QString refusal;       // the MesProcErr text of that refusal
};

// The whole main menu. A shortcut given twice belongs to the first entry in this order.
const QList<MenuEntry>& mainMenuEntries();

// The entry of item; nullptr when there is none.
const MenuEntry* menuEntry(const QString& item);

}  // namespace krb
