/*
 * Tests the journal that records each answered request so that tables left unsaved can be rebuilt
 * on the next start. JournalSession opens a folder and replays its journal into the tables. It
 * reports how many records were restored, any problem, and where a rejected journal was set aside,
 * while call sends one request and returns its result code. Most cases end a session without
 * saving, open a fresh one on the same folder and compare every table row. Others damage the
 * journal's bytes, or make a write or sync fail through a file-size limit or RecordingStorage, and
 * they check the order of storage calls: each record is synced before its answer, and every table
 * before the journal is emptied.
 */
#include "journal_session.h"
#include "recording_storage.h"
#include "table_requests.h"
#include "test_support.h"

#include "data/client_table.h"
#include "data/journal_file.h"
#include "data/schema.h"
#include "data/table_layouts.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace krb;
using test::JournalSession;
using test::RecordingStorage;

using krb::test::readFile;
using krb::test::writeFile;

namespace {

// Builds a slip update request with a fixed place and date, the given seller and a line count that
// defaults to 25.
DataPacket slip(const QString& seller, int lines = 25)
{
    return test::newSlipRequest(QStringLiteral("東京"), QStringLiteral("2024/05/01"), seller, lines);
}

// The journal lies in the table folder under the name journalfile::fileName() returns.
QString journalPath(const QString& folder)
{
    return QDir(folder).filePath(journalfile::fileName());
}

// Every slip number the statement lines hold, once each, in table order.
QStringList slipNumbers(MainTables& tables)
{
    QStringList numbers;
    ClientTable& t = tables.cdsMainKeisan;
    for (t.First(); !t.Eof(); t.Next()) {
        const QString n = t.FieldByName(schema::keisan::DempyoNo).AsString();
        if (!numbers.contains(n)) numbers << n;
    }
    return numbers;
}

}  // namespace

class TstJournal : public QObject
{
    Q_OBJECT

private slots:
    void answeredRequestsSurviveWithoutSave_data();
    void answeredRequestsSurviveWithoutSave();
    void checkpointEmptiesJournal();
    void partlySavedTablesReplayOnlyWhatTheyLack();
    void tornLastRecordIsDropped();
    void damagedRecordInTheMiddleStopsReplay();
    void journalOfAnotherGenerationIsSetAside_data();
    void journalOfAnotherGenerationIsSetAside();
    void numberingContinuesAfterReplay();
    void failedJournalWriteRefusesRequest();
    void failedJournalCallRefusesRequestNamingItsCause_data();
    void failedJournalCallRefusesRequestNamingItsCause();
    void recordIsDurableBeforeTheAnswer();
    void tablesAreDurableBeforeTheJournalIsEmptied();
};

void TstJournal::answeredRequestsSurviveWithoutSave_data()
{
    QTest::addColumn<bool>("deferred");
    QTest::newRow("each synced") << false;
    QTest::newRow("synced together") << true;
}

void TstJournal::answeredRequestsSurviveWithoutSave()
{
    QFETCH(bool, deferred);
    QTemporaryDir dir;
    QStringList rows;
    {
        JournalSession s(dir.path());
        s.journal.setDeferredSync(deferred);
        QCOMPARE(s.call(requests::UpdateDempyo, slip(QStringLiteral("山田"))), 0);
        QCOMPARE(
            s.call(requests::FindOrAddKaiin, test::memberLookupRequest(QStringLiteral("高橋"))), 1);
        QCOMPARE(s.call(requests::UpdateKaiin,
                        test::memberCommitRequest("U", "00000001", QStringLiteral("高橋商店"),
                                                  QStringLiteral("高橋"))),
                 0);
        QCOMPARE(s.call(requests::UpdateDempyo, slip(QStringLiteral("田中"))), 0);
        // Four calls leave four records, since the member lookup that returned 1 is journaled as
        // well as the updates.
        QCOMPARE(s.journal.pendingRecords(), 4);
        // With deferred sync the records are written but not yet synced. When each call syncs,
        // nothing is left waiting.
        QCOMPARE(s.journal.needsSync(), deferred);
        s.journal.sync();
        QVERIFY(!s.journal.needsSync());
        rows = test::allRows(s.tables);
    }  // ends without saving, as a killed program would
    JournalSession again(dir.path());
    // All four records replay, and the rebuilt rows match those held before the session ended.
    QCOMPARE(again.report.restored, 4);
    QCOMPARE(again.report.problem, QString());
    QCOMPARE(test::allRows(again.tables), rows);
    QVERIFY(rows.join(u'\n').contains(QStringLiteral("高橋商店")));
}

