#include "platform/system_error.h"

#include <cerrno>

namespace krb {

SystemError SystemError::last()
{
    return SystemError(std::error_code(errno, std::system_category()));
}

SystemError::Cause SystemError::causeOf(std::error_code code)
{
    if (!code) return Cause::None;
    // Here the system's codes are errno values, as are those made in code (std::errc);
    // another category counts by the errno value it stands for.
    int value = code.value();
    if (code.category() != std::system_category() && code.category() != std::generic_category()) {
        const std::error_condition condition = code.default_error_condition();
        if (condition.category() != std::generic_category()) return Cause::Other;
        value = condition.value();
    }
    switch (value) {
    case ENOENT:
    case ENOTDIR: return Cause::NotFound;
    case EEXIST: return Cause::Exists;
    case ENOSPC:
    case EDQUOT: return Cause::NoSpace;
    case EFBIG: return Cause::TooLarge;
    case EIO: return Cause::Io;
    case EACCES:
    case EPERM:
    case EROFS: return Cause::Permission;
    case EISDIR: return Cause::NotAFile;
    default: return Cause::Other;
    }
}

}  // namespace krb
