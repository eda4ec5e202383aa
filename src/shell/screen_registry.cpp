/*
 * Stores screen and dialog factories by program ID; adding an ID again replaces its factory.
 */
#include "shell/screen_registry.h"

namespace krb {

void ScreenRegistry::addScreen(const QString& programId, ScreenFactory factory)
{
    Q_ASSERT(factory);
    m_screens.insert(programId, std::move(factory));
}

void ScreenRegistry::addLongLivedDialog(const QString& programId, DialogFactory factory)
{
    Q_ASSERT(factory);
    // A replaced dialog keeps its first place.
    if (!m_dialogs.contains(programId)) m_dialogOrder << programId;
    m_dialogs.insert(programId, std::move(factory));
}

}  // namespace krb
