/*
 * Plays a scripted conversation with the code under test. expect and onDialog queue expectations
 * in order. Each message call goes through take, which logs the call, compares it with the head of
 * the queue and, on a match, removes that expectation. answerFor turns a taken expectation into
 * the answer; on a mismatch or an impossible answer it returns a fallback answer instead.
 * execDialog runs a dialog handler in place of an answer, and failures() reports what was recorded
 * plus whatever is still queued.
 */
#include "scripted_messages.h"

#include <QDialog>

namespace krb::test {

namespace {

// Names an answer for failure texts; the empty result is reached only for a value outside the four
// listed.
QString answerName(MessageLayer::Answer answer)
{
    switch (answer) {
    case MessageLayer::Answer::Ok: return QStringLiteral("Ok");
    case MessageLayer::Answer::Cancel: return QStringLiteral("Cancel");
    case MessageLayer::Answer::Yes: return QStringLiteral("Yes");
    case MessageLayer::Answer::No: return QStringLiteral("No");
    }
    return {};
}

}  // namespace

QString ScriptedMessages::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Info: return QStringLiteral("info");
    case Kind::Error: return QStringLiteral("error");
    case Kind::Confirm: return QStringLiteral("confirm");
    case Kind::Notice: return QStringLiteral("notice");
    case Kind::YesNo: return QStringLiteral("askYesNo");
    case Kind::YesNoCancel: return QStringLiteral("askYesNoCancel");
    case Kind::Dialog: return QStringLiteral("dialog");
    }
    return {};
}

void ScriptedMessages::expect(Kind kind, const QString& textContains, Answer answer,
                              std::function<void()> whileShown)
{
    // Dialog expectations need a handler, which only onDialog supplies; an expectation queued here
    // leaves it empty.
    Q_ASSERT(kind != Kind::Dialog);  // dialogs are answered by a handler: onDialog
    m_queue.append({kind, textContains, answer, {}, std::move(whileShown)});
}

void ScriptedMessages::onDialog(DialogHandler handler, const QString& titleContains)
{
    Q_ASSERT(handler);
    // The Ok stored here is never used: execDialog returns the handler's result, not the answer
    // field.
    m_queue.append({Kind::Dialog, titleContains, Answer::Ok, std::move(handler), {}});
}

bool ScriptedMessages::take(Kind kind, const QString& text, const QString& title,
                            Expectation* out)
{
    // Every call is logged first, matched or not, so shown() keeps the full order even when the
    // script fails.
    m_shown.append({kind, text, title});
    const QString call = QStringLiteral("%1 \"%2\"").arg(kindName(kind), text);
    // With an empty queue the call is unexpected; the caller then gives its fallback answer.
    if (m_queue.isEmpty()) {
        m_failures << QStringLiteral("unexpected %1").arg(call);
        return false;
    }
    const Expectation& next = m_queue.first();
    // A match needs the same kind and the text to contain the expected piece; an empty
    // textContains matches any text of that kind.
    if (next.kind != kind || !text.contains(next.textContains)) {
        m_failures << QStringLiteral("expected %1 containing \"%2\", got %3")
                          .arg(kindName(next.kind), next.textContains, call);
        // The expectation stays: after a stray message the rest of the script still
        // lines up.
        return false;
    }
    *out = m_queue.takeFirst();
    return true;
}

MessageLayer::Answer ScriptedMessages::answerFor(Kind kind, const QString& text,
                                                 const QString& title,
                                                 QList<Answer> allowed, Answer fallback)
{
    Expectation e;
    // A failed take has already recorded its failure; whileShown and the scripted answer are both
    // skipped.
    if (!take(kind, text, title, &e)) return fallback;
    // whileShown runs before the answer is checked, so a test still sees the screen behind the
    // message when its scripted answer turns out wrong.
    if (e.whileShown) e.whileShown();
    // Example: info queued with answer Yes; info allows only Ok, so a failure is recorded and Ok
    // is returned.
    if (!allowed.contains(e.answer)) {
        m_failures << QStringLiteral("answer %1 is not possible for %2 \"%3\"")
                          .arg(answerName(e.answer), kindName(kind), text);
        return fallback;
    }
    return e.answer;
}

void ScriptedMessages::info(const QString& text, const QString& title)
{
    answerFor(Kind::Info, text, title, {Answer::Ok}, Answer::Ok);
}

void ScriptedMessages::error(const QString& text, const QString& title)
{
    answerFor(Kind::Error, text, title, {Answer::Ok}, Answer::Ok);
}

void ScriptedMessages::confirm(const QString& text, const QString& title)
{
    answerFor(Kind::Confirm, text, title, {Answer::Ok}, Answer::Ok);
}

void ScriptedMessages::notice(const QString& text, const QString& title)
{
    answerFor(Kind::Notice, text, title, {Answer::Ok}, Answer::Ok);
}

// An unexpected question is answered No or Cancel, the answers that change nothing.
bool ScriptedMessages::askYesNo(const QString& text, const QString& title, bool)
{
    // Yes is the only true result; an unexpected question, a mismatch or a disallowed answer all
    // yield the fallback No.
    return answerFor(Kind::YesNo, text, title, {Answer::Yes, Answer::No}, Answer::No)
        == Answer::Yes;
}

MessageLayer::Answer ScriptedMessages::askYesNoCancel(const QString& text,
                                                      const QString& title)
{
    // Cancel is the fallback, so a stray three-way question makes the code under test back out.
    return answerFor(Kind::YesNoCancel, text, title,
                     {Answer::Yes, Answer::No, Answer::Cancel}, Answer::Cancel);
}

int ScriptedMessages::execDialog(QDialog& dialog)
{
    Expectation e;
    // For dialogs the window title takes the place of the message text in matching, and the object
    // name is logged as the title.
    if (!take(Kind::Dialog, dialog.windowTitle(), dialog.objectName(), &e))
        return QDialog::Rejected;
    // The dialog starts out Rejected and is shown without a modal loop, so the handler can work on
    // it and nothing blocks the test.
    dialog.setResult(QDialog::Rejected);
    dialog.show();
    const int result = e.handler(dialog);
    // Hidden again once the handler returns, so the dialog does not stay up after its turn.
    dialog.hide();
    return result;
}

QStringList ScriptedMessages::failures() const
{
    // Works on a copy, so leftovers are reported without being removed and repeated calls give the
    // same list.
    QStringList out = m_failures;
    for (const Expectation& e : m_queue)
        out << QStringLiteral("never shown: %1 containing \"%2\"")
                   .arg(kindName(e.kind), e.textContains);
    return out;
}

// Clears all three lists, so a test can start a new script on the same object.
void ScriptedMessages::reset()
{
    m_queue.clear();
    m_shown.clear();
    m_failures.clear();
}

}  // namespace krb::test
