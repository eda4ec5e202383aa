// The child of tst_journal_kill: opens a table folder as the program does and keeps
// answering requests until it is killed, printing one line per answered request:
//   SLIP <i> <slip number>   a 25-line slip sold by "売方<i>"
//   MEMBER <i> <code>        a buyer "買方<i>" registered
//   UPDATE <i> <code>        that member renamed "更新<i>"
//   SAVED <i>                every table saved and the journal emptied
// Usage: journal_child FOLDER FIRST_INDEX
#include "journal_session.h"
#include "table_requests.h"

#include "data/client_table.h"
#include "data/schema.h"

#include <QCoreApplication>

#include <cstdio>

using namespace krb;

namespace {

void say(const QString& line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) return 2;
    test::JournalSession s(args[1]);
    say(QStringLiteral("OPEN %1").arg(s.report.restored));
    QString member;
    for (int i = args[2].toInt();; ++i) {
        if (i % 15 == 14) {
            s.saveAndCheckpoint();
            say(QStringLiteral("SAVED %1").arg(i));
        } else if (i % 4 == 2) {
            const QString abbr = QStringLiteral("買方%1").arg(i);
            QList<DataPacket> results;
            if (s.service.call(requests::FindOrAddKaiin, test::memberLookupRequest(abbr), results,
                               s.errors)
                != 1)
                return 1;
            ClientTable found;
            found.SetData(results.value(0));
            member = found.FieldByName(schema::kaiin::KaiinCD).AsString();
            say(QStringLiteral("MEMBER %1 %2").arg(i).arg(member));
        } else if (i % 4 == 3 && !member.isEmpty()) {
            const QString name = QStringLiteral("更新%1").arg(i);
            if (s.call(requests::UpdateKaiin, test::memberCommitRequest("U", member, name, name))
                != 0)
                return 1;
            say(QStringLiteral("UPDATE %1 %2").arg(i).arg(member));
        } else {
            const DataPacket slip =
                test::newSlipRequest(QStringLiteral("東京"), QStringLiteral("2024/05/01"),
                                     QStringLiteral("売方%1").arg(i), 25);
            if (s.call(requests::UpdateDempyo, slip) != 0) return 1;
            say(QStringLiteral("SLIP %1 %2").arg(i).arg(s.lastSlipNumber()));
        }
    }
}