void TstJournal::checkpointEmptiesJournal()
{
    QTemporaryDir dir;
    QStringList rows;
    {
        JournalSession s(dir.path());
        QCOMPARE(s.call(requests::UpdateDempyo, slip(QStringLiteral("山田"))), 0);
        // Saves every table, then empties the journal.
        s.saveAndCheckpoint();
        QCOMPARE(s.journal.pendingRecords(), 0);
        rows = test::allRows(s.tables);
    }
    const journalfile::Scan scan = journalfile::scan(journalPath(dir.path()));
    QCOMPARE(scan.status, journalfile::Scan::Status::Ok);
    QVERIFY(scan.records.empty());
    // The emptied journal scans as valid with no records, and its header base reads 1 after the
    // one record the checkpoint took in.
    QCOMPARE(scan.header.base, uint64_t(1));
    JournalSession again(dir.path());
    QCOMPARE(again.report.restored, 0);
    QCOMPARE(again.report.problem, QString());
    QCOMPARE(test::allRows(again.tables), rows);
}

void TstJournal::partlySavedTablesReplayOnlyWhatTheyLack()
{
    QTemporaryDir dir;
    QStringList rows;
    {
        JournalSession s(dir.path());
        // Starts from saved tables and an empty journal, so the save below changes only the one
        // file it names.
        s.saveAndCheckpoint();
        QCOMPARE(s.call(requests::UpdateDempyo, slip(QStringLiteral("山田"))), 0);
        QCOMPARE(
            s.call(requests::FindOrAddKaiin, test::memberLookupRequest(QStringLiteral("高橋"))), 1);
        // The exit got as far as the statements.
        QVERIFY(s.save({QStringLiteral("計算書データ.CDS")}));
        rows = test::allRows(s.tables);
    }
    {
        // The statements file already holds the first slip, so replay applies each record only to
        // the files that lack it. Replaying the slip into that file again would duplicate its
        // lines.
        JournalSession s(dir.path());
        QCOMPARE(s.report.restored, 2);  // the numbering of the slip, the member
        QCOMPARE(test::allRows(s.tables), rows);
        QCOMPARE(s.call(requests::UpdateDempyo, slip(QStringLiteral("田中"))), 0);
        QVERIFY(s.save({QStringLiteral("会員マスタ.CDS")}));
        rows = test::allRows(s.tables);
    }
    JournalSession last(dir.path());
    QCOMPARE(last.report.problem, QString());
    QCOMPARE(test::allRows(last.tables), rows);
    // Two distinct slip numbers after both partial saves show that no slip was applied twice and
    // none was lost.
    QCOMPARE(slipNumbers(last.tables).size(), 2);
}

