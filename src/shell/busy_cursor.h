#pragma once

#include <QCursor>
#include <QGuiApplication>

namespace krb {

// Shows the hourglass for the lifetime of the guard, so every way out of a long request
// (return, exception) restores the cursor. Guards nest.
class BusyCursor
{
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace krb
