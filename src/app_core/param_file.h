#pragma once

#include <QByteArray>
#include <QString>

namespace krb {

struct AppState;

// The parameter file: one record of Shift_JIS bytes holding the eleven display settings
// and the remembered printer mode, printer, organizer and staff, written whole at exit
// and read at start.
namespace paramfile {

// Bytes read at most from the file; the rest of the scan buffer stays zero.
constexpr int kReadLimit = 2049;

// The message of every failure to create, write or read the file.
QString accessFailedText();

// The record for state: each setting followed by ",", then ":" before each of PrnMode,
// PrnName, CurShusaiNM, CurTantoCD, CurTantoNM and CurTantoRyakusyo (trimmed of blanks),
// then ":" and a carriage return.
QByteArray record(const AppState& state);

// Takes the settings and remembered choices from the bytes read from the file. Setting n
// is the two bytes at offset 3(n-1), "00" when blank or missing; the choices are the texts
// between successive ":" bytes, so a ":" inside a value moves every later value one place.
void parse(const QByteArray& bytes, AppState& state);

// Replaces the file at path with the record. False when it cannot.
bool write(const AppState& state, const QString& path);

// Reads the file at path into state, creating it empty when it does not exist. False
// when it can be neither opened nor created, or cannot be read; state is then unchanged.
bool read(const QString& path, AppState& state);

}  // namespace paramfile

}  // namespace krb