void TstJournal::tornLastRecordIsDropped()
{
    QTemporaryDir dir;
    QStringList rowsBefore;
    QString nextNumber;
    {
        JournalSession s(dir.path());
        QCOMPARE(s.call(requests::UpdateDempyo, slip(QStringLiteral("山田"))), 0);
        QCOMPARE(
            s.call(requests::FindOrAddKaiin, test::memberLookupRequest(QStringLiteral("高橋"))), 1);
        rowsBefore = test::allRows(s.tables);
        QCOMPARE(s.call(requests::UpdateDempyo, slip(QStringLiteral("田中"), 1)), 0);
        nextNumber = s.lastSlipNumber();
    }
    const QByteArray whole = readFile(journalPath(dir.path()));
    const journalfile::Scan scan = journalfile::scan(journalPath(dir.path()));
    QCOMPARE(scan.records.size(), size_t(3));
    // The last record starts where the second one ends, and the third ends at the end of the file,
    // so every cut below falls inside the last record.
    const qsizetype lastStart = qsizetype(scan.records[1].end);
    QCOMPARE(qsizetype(scan.records[2].end), whole.size());

    for (const bool zeroFilled : {false, true}) {
        // Each cut keeps only part of the last record. The zero-filled pass also pads the file
        // back to its full length with zero bytes.
        for (qsizetype cut = lastStart; cut < whole.size(); ++cut) {
            QByteArray torn = whole.left(cut);
            if (zeroFilled) torn.append(QByteArray(whole.size() - cut, '\0'));
            if (torn == whole) continue;  // the record ended in zeros anyway
            QVERIFY(writeFile(journalPath(dir.path()), torn));
            JournalSession s(dir.path());
            // Replay must keep the two whole records, report no problem and leave the rows as they
            // were before the third call.
            if (s.report.restored != 2 || !s.report.problem.isEmpty()
                || test::allRows(s.tables) != rowsBefore)
                QFAIL(qPrintable(QStringLiteral("cut at %1 (zeros: %2): %3 restored, %4")
                                     .arg(cut).arg(zeroFilled).arg(s.report.restored)
                                     .arg(s.report.problem)));
            // The torn tail is cut off the file, leaving exactly the two whole records.
            QCOMPARE(QFileInfo(journalPath(dir.path())).size(), lastStart);
        }
    }
    // The journal goes on after the dropped record, and the dropped slip's number is free.
    {
        JournalSession s(dir.path());
        // The new slip takes the number the dropped slip had, because the dropped record's
        // numbering was never replayed.
        QCOMPARE(s.call(requests::UpdateDempyo, slip(QStringLiteral("鈴木"), 3)), 0);
        QCOMPARE(s.lastSlipNumber(), nextNumber);
    }
    JournalSession s(dir.path());
    // The two old records plus the new one.
    QCOMPARE(s.report.restored, 3);
    QCOMPARE(s.lastSlipNumber(), nextNumber);
}

void TstJournal::damagedRecordInTheMiddleStopsReplay()
{
    QTemporaryDir dir;
    QStringList rowsAfterFirst;
    {
        JournalSession s(dir.path());
        QCOMPARE(s.call(requests::UpdateDempyo, slip(QStringLiteral("山田"))), 0);
        rowsAfterFirst = test::allRows(s.tables);
        QCOMPARE(s.call(requests::UpdateDempyo, slip(QStringLiteral("田中"))), 0);
        QCOMPARE(s.call(requests::UpdateDempyo, slip(QStringLiteral("鈴木"))), 0);
    }
    const QString path = journalPath(dir.path());
    const journalfile::Scan scan = journalfile::scan(path);
    QByteArray damaged = readFile(path);
    // Flips one bit 100 bytes into the second record, damaging it while the first record stays
    // whole.
    damaged[qsizetype(scan.records[0].end) + 100] ^= 0x20;
    QVERIFY(writeFile(path, damaged));

    QStringList rows;
    {
        JournalSession s(dir.path());
        // Replay stops at the damaged record, so only the first is restored and the problem names
        // the second record. The third record is not applied even though it is intact.
        QCOMPARE(s.report.restored, 1);
        QVERIFY(s.report.problem.contains(QStringLiteral("2 件目")));
        // The set-aside copy holds the damaged journal byte for byte.
        QCOMPARE(readFile(s.report.asidePath), damaged);
        QCOMPARE(test::allRows(s.tables), rowsAfterFirst);
        QCOMPARE(s.call(requests::UpdateDempyo, slip(QStringLiteral("佐藤"))), 0);
        rows = test::allRows(s.tables);
    }
    JournalSession s(dir.path());
    QCOMPARE(s.report.problem, QString());
    // The next start sees no problem and restores two records, the first slip and the one added
    // after the damage.
    QCOMPARE(s.report.restored, 2);
    QCOMPARE(test::allRows(s.tables), rows);
}

void TstJournal::journalOfAnotherGenerationIsSetAside_data()
{
    QTest::addColumn<bool>("foreignJournal");
    QTest::newRow("journal of another folder") << true;
    QTest::newRow("table file older than the journal") << false;
}

