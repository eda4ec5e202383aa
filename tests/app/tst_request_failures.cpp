#include "screen_test.h"
#include "screen_test_env.h"
#include "scripted_messages.h"

#include "app_core/main_table_files.h"
#include "app_core/request_failure.h"
#include "masters/member_lookup_dialog.h"
#include "masters/member_master_screen.h"
#include "masters/product_lookup_dialog.h"
#include "masters/product_master_screen.h"
#include "masters/staff_master_screen.h"
#include "masters/tax_rate_master_screen.h"
#include "slips/organizer_selection_screen.h"
#include "statements/print_conditions_screen.h"
#include "tools/demo_data.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using krb::test::ScreenTestEnv;
using krb::test::ScriptedMessages;
using Kind = ScriptedMessages::Kind;

namespace {

// A place where a screen asks the data service for something as it opens.
struct Site
{
    const char* name;
    krb::Request request;
    std::function<QWidget*(ScreenTestEnv&)> open;
    // Whether the screen reports returned errors as one fixed database-error box instead
    // of the error dialog (the rate master's loading).
    bool databaseErrorBox = false;
    // The error row the screen adds of its own when the service returns none; empty: the
    // error dialog says that no message was set.
    const char* ownError = "";
};

const QList<Site>& sites()
{
    namespace rq = krb::requests;
    static const QList<Site> all = {
        {"organizer selection: organizers", rq::GetShusaiIchiran,
         [](ScreenTestEnv& env) { return new krb::TfrmGTN1010(env.context()); }},
        {"organizer selection: staff", rq::GetTantoMaster,
         [](ScreenTestEnv& env) { return new krb::TfrmGTN1010(env.context()); }},
        {"member master", rq::GetKaiinMaster,
         [](ScreenTestEnv& env) { return new krb::TfrmGTN1100(env.context()); }},
        {"member lookup", rq::GetKaiinMaster,
         [](ScreenTestEnv& env) { return new krb::TfrmGTN1110(env.context()); }},
        {"staff master", rq::GetTantoMaster,
         [](ScreenTestEnv& env) { return new krb::TfrmGTN1200(env.context()); }},
        {"product master", rq::FindSyohin,
         [](ScreenTestEnv& env) {
             return new krb::TfrmGTN1300(env.context(), [&env] { return env.memberLookup(); });
         },
         false, "E00003|抽出処理に失敗しました。"},
        {"product lookup", rq::FindSyohin,
         [](ScreenTestEnv& env) {
             return new krb::TfrmGTN1310(env.context(), [] { return nullptr; });
         }},
        {"rate master", rq::GetZeiritsuMaster,
         [](ScreenTestEnv& env) { return new krb::TfrmGTN1400(env.context(), {}); }, true},
        {"print conditions", rq::GetShusaiIchiran,
         [](ScreenTestEnv& env) { return new krb::TfrmGTN1500(env.context()); }},
    };
    return all;
}

const Site* site(const QString& name)
{
    for (const Site& s : sites())
        if (QLatin1String(s.name) == name) return &s;
    return nullptr;
}

}  // namespace

// Every screen that asks the data service for its rows as it opens, crossed with the
// failures a server answers: a lost connection, and error rows of the database ("ORA"),
// of the system ("SYS") and ordinary ones. Each is shown as such, whichever screen asked.
class TestRequestFailures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void failureIsShown_data();
    void failureIsShown();

private:
    QTemporaryDir m_demo;
};

void TestRequestFailures::initTestCase()
{
    QVERIFY(m_demo.isValid());
    krb::DemoData::write(m_demo.path(), QDate::currentDate());
}

void TestRequestFailures::failureIsShown_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<QStringList>>("errorRows");
    QTest::addColumn<QStringList>("dialog");  // what the error dialog shows; empty: no dialog
    QTest::addColumn<QString>("box");         // the error box shown instead; empty: none

    const int lost = krb::service::kConnectionLost;
    const int errors = krb::service::kErrors;
    const QList<QStringList> database = {{"E00001", "先の行"},
                                         {"ora-01017", "  ログオンが拒否されました  "},
                                         {"E00002", "後の行"}};
    const QList<QStringList> system = {{"SYS00002", " サーバーが停止しています "}};
    const QList<QStringList> ordinary = {{"E00001", " 一つ目 "}, {"E00002", "二つ目"}};
    for (const Site& s : sites()) {
        const QString name = QLatin1String(s.name);
        const auto row = [&](const char* outcome) -> QTestData& {
            return QTest::newRow(qPrintable(name + QLatin1String(": ") + outcome)) << name;
        };
        row("connection lost") << lost << QList<QStringList>{} << QStringList{}
                                << krb::connectionLostText();
        if (s.databaseErrorBox) {
            const QString box = QStringLiteral("オラクルデータベースエラー発生");
            row("database error") << errors << database << QStringList{} << box;
            row("ordinary errors") << errors << ordinary << QStringList{} << box;
            row("no error rows") << errors << QList<QStringList>{} << QStringList{} << box;
            continue;
        }
        const QString own = QString::fromUtf8(s.ownError);
        row("no error rows") << errors << QList<QStringList>{}
                             << QStringList{own.isEmpty() ? QStringLiteral(
                                                "エラーメッセージ内容がセットされていない。")
                                                          : own}
                             << QString();
        row("database error") << errors << database
                               << QStringList{"ログオンが拒否されました"} << QString();
        row("system error") << errors << system << QStringList{"サーバーが停止しています"}
                             << QString();
        row("ordinary errors") << errors << ordinary
                                << QStringList{"E00001|一つ目", "E00002|二つ目"} << QString();
    }
}

void TestRequestFailures::failureIsShown()
{
    QFETCH(QString, site);
    QFETCH(int, result);
    QFETCH(QList<QStringList>, errorRows);
    QFETCH(QStringList, dialog);
    QFETCH(QString, box);
    const Site* s = ::site(site);
    QVERIFY(s);

    ScreenTestEnv env;
    krb::MainTableFiles(env.tables).loadAll(m_demo.path());
    env.service.force(s->request, result);
    env.service.setErrors(errorRows);
    QStringList shown;
    if (!dialog.isEmpty()) krb::test::expectErrorDialog(env.messages, &shown);
    if (!box.isEmpty()) env.messages.expect(Kind::Error, box);

    std::unique_ptr<QWidget> screen(s->open(env));
    screen->show();
    krb::test::verifyMessages(env.messages);
    QCOMPARE(env.service.calls(s->request), 1);
    QCOMPARE(shown, dialog);
}

QTEST_MAIN(TestRequestFailures)
#include "tst_request_failures.moc"
