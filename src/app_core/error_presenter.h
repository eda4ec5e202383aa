#pragma once

#include <QString>

namespace krb {

class ClientTable;

// Shows the error table to the user (the program's error dialog, a test's script) and
// gives its class ("1" ordinary errors, "2" a system error, "3" a database error, "" no
// rows), as ClassifyErrors defines it, once the user has seen it.
class ErrorPresenter
{
public:
    virtual ~ErrorPresenter() = default;
    virtual QString ShowErrors(ClientTable& table) = 0;
};

}  // namespace krb
