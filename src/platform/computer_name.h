#pragma once

#include <QString>

namespace krb {

// The name of this machine on the network (its host name); empty when the system
// does not tell it.
QString computerName();

}  // namespace krb
