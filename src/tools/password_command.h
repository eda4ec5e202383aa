#pragma once

#include <QStringList>

class QIODevice;

namespace krb {

// krbtool password --ini PATH: reads a password (from the terminal without echo, asked
// twice, or as the first line of standard input when that is not a terminal) and writes
// its salted hash as [PASSWORD] HASH= into the configuration file, keeping the file's
// encoding and every other line. The password itself is never printed or stored.
int passwordCommand(const QStringList& args, QIODevice& in, QIODevice& out, QIODevice& err);

// krbtool secret KRB.INI (or --ini KRB.INI): the same for the shared secret of the server
// mode, written as [APPSVR] SECRET. The program and karuneda-server keep the same line; the
// key they prove to each other is derived from it.
constexpr int kMinimumSecretLength = 12;
int secretCommand(const QStringList& args, QIODevice& in, QIODevice& out, QIODevice& err);

// krbtool pgpassword --ini KRB.INI: the same for the password of the PostgreSQL role of
// [PGSQL]: the role's password becomes the key derived from the stored form (changed over
// the current settings first), and the stored form is written as [PGSQL] PASSWORD.
int pgPasswordCommand(const QStringList& args, QIODevice& in, QIODevice& out, QIODevice& err);

}  // namespace krb
