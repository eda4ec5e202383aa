#pragma once

#include <QString>

namespace krb::journalmsg {

// The texts the program shows about its journal (KRB.JNL).

// After start-up replayed requests the previous run answered but never saved.
QString restored(int requests);
// When the replay stopped at a damaged record or a journal of other table files.
QString replayStopped(int requests, const QString& problem, const QString& asidePath);
// When the folder's journal can be neither read nor written: start-up stops.
QString cannotOpen(const QString& reason);
// Added to the exit's failure message: the edits of tables not saved stay in the journal.
QString keptInJournal();
// At exit when a table file that did not load at start was not written.
QString unreadableKeptInJournal();

}  // namespace krb::journalmsg
