#pragma once

#include "shell/messages.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace krb::test {

// A MessageLayer for tests: each message or dialog the code under test opens is checked
// against the next queued expectation and answered from it. Mismatches and calls nobody
// expected are collected as failures; verifyDone() also reports expectations left over.
class ScriptedMessages : public MessageLayer
{
public:
    enum class Kind { Info, Error, Confirm, Notice, YesNo, YesNoCancel, Dialog };
    using DialogHandler = std::function<int(QDialog&)>;

    struct Shown
    {
        Kind kind;
        QString text;   // the message, or the dialog's window title
        QString title;  // the box title; the dialog's object name
    };

    // Expects a message of this kind whose text contains textContains, answered with
    // answer (Ok for the boxes without a choice). whileShown, when given, runs while the
    // message is up (to look at the screen behind it).
    void expect(Kind kind, const QString& textContains, Answer answer = Answer::Ok,
                std::function<void()> whileShown = {});
    // Expects a modal dialog whose window title contains titleContains. The dialog is
    // shown (not modally) while the handler runs; the handler's result is what
    // execDialog returns.
    void onDialog(DialogHandler handler, const QString& titleContains = {});

    void info(const QString& text, const QString& title = {}) override;
    void error(const QString& text, const QString& title = {}) override;
    void confirm(const QString& text, const QString& title = {}) override;
    void notice(const QString& text, const QString& title = {}) override;
    bool askYesNo(const QString& text, const QString& title = {},
                  bool defaultYes = true) override;
    Answer askYesNoCancel(const QString& text, const QString& title = {}) override;
    int execDialog(QDialog& dialog) override;

    const QList<Shown>& shown() const { return m_shown; }
    // Every failure so far, then one for each expectation not met; empty when all is well.
    QStringList failures() const;
    // Failures joined into one text, for QVERIFY2.
    QString failureText() const { return failures().join(QLatin1Char('\n')); }
    bool verifyDone() const { return failures().isEmpty(); }
    // Drops expectations, log and failures.
    void reset();

    static QString kindName(Kind kind);

private:
    struct Expectation
    {
        Kind kind;
        QString textContains;
        Answer answer = Answer::Ok;
        DialogHandler handler;
        std::function<void()> whileShown;
    };

    // Logs the call; when the next expectation matches, moves it into *out. A mismatch
    // is recorded as a failure and leaves the expectation queued.
    bool take(Kind kind, const QString& text, const QString& title, Expectation* out);
    Answer answerFor(Kind kind, const QString& text, const QString& title,
                     QList<Answer> allowed, Answer fallback);

    QList<Expectation> m_queue;
    QList<Shown> m_shown;
    QStringList m_failures;
};

}  // namespace krb::test
