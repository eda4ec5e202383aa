#pragma once

#include <QString>
#include <QStringList>

namespace krb {

// The question the exit asks when files could not be written: which files, what ending now
// means for what was in them, and whether to end without saving them.
class ExitSaveQuestion
{
public:
    // failures: one line per table file that could not be written ("<file>: <reason>").
    explicit ExitSaveQuestion(QStringList failures) : m_failures(std::move(failures)) {}
    // The parameter file at path could not be written: the choices it remembers are lost.
    static ExitSaveQuestion parameterFile(const QString& path);

    // What ending without saving means for the edits; editsLost() unless set.
    void setConsequence(const QString& text) { m_consequence = text; }

    QString text() const;

    static QString editsLost();

private:
    QString m_heading = QStringLiteral("次の表ファイルを保存できませんでした。");
    QStringList m_failures;
    QString m_consequence = editsLost();
};

}  // namespace krb
