#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace krb::test {

// What one krbtool command gave: its exit code and what it wrote to each stream.
struct ToolRun
{
    int code = -1;
    QString out;
    QString err;
};

// Runs a krbtool command in this process, with input as its standard input.
ToolRun runTool(const QStringList& args, QByteArray input = {});

}  // namespace krb::test
