#pragma once

#include <QString>

#include <map>

namespace krb {

class ClientTable;

// The slip numbers (伝票番号) the statement table's live rows hold, kept beside the table so
// a new slip's number is found without reading every row. Each saved change reports the
// numbers it adds and removes; any other change to the table (a clear, a replay, a rollback,
// new rows from a file) shows as a change count it has not seen, and the next follow()
// reads the table again.
class SlipNumbers
{
public:
    // Reads the table's live rows unless every change to it so far has been reported.
    void follow(const ClientTable& statements);
    bool follows(const ClientTable& statements) const;

    // A live row with this number was stored or went away.
    void added(const QString& number);
    void removed(const QString& number);
    // Every change to the table up to now has been reported.
    void caughtUp(const ClientTable& statements);

    // The number a new slip gets: one above the greatest held number (text order), six
    // digits; past 899999 the smallest number from 1 to 900000 that no live row holds.
    // Texts that are not numbers take no part. Raises TableError when none is free.
    QString next() const;
    // How many live rows hold this number (as stored, untrimmed).
    int held(const QString& number) const;

private:
    std::map<QString, int> m_rows;  // number text → live rows holding it
    const ClientTable* m_table = nullptr;
    quint64 m_seenChange = 0;
};

}  // namespace krb
