#pragma once

#include <QString>

#include <functional>

namespace krb {

class MessageLayer;

// Printing a list item by item straight to the printer, with the question whether to go
// on asking. It is asked before the first item and, while asking is on, after every item:
// Yes keeps asking, No prints the rest without asking, Cancel stops.
class PrintConfirmation
{
public:
    // print(i) prints item i and gives false when it failed; showErrors() then shows the
    // error table and gives its class. Ordinary errors ("1") stop the run.
    PrintConfirmation(MessageLayer& messages, std::function<bool(int)> print,
                      std::function<QString()> showErrors);

    // Runs over items 0 .. count - 1; gives how many were printed successfully.
    int run(int count);

    // The question, every line followed by two carriage returns.
    static QString question();

private:
    // False when the answer stops the run.
    bool ask();

    MessageLayer& m_messages;
    std::function<bool(int)> m_print;
    std::function<QString()> m_showErrors;
    bool m_asking = true;
};

}  // namespace krb
