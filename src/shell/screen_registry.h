#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QWidget;

namespace krb {

struct ScreenContext;
class TMainForm;

// Creates a screen as a child window of the main window; the screen's window title is the
// caption it is found by. The main window gives the rates in force and the long-lived
// dialogs. May give nullptr when the screen decides not to open.
using ScreenFactory = std::function<QWidget*(const ScreenContext&, TMainForm&)>;
// Creates one of the dialogs kept for the whole run (hidden until used).
using DialogFactory =
    std::function<QDialog*(const ScreenContext&, TMainForm&, QWidget* parent)>;

// The screens the main menu can open, by program ID ("GTN1010"), and the long-lived
// dialogs created at start ("GTN1110" member lookup, "GTN1111" member registration,
// "GTN1310" product search, "GTN1320" product registration). A menu entry whose screen
// is not registered is shown disabled.
class ScreenRegistry
{
public:
    void addScreen(const QString& programId, ScreenFactory factory);
    void addLongLivedDialog(const QString& programId, DialogFactory factory);

    ScreenFactory screen(const QString& programId) const { return m_screens.value(programId); }
    bool hasScreen(const QString& programId) const { return m_screens.contains(programId); }

    // Program IDs of the long-lived dialogs in the order they were added.
    const QStringList& longLivedDialogIds() const { return m_dialogOrder; }
    DialogFactory longLivedDialog(const QString& programId) const
    {
        return m_dialogs.value(programId);
    }

private:
    QHash<QString, ScreenFactory> m_screens;
    QHash<QString, DialogFactory> m_dialogs;
    QStringList m_dialogOrder;
};

// Registers every screen and long-lived dialog the program has. Defined by the program
// (karuneda_screens.cpp), where each screen's library adds its line.
void registerProgramScreens(ScreenRegistry& registry);

}  // namespace krb
