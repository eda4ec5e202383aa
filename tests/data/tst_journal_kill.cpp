/*
 * Kills a journal child process at a random moment in each of eight rounds and checks that
 * reopening the folder keeps exactly what the child reported as answered. The child gets the
 * folder and a first request index; its output is parsed for SLIP, MEMBER and UPDATE lines, each
 * with a request index and a value, and Answered collects them across rounds. After each kill a
 * fresh JournalSession loads the folder and every slip, member and rename is checked against
 * Answered. Only each child's one in-flight request may appear without an answer.
 */
#include "journal_session.h"

#include "data/client_table.h"
#include "data/schema.h"

#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

using namespace krb;

namespace {

// What the children answered, by request index.
struct Answered
{
    QMap<int, QString> slips;    // index -> slip number
    QMap<int, QString> members;  // index -> member code
    QMap<QString, int> renamed;  // member code -> index of its last answered rename
    QSet<int> inFlight;          // per child, the request after its last answer
};

}  // namespace

class TstJournalKill : public QObject
{
    Q_OBJECT

private slots:
    void killedChildKeepsExactlyTheAnsweredRequests();
};

void TstJournalKill::killedChildKeepsExactlyTheAnsweredRequests()
{
    QTemporaryDir dir;
    Answered answered;
    QRandomGenerator random(13);
    int next = 0;
    for (int round = 0; round < 8; ++round) {
        QProcess child;
        // The second argument is the first request index this child uses, so indexes never repeat
        // across rounds.
        child.start(QStringLiteral(JOURNAL_CHILD_PATH), {dir.path(), QString::number(next)});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(30000));  // the folder is open
        // bounded excludes its upper end, so the child runs 20 to 399 ms past its first output
        // before the kill.
        const int delay = int(random.bounded(20, 400));
        QTest::qWait(delay);
        child.kill();  // SIGKILL
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        int last = next - 1;
        QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split(u'\n');
        lines.removeLast();  // empty, or a line the kill cut off
        for (const QString& line : lines) {
            const QStringList p = line.split(u' ');
            if (p[0] == QLatin1String("OPEN")) continue;
            const int i = p[1].toInt();
            last = i;
            if (p[0] == QLatin1String("SLIP")) answered.slips[i] = p[2];
            else if (p[0] == QLatin1String("MEMBER")) answered.members[i] = p[2];
            else if (p[0] == QLatin1String("UPDATE")) answered.renamed[p[2]] = i;
        }
        // Example: answers up to request 17 mean request 18 may have been half done at the kill.
        // It goes into inFlight and the next child starts at 19, so 18 is never sent again. With
        // no answers at all, last stays at next - 1 and next itself is the in-flight one.
        answered.inFlight.insert(last + 1);
        next = last + 2;

        // A new process loading the folder: every answered request, none half-applied.
        test::JournalSession s(dir.path());
        const QString where = QStringLiteral("round %1, killed after %2 ms").arg(round).arg(delay);
        QVERIFY2(s.report.problem.isEmpty(), qPrintable(where + ": " + s.report.problem));
        QMap<QString, QStringList> slipLines;  // number -> sellers of its lines
        ClientTable& lines_ = s.tables.cdsMainKeisan;
        for (lines_.First(); !lines_.Eof(); lines_.Next())
            slipLines[lines_.FieldByName(schema::keisan::DempyoNo).AsString()]
                << lines_.FieldByName(schema::keisan::KaiinRyakusyo).AsString();
        for (auto it = slipLines.begin(); it != slipLines.end(); ++it) {
            // Each slip must come back whole: 25 lines, all naming the same seller, never a part
            // of one.
            QVERIFY2(it.value().size() == 25 && it.value().count(it.value().first()) == 25,
                     qPrintable(QStringLiteral("%1: slip %2 has %3 lines")
                                    .arg(where, it.key()).arg(it.value().size())));
            const int i = it.value().first().mid(2).toInt();
            // A slip on disk is fine if its request was answered with this number, or if its
            // request was in flight at some kill and its answer never came out.
            QVERIFY2(answered.slips.value(i) == it.key() || answered.inFlight.contains(i),
                     qPrintable(where + ": unanswered slip " + it.key()));
        }
        // The other direction: no answered slip may be missing, and its first line's seller must
        // name its own request.
        for (auto it = answered.slips.begin(); it != answered.slips.end(); ++it)
            QVERIFY2(slipLines.value(it.value()).value(0) == QStringLiteral("売方%1").arg(it.key()),
                     qPrintable(QStringLiteral("%1: slip %2 of request %3 lost")
                                    .arg(where, it.value()).arg(it.key())));
        ClientTable& members = s.tables.cdsMainKaiin;
        for (auto it = answered.members.begin(); it != answered.members.end(); ++it)
            QVERIFY2(members.Locate(schema::kaiin::KaiinCD, it.value()),
                     qPrintable(where + ": member lost " + it.value()));
        for (auto it = answered.renamed.begin(); it != answered.renamed.end(); ++it) {
            QVERIFY(members.Locate(schema::kaiin::KaiinCD, it.key()));
            const int i = members.FieldByName(schema::kaiin::KaiinNM).AsString().mid(2).toInt();
            // The stored name ends in the index of the request that last renamed the member. A
            // later index than the last answered rename is allowed only when that later request
            // was in flight at a kill.
            QVERIFY2(i == it.value() || (i > it.value() && answered.inFlight.contains(i)),
                     qPrintable(QStringLiteral("%1: member %2 named by request %3, not %4")
                                    .arg(where, it.key()).arg(i).arg(it.value())));
        }
    }
    // More than eight slips over eight rounds shows the children did real work before being
    // killed, rather than dying at start-up.
    QVERIFY2(answered.slips.size() > 8, qPrintable(QString::number(answered.slips.size())));
    qInfo("%d slips, %d members, %d renames answered", int(answered.slips.size()),
          int(answered.members.size()), int(answered.renamed.size()));
}

QTEST_GUILESS_MAIN(TstJournalKill)
#include "tst_journal_kill.moc"
