#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace krb {

class ClientTable;

// A small, consistent data set for trying the program out: members, staff, products,
// one tax rate in use, and the slips of two auction days shortly before today. Apart
// from the dates, which follow today, the data is always the same.
class DemoData
{
public:
    struct WrittenFile
    {
        QString path;
        int rows = 0;
    };

    static QString organizerName();  // 主催名 of every demo slip
    static QString userCode();       // stamped into the audit columns
    static QString computerName();

    // The six tables in the order of layouts::tableFiles(), with their index set.
    // Raises TableError if a value would not fit its field (nothing is ever cut).
    static std::vector<std::unique_ptr<ClientTable>> build(const QDate& today);

    // The six file paths in folder that already exist.
    static QStringList existingFiles(const QString& folder);

    // Writes the six files into folder (which must exist), replacing any that are there.
    // Raises TableError when a file cannot be written.
    static QList<WrittenFile> write(const QString& folder, const QDate& today);
};

}  // namespace krb
