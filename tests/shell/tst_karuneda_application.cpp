/*
 * Tests how the application object handles exceptions thrown while an event is delivered, and how
 * it picks a font family. Raising throws a TableError for QEvent::User and a std::runtime_error
 * for User + 1. The tests expect a TableError to be shown as an Error through the installed
 * message layer, to be absorbed even when no layer is set, and to leave later event delivery
 * working. Any other exception must reach the caller of sendEvent. main builds a
 * KarunedaApplication before qExec, so each test can cast qApp to it.
 */
#include "screen_test.h"
#include "scripted_messages.h"

#include "data/table_error.h"
#include "shell/installed_family.h"
#include "shell/karuneda_application.h"

#include <QLineEdit>
#include <QTest>

using krb::TableError;
using krb::test::ScriptedMessages;
using Kind = ScriptedMessages::Kind;

namespace {

// Raises from its event handler, as a data-bound field does for a value out of range.
class Raising : public QObject
{
public:
    // Only the two user types throw; every other event goes to QObject::event, so the object
    // behaves normally otherwise.
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw TableError(TableError::Kind::Range, QStringLiteral("範囲外の値です"));
        if (e->type() == QEvent::User + 1) throw std::runtime_error("not a table error");
        return QObject::event(e);
    }
};

}  // namespace

class TestKarunedaApplication : public QObject
{
    Q_OBJECT

private slots:
    void tableErrorFromAHandlerIsShown();
    void otherExceptionsAreNotSwallowed();
    void withoutMessageLayerNothingIsShown();
    void firstInstalledFamily_data();
    void firstInstalledFamily();
    void screensUseNotoSansCjk();
};

void TestKarunedaApplication::tableErrorFromAHandlerIsShown()
{
    // The static_cast is valid only because main constructed a KarunedaApplication rather than a
    // plain QApplication.
    auto* app = static_cast<krb::KarunedaApplication*>(qApp);
    ScriptedMessages messages;
    app->setMessageLayer(&messages);
    messages.expect(Kind::Error, QStringLiteral("範囲外の値です"));
    Raising target;
    QEvent event(QEvent::User);
    // The verify expects true: the handler threw, yet delivery still counts as handled once the
    // application has absorbed the TableError.
    QVERIFY(QCoreApplication::sendEvent(&target, &event));
    // The program goes on: later events are delivered as usual.
    QLineEdit edit;
    QTest::keyClicks(&edit, QStringLiteral("abc"));
    QCOMPARE(edit.text(), QStringLiteral("abc"));
    // The layer is detached before `messages` goes out of scope, so the application keeps no
    // pointer to a destroyed object; verifyMessages then checks that the scripted Error was shown.
    app->setMessageLayer(nullptr);
    krb::test::verifyMessages(messages);
}

void TestKarunedaApplication::otherExceptionsAreNotSwallowed()
{
    auto* app = static_cast<krb::KarunedaApplication*>(qApp);
    ScriptedMessages messages;
    app->setMessageLayer(&messages);
    Raising target;
    QEvent event(QEvent::Type(QEvent::User + 1));
    // A non-table exception must propagate out of sendEvent unchanged.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, QCoreApplication::sendEvent(&target, &event));
    app->setMessageLayer(nullptr);
    // Nothing reached the layer, so only TableError is turned into a message.
    QVERIFY(messages.shown().isEmpty());
}

void TestKarunedaApplication::withoutMessageLayerNothingIsShown()
{
    Raising target;
    QEvent event(QEvent::User);
    // Earlier tests reset the layer to nullptr, so here the TableError is absorbed with no layer
    // at all, and delivery still reports true.
    QVERIFY(QCoreApplication::sendEvent(&target, &event));
}

void TestKarunedaApplication::firstInstalledFamily_data()
{
    QTest::addColumn<QStringList>("families");
    QTest::addColumn<QString>("chosen");
    // Both faces come with the packages the program depends on.
    QTest::newRow("first installed")
        << QStringList{"Noto Sans CJK JP", "BIZ UDGothic"} << QStringLiteral("Noto Sans CJK JP");
    QTest::newRow("missing skipped")
        << QStringList{"No Such Face", "BIZ UDGothic"} << QStringLiteral("BIZ UDGothic");
    // When no listed family is installed, or the list is empty, the result is a null QString.
    QTest::newRow("none installed") << QStringList{"No Such Face", "Nor This"} << QString();
    QTest::newRow("empty list") << QStringList() << QString();
}

void TestKarunedaApplication::firstInstalledFamily()
{
    QFETCH(QStringList, families);
    QFETCH(QString, chosen);
    QCOMPARE(krb::firstInstalledFamily(families), chosen);
}

void TestKarunedaApplication::screensUseNotoSansCjk()
{
    QCOMPARE(krb::KarunedaApplication::useJapaneseFont(), QStringLiteral("Noto Sans CJK JP"));
    // The test expects useJapaneseFont to also set the application-wide font, not just return the
    // chosen name.
    QCOMPARE(QApplication::font().family(), QStringLiteral("Noto Sans CJK JP"));
}

int main(int argc, char* argv[])
{
    // The application is built by hand rather than with QTEST_MAIN, because the tests cast qApp to
    // KarunedaApplication.
    krb::KarunedaApplication app(argc, argv);
    TestKarunedaApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_karuneda_application.moc"