void TstJournal::journalOfAnotherGenerationIsSetAside()
{
    QFETCH(bool, foreignJournal);
    QTemporaryDir dir;
    QTemporaryDir other;
    // This table file is written back from an older copy in the second row.
    const QString members = QDir(dir.path()).filePath(QStringLiteral("会員マスタ.CDS"));
    {
        JournalSession s(dir.path());
        QCOMPARE(
            s.call(requests::FindOrAddKaiin, test::memberLookupRequest(QStringLiteral("高橋"))), 1);
        s.saveAndCheckpoint();
    }
    // Replaces the folder's journal with one copied from another folder that holds a single slip
    // record.
    if (foreignJournal) {
        JournalSession elsewhere(other.path());
        QCOMPARE(elsewhere.call(requests::UpdateDempyo, slip(QStringLiteral("山田"))), 0);
        QFile::remove(journalPath(dir.path()));
        QVERIFY(QFile::copy(journalPath(other.path()), journalPath(dir.path())));
    } else {
        // A copy of the file as the first checkpoint saved it, taken before the next session adds
        // a member and checkpoints again.
        const QByteArray older = readFile(members);
        {
            JournalSession s(dir.path());
            QCOMPARE(
                s.call(requests::FindOrAddKaiin, test::memberLookupRequest(QStringLiteral("森"))),
                1);
            s.saveAndCheckpoint();
            QCOMPARE(s.call(requests::UpdateDempyo, slip(QStringLiteral("山田"))), 0);
        }
        QVERIFY(writeFile(members, older));  // put back by hand from an older copy
    }
    const QByteArray journalBefore = readFile(journalPath(dir.path()));
    QStringList rows;
    {
        JournalSession s(dir.path());
        // In both rows nothing is replayed: the journal is set aside unchanged, and the statements
        // table stays empty although the journal held a slip.
        QCOMPARE(s.report.restored, 0);
        QVERIFY(!s.report.problem.isEmpty());
        QCOMPARE(readFile(s.report.asidePath), journalBefore);
        QVERIFY(s.tables.cdsMainKeisan.IsEmpty());
        QCOMPARE(s.call(requests::UpdateDempyo, slip(QStringLiteral("田中"))), 0);
        rows = test::allRows(s.tables);
    }
    JournalSession s(dir.path());
    QCOMPARE(s.report.problem, QString());
    // After the set-aside, only the slip added in this run is in the journal.
    QCOMPARE(s.report.restored, 1);
    QCOMPARE(test::allRows(s.tables), rows);
}

void TstJournal::numberingContinuesAfterReplay()
{
    QTemporaryDir dir;
    QStringList numbers;
    {
        JournalSession s(dir.path());
        for (const char* seller : {"山田", "田中", "鈴木"})
            QCOMPARE(s.call(requests::UpdateDempyo, slip(QString::fromUtf8(seller), 5)), 0);
        numbers = slipNumbers(s.tables);
    }
    JournalSession s(dir.path());
    QCOMPARE(s.report.restored, 3);
    QCOMPARE(slipNumbers(s.tables), numbers);
    QCOMPARE(s.call(requests::UpdateDempyo, slip(QStringLiteral("佐藤"), 5)), 0);
    const QString next = s.lastSlipNumber();
    QVERIFY(!numbers.contains(next));
    // The slip made after replay takes the number one above the last replayed slip.
    QCOMPARE(next.toInt(), numbers.last().toInt() + 1);
    QCOMPARE(slipNumbers(s.tables).size(), 4);
}

