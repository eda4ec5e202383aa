#pragma once

#include <QString>

#include <system_error>

namespace krb {

// What a call to the operating system reported: the system's own error code (errno here)
// and the cause it stands for, so a caller can decide on it and name it in a message.
// A default-made SystemError is success. Dropping one unlooked-at takes a (void).
class [[nodiscard]] SystemError
{
public:
    enum class Cause {
        None,        // success
        NotFound,    // no such file or folder
        Exists,      // the name is taken
        NoSpace,     // the disk (or the user's quota) is full
        TooLarge,    // the file would grow past what the system allows it
        Io,          // the device failed to read or write
        Permission,  // not allowed, or a read-only file system
        NotAFile,    // the name is a folder, a device or a pipe, not a file
        Other,
    };

    SystemError() = default;
    explicit SystemError(std::error_code code) : m_code(code) {}
    explicit SystemError(std::errc code) : m_code(std::make_error_code(code)) {}
    // A cause found by looking rather than reported by a failed call (NotAFile).
    explicit SystemError(Cause cause) : m_found(cause) {}
    // The error the last failed system call of this thread left (errno here).
    static SystemError last();

    bool ok() const { return !m_code && m_found == Cause::None; }
    bool failed() const { return !ok(); }
    Cause cause() const { return m_found != Cause::None ? m_found : causeOf(m_code); }
    std::error_code code() const { return m_code; }
    // The cause in words for a message: ours for the causes a user can act on, else the
    // system's own description.
    QString text() const;

private:
    static Cause causeOf(std::error_code code);

    std::error_code m_code;
    Cause m_found = Cause::None;
};

// A value, or the error that kept it from being had.
template <typename T>
struct [[nodiscard]] SystemResult
{
    T value{};
    SystemError error;

    bool ok() const { return error.ok(); }
};

}  // namespace krb
