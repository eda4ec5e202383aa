#pragma once

#include <QString>

#include <optional>

namespace krb {

struct AppState;

// Where the configuration lives and what start-up reads from it.
namespace config {

// <folder of the executable>/../ENV/KRB.INI
QString defaultIniPath();

// A path as configured: "\" counts as a folder separator like "/", and a leading "~"
// followed by a separator stands for the user's home folder, so that one configuration
// can give every user of a machine folders of their own.
QString configuredPath(const QString& text);

// Keys read outside the first block of settings.
inline const QString kUserSection = QStringLiteral("USERNAME");
inline const QString kUserKey = QStringLiteral("USER");
inline const QString kPasswordSection = QStringLiteral("PASSWORD");
inline const QString kPasswordKey = QStringLiteral("HASH");
inline const QString kAdminSection = QStringLiteral("ADMIN");
inline const QString kAdminKey = QStringLiteral("USER");

// The password accepted when KRB.INI holds no password setting.
inline const QString kDefaultPassword = QStringLiteral("8093");

// Messages of the settings read at start.
QString userMissingText();     // USERNAME/USER
QString notAnIntegerText(const QString& value);

// A setting read as a decimal integer (WIDTH, HEIGTH, the server's PORT); no value when
// it is not one, which start-up reports with notAnIntegerText.
std::optional<int> integerValue(const QString& value);

struct ReadResult
{
    enum class Status {
        Ok,
        Missing,       // a required value is missing: start-up ends without saving
        NotAnInteger,  // WIDTH or HEIGTH: start-up stops, saving is not barred
    };
    Status status = Status::Ok;
    QString message;  // shown in an error box when status is not Ok
};

// Reads the first block of settings in order: SIZE/WIDTH, SIZE/HEIGTH, DIR/PRMDIR,
// DIR/BUPDIR, LOCK/PROTECT, LOCK/CDSONOFF, stopping at the first missing value or
// non-integer size. On success it also sets ServerMode (CDSONOFF "OFF"), BinFolder
// (DIR/BINDIR, empty when missing) and AdminUserCD (ADMIN/USER, "ZENKEN" when missing).
// Values read before a stop stay in state.
ReadResult ReadStartupSettings(const QString& iniPath, AppState& state);

}  // namespace config

}  // namespace krb
