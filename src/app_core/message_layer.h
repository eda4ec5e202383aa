#pragma once

#include <QString>

class QDialog;

namespace krb {

// Every message box, question and modal dialog of the program goes through this
// interface: the application shows real boxes, a test answers from a script.
class MessageLayer
{
public:
    enum class Answer { Ok, Cancel, Yes, No };

    virtual ~MessageLayer() = default;

    // Information box with OK.
    virtual void info(const QString& text, const QString& title = {}) = 0;
    // Error box with OK.
    virtual void error(const QString& text, const QString& title = {}) = 0;
    // Warning box with OK, for notices the user has to take in.
    virtual void confirm(const QString& text, const QString& title = {}) = 0;
    // OK box with the question-mark icon: the notices of the master screens, which show
    // that icon on every box. A layer without its own shows them as info.
    virtual void notice(const QString& text, const QString& title = {}) { info(text, title); }
    // Yes/No question; true for Yes.
    virtual bool askYesNo(const QString& text, const QString& title = {},
                          bool defaultYes = true) = 0;
    // Yes/No/Cancel question.
    virtual Answer askYesNoCancel(const QString& text, const QString& title = {}) = 0;
    // Runs a modal dialog and gives its result code.
    virtual int execDialog(QDialog& dialog) = 0;
};

// The main window's two refusals of a screen that may not run alongside an open one:
// the text followed by the fixed result and remedy lines, in an error box.
void MesProcErr(MessageLayer& messages, const QString& text);
void MesSysErr(MessageLayer& messages, const QString& text);

// A message text as a box shows it: every line break ("\r", "\n", "\r\n" or "\n\r")
// becomes one "\n".
QString boxText(const QString& text);

// The refusal of a second start: two lines with one blank line between them.
QString secondStartText();

// The full texts MesProcErr and MesSysErr show.
QString procErrText(const QString& text);
QString sysErrText(const QString& text);

}  // namespace krb
