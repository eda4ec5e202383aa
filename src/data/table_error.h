#pragma once

#include <QString>

#include <stdexcept>

namespace krb {

// Raised by the table engine for failures a caller may catch: a file that does not
// load, a value a field refuses, a field that does not exist, a wrong state.
class TableError : public std::runtime_error
{
public:
    enum class Kind { File, Range, Conversion, NoSuchField, State };

    TableError(Kind kind, const QString& message)
        : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message) {}

    Kind kind() const { return m_kind; }
    const QString& message() const { return m_message; }

private:
    Kind m_kind;
    QString m_message;
};

}  // namespace krb