void TstJournal::failedJournalWriteRefusesRequest()
{
    QTemporaryDir dir;
    QStringList rows;
    {
        JournalSession s(dir.path());
        QCOMPARE(s.call(requests::UpdateDempyo, slip(QStringLiteral("山田"))), 0);
        const QString number = s.lastSlipNumber();
        const QStringList before = test::allRows(s.tables);
        const qint64 size = QFileInfo(journalPath(dir.path())).size();

        // The file may grow by a hundred bytes: the next slip's record does not fit.
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // SIGXFSZ is ignored so that going past the limit makes the write fail instead of ending
        // the process.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = rlim_t(size + 100);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const int refused = s.call(requests::UpdateDempyo, slip(QStringLiteral("田中")));
        // The limit and the handler are restored before any QCOMPARE, because a failing comparison
        // returns from the test and would leave them in force.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        QCOMPARE(refused, int(service::kErrors));
        ClientTable errors;
        errors.SetData(s.errors);
        QVERIFY(errors.FieldByName(schema::errors::ErrorMsg)
                    .AsString()
                    .contains(QStringLiteral("ジャーナル")));
        // The refused request changes no table and leaves the journal at its old size.
        QCOMPARE(test::allRows(s.tables), before);
        QCOMPARE(QFileInfo(journalPath(dir.path())).size(), size);

        QCOMPARE(s.call(requests::UpdateDempyo, slip(QStringLiteral("鈴木"))), 0);
        // The refused slip used up no number.
        QCOMPARE(s.lastSlipNumber().toInt(), number.toInt() + 1);
        rows = test::allRows(s.tables);
    }
    JournalSession s(dir.path());
    // The refused slip left no record, so only the first and last slips replay.
    QCOMPARE(s.report.restored, 2);
    QCOMPARE(test::allRows(s.tables), rows);
}

void TstJournal::failedJournalCallRefusesRequestNamingItsCause_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("error");  // a std::errc
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QStringList>("calls");
    // Each recorded storage call reads as the call name followed by the file name, and the calls
    // list gives everything that happens from the failing call onward.
    QTest::newRow("disk full while writing")
        << QStringLiteral("write") << int(std::errc::no_space_on_device)
        << QStringLiteral("ディスクの空きがありません")
        << QStringList{QStringLiteral("write KRB.JNL"), QStringLiteral("truncate KRB.JNL"),
                       QStringLiteral("syncData KRB.JNL")};
    QTest::newRow("device fails at the sync")
        << QStringLiteral("syncData") << int(std::errc::io_error)
        << QStringLiteral("ディスクの読み書きに失敗しました（入出力エラー）")
        << QStringList{QStringLiteral("write KRB.JNL"), QStringLiteral("syncData KRB.JNL"),
                       QStringLiteral("truncate KRB.JNL"), QStringLiteral("syncData KRB.JNL")};
}

void TstJournal::failedJournalCallRefusesRequestNamingItsCause()
{
    QFETCH(QString, call);
    QFETCH(int, error);
    QFETCH(QString, cause);
    QFETCH(QStringList, calls);
    QTemporaryDir dir;
    RecordingStorage storage;
    // StorageOverride routes file operations through the recording storage for this scope.
    StorageOverride use(storage);
    QStringList rows;
    {
        JournalSession s(dir.path());
        QCOMPARE(s.call(requests::UpdateDempyo, slip(QStringLiteral("山田"))), 0);
        const QStringList before = test::allRows(s.tables);
        const QByteArray journal = readFile(journalPath(dir.path()));
        // Drops the calls recorded so far, so that the check below sees only those of the failing
        // request.
        storage.take();

        // Makes the named call on the journal fail with the given error code.
        storage.failAt(call, QStringLiteral("KRB.JNL"), 1, std::errc(error));
        QCOMPARE(s.call(requests::UpdateDempyo, slip(QStringLiteral("田中"))),
                 int(service::kErrors));
        ClientTable errors;
        errors.SetData(s.errors);
        const QString message = errors.FieldByName(schema::errors::ErrorMsg).AsString();
        QVERIFY2(message.contains(QStringLiteral("ジャーナル")), qPrintable(message));
        QVERIFY2(message.contains(cause), qPrintable(message));
        QCOMPARE(test::allRows(s.tables), before);
        // The record is cut off again, and that made durable.
        QCOMPARE(storage.take(), calls);
        QCOMPARE(readFile(journalPath(dir.path())), journal);

        // The journal still takes records after the failure, and the next start replays the first
        // and last slips.
        QCOMPARE(s.call(requests::UpdateDempyo, slip(QStringLiteral("鈴木"))), 0);
        rows = test::allRows(s.tables);
    }
    JournalSession s(dir.path());
    QCOMPARE(s.report.restored, 2);
    QCOMPARE(test::allRows(s.tables), rows);
}

