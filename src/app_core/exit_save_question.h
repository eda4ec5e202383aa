#pragma once

#include <QString>
#include <QStringList>

namespace krb {

// The question the exit asks when table files could not be written: which files, what
// ending now means for the edits in them, and whether to end without saving them.
class ExitSaveQuestion
{
public:
    // failures: one line per file that could not be written ("<file>: <reason>").
    explicit ExitSaveQuestion(QStringList failures) : m_failures(std::move(failures)) {}

    // What ending without saving means for the edits; editsLost() unless set.
    void setConsequence(const QString& text) { m_consequence = text; }

    QString text() const;

    static QString editsLost();

private:
    QStringList m_failures;
    QString m_consequence = editsLost();
};

}  // namespace krb