void TstJournal::recordIsDurableBeforeTheAnswer()
{
    QTemporaryDir dir;
    RecordingStorage storage;
    StorageOverride use(storage);
    JournalSession s(dir.path());
    // A fresh session on an empty folder makes no storage calls.
    QCOMPARE(storage.take(), QStringList());  // a folder nobody changed is left as it was
    QCOMPARE(s.call(requests::UpdateDempyo, slip(QStringLiteral("山田"))), 0);
    // The first record brings the journal: written whole beside it, synced, renamed into
    // place, the folder synced; then the record is appended and synced.
    QCOMPARE(storage.take(),
             (QStringList{
                 QStringLiteral("createOrEmpty KRB.JNL.tmp"), QStringLiteral("write KRB.JNL.tmp"),
                 QStringLiteral("syncAll KRB.JNL.tmp"), QStringLiteral("close KRB.JNL.tmp"),
                 QStringLiteral("replace KRB.JNL.tmp KRB.JNL"),
                 QStringLiteral("syncFolder ") + QFileInfo(dir.path()).fileName(),
                 QStringLiteral("openExisting KRB.JNL"), QStringLiteral("write KRB.JNL"),
                 QStringLiteral("syncData KRB.JNL")}));
    QCOMPARE(s.call(requests::UpdateDempyo, slip(QStringLiteral("田中"))), 0);
    QCOMPARE(storage.take(),
             (QStringList{QStringLiteral("write KRB.JNL"), QStringLiteral("syncData KRB.JNL")}));
    // Deferred: written now, synced by the sync that comes before the answers.
    s.journal.setDeferredSync(true);
    QCOMPARE(s.call(requests::UpdateDempyo, slip(QStringLiteral("鈴木"))), 0);
    // A deferred record is written but not synced until sync is called.
    QCOMPARE(storage.take(), QStringList{QStringLiteral("write KRB.JNL")});
    QVERIFY(s.journal.needsSync());
    s.journal.sync();
    QCOMPARE(storage.take(), QStringList{QStringLiteral("syncData KRB.JNL")});
    QVERIFY(!s.journal.needsSync());
}

void TstJournal::tablesAreDurableBeforeTheJournalIsEmptied()
{
    QTemporaryDir dir;
    RecordingStorage storage;
    StorageOverride use(storage);
    JournalSession s(dir.path());
    QCOMPARE(s.call(requests::UpdateDempyo, slip(QStringLiteral("山田"))), 0);
    // Drops the calls of the slip request so that only the checkpoint's calls are examined.
    storage.take();
    s.saveAndCheckpoint();
    // Of every file written: its sync, its rename into place, the folder's sync.
    QStringList steps;
    // Temporary names are reduced to the plain name.tmp form used in the expected list, and only
    // syncs, renames and folder syncs are kept.
    for (const QString& call : test::withPlainTemporaryNames(storage.take())) {
        const QString what = call.section(u' ', 0, 0);
        if (what == QLatin1String("syncAll") || what == QLatin1String("syncFolder")) steps << what;
        if (what == QLatin1String("replace")) steps << call;
    }
    QStringList expected;
    // Each table file, in the order layouts::tableFiles gives, is synced, renamed into place and
    // its folder synced. The journal is replaced last, so it is emptied only after every table is
    // durable.
    for (const TableLayout& layout : layouts::tableFiles()) {
        expected << QStringLiteral("syncAll")
                 << QStringLiteral("replace %1.tmp %1").arg(layout.fileName)
                 << QStringLiteral("syncFolder");
    }
    expected << QStringLiteral("syncAll") << QStringLiteral("replace KRB.JNL.tmp KRB.JNL")
             << QStringLiteral("syncFolder");
    QCOMPARE(steps, expected);
}

QTEST_GUILESS_MAIN(TstJournal)
#include "tst_journal.moc"
