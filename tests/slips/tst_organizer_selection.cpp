/*
 * Tests the organizer and staff selection screen against a fake data service. init fills the
 * statement table with four slips across two organizers and fills the staff master with five rows,
 * some of them malformed. Each test sets the app's current organizer and staff and then opens the
 * screen. Tests then drive the screen by key presses and check its lists, period fields, search
 * record, field colours, scripted messages, and the app values written when a choice succeeds.
 * cleanup drops the screen before the environment it was built on.
 */
#include "data/schema.h"
#include "screen_test_env.h"
#include "shell/db_edit.h"
#include "shell/db_lookup_combo.h"
#include "shell/field_colour.h"
#include "shell/screen_registry.h"
#include "slips/organizer_selection_screen.h"
#include "slips/slip_screens_registration.h"
#include "test_support.h"

#include <QPushButton>
#include <QTest>

#include <memory>

namespace schema = krb::schema;
using Service = krb::test::FakeDataService;
using krb::FieldColour;
using krb::TfrmGTN1010;
using krb::test::focused;
using krb::test::openScreen;
using krb::test::press;
using krb::test::ScriptedMessages;
using krb::test::verifyMessages;
using Kind = ScriptedMessages::Kind;
using Answer = krb::MessageLayer::Answer;

namespace {

// Short names for the statement and staff columns, used as field keys and as the app's current
// values.
const QString kShusai = schema::keisan::ShusaiNM;
const QString kCode = schema::keisan::TantoCD;
const QString kName = schema::keisan::TantoNM;
const QString kAbbr = schema::keisan::TantoRyakusyo;
const QString kOrgA = QStringLiteral("あおば交換会");
const QString kOrgB = QStringLiteral("桜町市場");

// One staff master row: code, name and abbreviation, then a zero column and two identical triples
// of stamp, user and PC.
QStringList staff(const QString& code, const QString& name, const QString& abbr)
{
    const QString stamp = QStringLiteral("2024/01/05 09:00:00");
    return {code, name, abbr, QStringLiteral("0"), stamp, QStringLiteral("USER01"),
            QStringLiteral("PC01"), stamp, QStringLiteral("USER01"), QStringLiteral("PC01")};
}

// Appends a statement row with only organizer, date and slip number set. Every slip gets the same
// number, so the rows differ only by organizer and date.
void addSlip(krb::ClientTable& statements, const QString& organizer, const QString& date)
{
    statements.Append();
    statements.FieldByName(kShusai).SetAsString(organizer);
    statements.FieldByName(schema::keisan::DempyoBi).SetAsString(date);
    statements.FieldByName(schema::keisan::DempyoNo).SetAsString(QStringLiteral("000001"));
    statements.Post();
}

}  // namespace

class TestOrganizerSelection : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void registered();
    void opensWithListsAndPeriod();
    void opensOnCurrentChoice_data();
    void opensOnCurrentChoice();
    void listResults_data();
    void listResults();
    void keyboardChoiceTakenOver();
    void typedOrganizerAcceptedWithoutSlips();
    void choiceChecks_data();
    void choiceChecks();
    void modoru_data();
    void modoru();
    void swallowedKeys();

private:
    void open();
    void setCurrent(const QString& organizer, const QString& staffCode);
    QStringList items(krb::DbLookupCombo* combo) const;

    std::unique_ptr<krb::test::ScreenTestEnv> m_env;
    std::unique_ptr<TfrmGTN1010> m_screen;
};

// Organizer A gets three slips added out of date order, so its period must be the earliest and
// latest dates rather than the first and last added; organizer B gets one. The staff rows include
// a three-character code, a single-space name and abbreviation, and an empty abbreviation, which
// choiceChecks selects to raise errors.
void TestOrganizerSelection::init()
{
    m_env = std::make_unique<krb::test::ScreenTestEnv>();
    krb::ClientTable& statements = m_env->tables.cdsMainKeisan;
    addSlip(statements, kOrgA, QStringLiteral("2024/03/05"));
    addSlip(statements, kOrgB, QStringLiteral("2024/04/10"));
    addSlip(statements, kOrgA, QStringLiteral("2024/03/01"));
    addSlip(statements, kOrgA, QStringLiteral("2024/03/12"));
    krb::test::fillTable(m_env->tables.cdsMainTanto,
                         {staff(QStringLiteral("0001"), QStringLiteral("山田太郎"),
                                QStringLiteral("山田")),
                          staff(QStringLiteral("0002"), QStringLiteral("鈴木花子"),
                                QStringLiteral("鈴木")),
                          staff(QStringLiteral("003"), QStringLiteral("佐藤一郎"),
                                QStringLiteral("佐藤")),
                          staff(QStringLiteral("0004"), QStringLiteral(" "), QStringLiteral(" ")),
                          staff(QStringLiteral("0005"), QStringLiteral("高橋"), QString())});
}

// Screen first, because it holds a context built from m_env.
void TestOrganizerSelection::cleanup()
{
    m_screen.reset();
    m_env.reset();
}

void TestOrganizerSelection::open()
{
    m_screen = std::make_unique<TfrmGTN1010>(m_env->context());
    QVERIFY(openScreen(m_screen.get()));
}

// Name and abbreviation get fixed old values, so tests can see whether a choice overwrote them.
void TestOrganizerSelection::setCurrent(const QString& organizer, const QString& staffCode)
{
    m_env->app.CurShusaiNM = organizer;
    m_env->app.CurTantoCD = staffCode;
    m_env->app.CurTantoNM = QStringLiteral("前の担当");
    m_env->app.CurTantoRyakusyo = QStringLiteral("前");
}

// Texts of every combo entry in list order.
QStringList TestOrganizerSelection::items(krb::DbLookupCombo* combo) const
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
    return texts;
}

// Checks only that registering the slip screens includes the GTN1010 id.
void TestOrganizerSelection::registered()
{
    krb::ScreenRegistry registry;
    krb::registerSlipScreens(registry);
    QVERIFY(registry.hasScreen(QStringLiteral("GTN1010")));
}

void TestOrganizerSelection::opensWithListsAndPeriod()
{
    setCurrent(kOrgA, QStringLiteral("0002"));
    open();
    QCOMPARE(m_screen->windowTitle(), QStringLiteral("主催名入力"));
    // Opening asks for the organizer list and then the staff master, in that order and nothing
    // else.
    QCOMPARE(m_env->service.requests, QStringList({Service::name(krb::requests::GetShusaiIchiran),
                                                   Service::name(krb::requests::GetTantoMaster)}));
    // Two organizers, then one empty entry at the end.
    QCOMPARE(items(m_screen->dcbShusaiIchiran()), QStringList({kOrgA, kOrgB, QString()}));
    QCOMPARE(m_screen->dcbShusaiIchiran()->currentIndex(), 0);
    QCOMPARE(m_screen->dedShusai()->text(), kOrgA);
    QCOMPARE(m_screen->dedShusaiMei()->text(), kOrgA);
    // Organizer A's period runs from its earliest to its latest slip date although they were added
    // out of order, and the lower bound is not editable.
    QCOMPARE(m_screen->dedHizukeMin()->text(), QStringLiteral("2024/03/01"));
    QCOMPARE(m_screen->dedHizukeMaxn()->text(), QStringLiteral("2024/03/12"));
    QVERIFY(!m_screen->dedHizukeMin()->isEnabled());
    // Six entries: the five staff rows plus a blank one. Code 0002 selects its row and fills the
    // search record's code and abbreviation.
    QCOMPARE(m_screen->dcbTantosyaMaster()->count(), 6);
    QCOMPARE(m_screen->dcbTantosyaMaster()->currentText(), QStringLiteral("鈴木花子"));
    QCOMPARE(m_screen->dedTantosya()->text(), QStringLiteral("鈴木花子"));
    QCOMPARE(m_screen->cdsSearch.FieldByName(kCode).AsString(), QStringLiteral("0002"));
    QCOMPARE(m_screen->cdsSearch.FieldByName(kAbbr).AsString(), QStringLiteral("鈴木"));
    QCOMPARE(focused(), m_screen->dcbShusaiIchiran());

    // Moving through the list shows the other organizer's period and takes its name.
    QTest::keyClick(m_screen->dcbShusaiIchiran(), Qt::Key_Down);
    QCOMPARE(m_screen->dedShusai()->text(), kOrgB);
    QCOMPARE(m_screen->dedShusaiMei()->text(), kOrgB);
    QCOMPARE(m_screen->dedHizukeMin()->text(), QStringLiteral("2024/04/10"));
    QCOMPARE(m_screen->dedHizukeMaxn()->text(), QStringLiteral("2024/04/10"));
    verifyMessages(m_env->messages);
}

void TestOrganizerSelection::opensOnCurrentChoice_data()
{
    QTest::addColumn<QString>("organizer");
    QTest::addColumn<QString>("staffCode");
    QTest::addColumn<int>("organizerIndex");
    QTest::addColumn<QString>("searchOrganizer");
    QTest::addColumn<int>("staffIndex");
    QTest::addColumn<QString>("searchCode");

    // Each row gives the current organizer and staff, the expected organizer index, the organizer
    // the search record holds, and the expected staff index and code.
    QTest::newRow("both found") << kOrgB << "0001" << 1 << kOrgB << 0 << "0001";
    // An organizer with no slips selects the blank last entry, index 2, but is still kept as the
    // search organizer.
    QTest::newRow("typed earlier, no slips")
        << QStringLiteral("新しい交換会") << "0002" << 2 << QStringLiteral("新しい交換会") << 1
        << "0002";
    // An unknown staff code selects the blank staff entry at index 5 and leaves the search code
    // empty.
    QTest::newRow("staff gone") << kOrgA << "0099" << 0 << kOrgA << 5 << "";
    // The single-space values select blank entries in both lists, while the search organizer keeps
    // the space.
    QTest::newRow("start values") << " " << " " << 2 << " " << 5 << "";
}

void TestOrganizerSelection::opensOnCurrentChoice()
{
    QFETCH(QString, organizer);
    QFETCH(QString, staffCode);
    QFETCH(int, organizerIndex);
    QFETCH(QString, searchOrganizer);
    QFETCH(int, staffIndex);
    QFETCH(QString, searchCode);

    setCurrent(organizer, staffCode);
    open();
    QCOMPARE(m_screen->dcbShusaiIchiran()->currentIndex(), organizerIndex);
    QCOMPARE(m_screen->cdsSearch.FieldByName(kShusai).AsString(), searchOrganizer);
    QCOMPARE(m_screen->dedShusaiMei()->text(), searchOrganizer);
    QCOMPARE(m_screen->dcbTantosyaMaster()->currentIndex(), staffIndex);
    QCOMPARE(m_screen->cdsSearch.FieldByName(kCode).AsString(), searchCode);
    // A staff name is filled exactly when a code is.
    QCOMPARE(m_screen->cdsSearch.FieldByName(kName).AsString().isEmpty(), searchCode.isEmpty());
    verifyMessages(m_env->messages);
}

void TestOrganizerSelection::listResults_data()
{
    // result is what the forced request returns, and kind -1 means no message is expected.
    QTest::addColumn<krb::Request>("request");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("kind");  // -1: no message; otherwise ScriptedMessages::Kind
    QTest::addColumn<QString>("message");

    const QString lost = QStringLiteral("サーバーとのセッションが切断されました。再実行して下さい。");
    const krb::Request organizers = krb::requests::GetShusaiIchiran;
    const krb::Request staff = krb::requests::GetTantoMaster;
    // For organizers, 0 gives an empty list and -1 a list holding only the blank entry, both
    // silently. -999 shows the session-lost error, and -9 opens the error dialog with the
    // service's error rows.
    QTest::newRow("organizers none") << organizers << 0 << 0 << -1 << "";
    QTest::newRow("organizers not found") << organizers << -1 << 1 << -1 << "";
    QTest::newRow("organizers lost") << organizers << -999 << 0 << int(Kind::Error) << lost;
    QTest::newRow("organizers errors") << organizers << -9 << 0 << int(Kind::Dialog) << "E09999";
    // The staff list behaves alike, except that -1 also shows a not-found error.
    QTest::newRow("staff none") << staff << 0 << 0 << -1 << "";
    QTest::newRow("staff not found")
        << staff << -1 << 1 << int(Kind::Error) << QStringLiteral("データが存在しません。");
    QTest::newRow("staff lost") << staff << -999 << 0 << int(Kind::Error) << lost;
    QTest::newRow("staff errors") << staff << -9 << 0 << int(Kind::Dialog) << "E09999";
}

void TestOrganizerSelection::listResults()
{
    QFETCH(krb::Request, request);
    QFETCH(int, result);
    QFETCH(int, items);
    QFETCH(int, kind);
    QFETCH(QString, message);

    // Only the chosen request is forced; the other is served from the fake's data, so its list
    // keeps its usual size, 6 for staff or 3 for organizers.
    m_env->service.force(request, result);
    m_env->service.setError(
        QStringLiteral("E09999"), QStringLiteral("一覧を取得できません。"));
    QStringList rows;
    // The dialog handler or expected message must be in place before open(), because the lists
    // load while the screen opens.
    if (kind == int(Kind::Dialog)) m_env->expectErrorDialog(&rows);
    else if (kind >= 0) m_env->messages.expect(Kind(kind), message);
    setCurrent(kOrgA, QStringLiteral("0001"));
    open();

    const bool organizers = request.code == krb::requests::GetShusaiIchiran.code;
    krb::DbLookupCombo* forcedList =
        organizers ? m_screen->dcbShusaiIchiran() : m_screen->dcbTantosyaMaster();
    krb::DbLookupCombo* otherList =
        organizers ? m_screen->dcbTantosyaMaster() : m_screen->dcbShusaiIchiran();
    QCOMPARE(forcedList->count(), items);
    if (items == 1) QCOMPARE(forcedList->itemText(0), QString());
    QCOMPARE(otherList->count(), organizers ? 6 : 3);
    if (kind == int(Kind::Dialog))
        QCOMPARE(rows, QStringList({QStringLiteral("E09999|一覧を取得できません。")}));
    // Without an organizer list the period stays empty and the name field keeps the current
    // organizer.
    if (organizers) {
        QVERIFY(m_screen->dedHizukeMin()->text().isEmpty());
        QCOMPARE(m_screen->dedShusaiMei()->text(), kOrgA);  // the current one, not found
    }
    // btnKettei stays enabled even after a failed load.
    QVERIFY(m_screen->btnKettei()->isEnabled());
    verifyMessages(m_env->messages);
}

// Walks the screen by keys only. Home picks the first organizer and Enter moves to the name field,
// where text is appended. Enter moves to the staff list, Home picks its first row, Enter reaches
// btnKettei, and F9 accepts.
void TestOrganizerSelection::keyboardChoiceTakenOver()
{
    setCurrent(QStringLiteral(" "), QStringLiteral(" "));
    open();
    QCOMPARE(focused(), m_screen->dcbShusaiIchiran());
    QTest::keyClick(focused(), Qt::Key_Home);
    QCOMPARE(m_screen->dedShusaiMei()->text(), kOrgA);
    press(Qt::Key_Return);
    QCOMPARE(focused(), m_screen->dedShusaiMei());
    press(Qt::Key_End);
    // The full-width space stays part of the stored name, unlike the ASCII spaces that
    // typedOrganizerAcceptedWithoutSlips sees trimmed.
    krb::test::typeText(focused(), QStringLiteral("　春"));
    press(Qt::Key_Return);
    QCOMPARE(focused(), m_screen->dcbTantosyaMaster());
    QTest::keyClick(focused(), Qt::Key_Home);
    QCOMPARE(m_screen->dedTantosya()->text(), QStringLiteral("山田太郎"));
    press(Qt::Key_Return);
    QCOMPARE(focused(), m_screen->btnKettei());
    press(Qt::Key_F9);

    // Accepting hides the screen and writes all four current values, the abbreviation taken from
    // the staff master.
    QVERIFY(!m_screen->isVisible());
    QCOMPARE(m_env->app.CurShusaiNM, kOrgA + QStringLiteral("　春"));
    QCOMPARE(m_env->app.CurTantoCD, QStringLiteral("0001"));
    QCOMPARE(m_env->app.CurTantoNM, QStringLiteral("山田太郎"));
    QCOMPARE(m_env->app.CurTantoRyakusyo, QStringLiteral("山田"));
    verifyMessages(m_env->messages);
}

// With no slips the organizer list has no entries at all, not even a blank one, and the period
// stays empty. A name typed with spaces around it is stored trimmed.
void TestOrganizerSelection::typedOrganizerAcceptedWithoutSlips()
{
    m_env->tables.cdsMainKeisan.EmptyDataSet();
    setCurrent(QStringLiteral(" "), QStringLiteral("0002"));
    open();
    QCOMPARE(m_screen->dcbShusaiIchiran()->count(), 0);
    QVERIFY(m_screen->dedHizukeMin()->text().isEmpty());
    QVERIFY(m_screen->dedHizukeMaxn()->text().isEmpty());
    // Enter from the empty list still moves to the name field.
    press(Qt::Key_Return);
    QCOMPARE(focused(), m_screen->dedShusaiMei());
    m_screen->dedShusaiMei()->selectAll();
    krb::test::typeText(focused(), QStringLiteral("  新規交換会  "));
    m_screen->btnKettei()->click();
    QVERIFY(!m_screen->isVisible());
    QCOMPARE(m_env->app.CurShusaiNM, QStringLiteral("新規交換会"));
    QCOMPARE(m_env->app.CurTantoCD, QStringLiteral("0002"));
    verifyMessages(m_env->messages);
}

void TestOrganizerSelection::choiceChecks_data()
{
    // staffRow counts Down presses from the first staff entry, in the order noted in choiceChecks.
    // 2 is the single-space row, 3 has no abbreviation, 4 is the three-character code and 5 is the
    // blank entry.
    QTest::addColumn<QString>("organizer");   // typed into the 主催名 field
    QTest::addColumn<int>("staffRow");        // chosen in the staff list
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<bool>("organizerRed");
    QTest::addColumn<bool>("staffRed");
    QTest::addColumn<QString>("focus");

    const QString noOrganizer = QStringLiteral("E00001|主催名を入れてください。");
    // The blank entry fails every staff check, two per column: missing and wrong size.
    const QStringList noStaff = {QStringLiteral("E00002|担当者コードを選択して下さい。"),
                                 QStringLiteral("E00002|担当者コードのサイズが違います。"),
                                 QStringLiteral("E00002|担当者名を選択して下さい。"),
                                 QStringLiteral("E00002|担当者名のサイズが違います。"),
                                 QStringLiteral("E00002|担当者名略称を選択して下さい。"),
                                 QStringLiteral("E00002|担当者名略称のサイズが違います。")};
    QTest::newRow("no organizer") << "" << 0 << QStringList{noOrganizer} << true << false
                                  << "dedShusaiMei";
    QTest::newRow("blank staff entry") << kOrgA << 5 << noStaff << false << true
                                       << "dcbTantosyaMaster";
    // When both fail, the organizer error comes first and focus goes to the organizer field.
    QTest::newRow("nothing chosen") << "" << 5 << (QStringList{noOrganizer} + noStaff) << true
                                    << true << "dedShusaiMei";
    QTest::newRow("three-character code")
        << kOrgA << 4 << QStringList{QStringLiteral("E00002|担当者コードのサイズが違います。")}
        << false << true << "dcbTantosyaMaster";
    // A single-space name and abbreviation count as chosen but have the wrong size.
    QTest::newRow("blank name and short name")
        << kOrgA << 2
        << QStringList{QStringLiteral("E00002|担当者名のサイズが違います。"),
                       QStringLiteral("E00002|担当者名略称のサイズが違います。")}
        << false << true << "dcbTantosyaMaster";
    // An empty abbreviation fails both the missing check and the size check.
    QTest::newRow("no short name")
        << kOrgA << 3
        << QStringList{QStringLiteral("E00002|担当者名略称を選択して下さい。"),
                       QStringLiteral("E00002|担当者名略称のサイズが違います。")}
        << false << true << "dcbTantosyaMaster";
}

void TestOrganizerSelection::choiceChecks()
{
    QFETCH(QString, organizer);
    QFETCH(int, staffRow);
    QFETCH(QStringList, errors);
    QFETCH(bool, organizerRed);
    QFETCH(bool, staffRed);
    QFETCH(QString, focus);

    setCurrent(kOrgB, QStringLiteral("0001"));
    open();
    // Staff list order: 0001, 0002, 0004, 0005, 003, blank.
    m_screen->dcbTantosyaMaster()->setFocus();
    const QStringList names = {QStringLiteral("山田太郎"), QStringLiteral("鈴木花子"),
                               QStringLiteral(" "), QStringLiteral("高橋"),
                               QStringLiteral("佐藤一郎"), QString()};
    QCOMPARE(items(m_screen->dcbTantosyaMaster()), names);
    // Home and then staffRow Down presses select the row by position.
    QTest::keyClick(focused(), Qt::Key_Home);
    for (int i = 0; i < staffRow; ++i) QTest::keyClick(focused(), Qt::Key_Down);
    // Clears the name field with select-all and Delete before typing; an empty organizer leaves it
    // empty.
    m_screen->dedShusaiMei()->setFocus();
    m_screen->dedShusaiMei()->selectAll();
    QTest::keyClick(focused(), Qt::Key_Delete);
    krb::test::typeText(focused(), organizer);

    QStringList shown;
    m_env->expectErrorDialog(&shown);
    // A bad choice shows the error dialog and leaves the screen open. Failing fields turn red and
    // the first of them takes the focus, while the app keeps the values setCurrent gave it.
    press(Qt::Key_F9);

    QCOMPARE(shown, errors);
    QVERIFY(m_screen->isVisible());
    QCOMPARE(focused()->objectName(), focus);
    QCOMPARE(krb::fieldColour(m_screen->dedShusaiMei()) == FieldColour::Error, organizerRed);
    QCOMPARE(krb::fieldColour(m_screen->dcbTantosyaMaster()) == FieldColour::Error, staffRed);
    // The organizer list itself is never marked.
    QCOMPARE(krb::fieldColour(m_screen->dcbShusaiIchiran()), FieldColour::Input);
    QCOMPARE(m_env->app.CurShusaiNM, kOrgB);
    QCOMPARE(m_env->app.CurTantoCD, QStringLiteral("0001"));
    QCOMPARE(m_env->app.CurTantoNM, QStringLiteral("前の担当"));
    verifyMessages(m_env->messages);

    // A second try starts white again: a correct choice passes and closes.
    m_screen->dcbTantosyaMaster()->setFocus();
    // Home picks the first staff row, and appending 会 makes even an empty organizer non-empty, so
    // this F9 succeeds despite the colours from the failed try.
    QTest::keyClick(focused(), Qt::Key_Home);
    m_screen->dedShusaiMei()->setFocus();
    krb::test::typeText(focused(), QStringLiteral("会"));
    press(Qt::Key_F9);
    QVERIFY(!m_screen->isVisible());
    QCOMPARE(m_env->app.CurShusaiNM, organizer + QStringLiteral("会"));
    QCOMPARE(m_env->app.CurTantoCD, QStringLiteral("0001"));
    verifyMessages(m_env->messages);
}

// answer is the reply to the keep-editing question, or -1 when it must not be asked. values are
// the four app fields after F12.
void TestOrganizerSelection::modoru_data()
{
    QTest::addColumn<QString>("organizer");
    QTest::addColumn<int>("answer");  // -1: not asked
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QStringList>("values");

    const QString old = QStringLiteral("前の担当");
    // A complete choice closes without asking and is stored with its leading spaces trimmed.
    QTest::newRow("complete choice")
        << "  " + kOrgA << -1 << true
        << QStringList{kOrgA, "0002", QStringLiteral("鈴木花子"), QStringLiteral("鈴木")};
    // A name of blanks only still closes without asking: it stores an empty organizer along with
    // the listed staff.
    QTest::newRow("blanks only") << "   " << -1 << true
                                 << QStringList{"", "0002", QStringLiteral("鈴木花子"),
                                                QStringLiteral("鈴木")};
    // An empty name raises the question; No closes and clears all four values.
    QTest::newRow("incomplete, leave") << "" << int(Answer::No) << true
                                       << QStringList{"", "", "", ""};
    // Yes keeps the screen open and leaves the app values untouched.
    QTest::newRow("incomplete, go on") << "" << int(Answer::Yes) << false
                                       << QStringList{kOrgB, "0002", old, QStringLiteral("前")};
}

void TestOrganizerSelection::modoru()
{
    QFETCH(QString, organizer);
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(QStringList, values);

    setCurrent(kOrgB, QStringLiteral("0002"));
    open();
    m_screen->dedShusaiMei()->setFocus();
    m_screen->dedShusaiMei()->selectAll();
    QTest::keyClick(focused(), Qt::Key_Delete);
    krb::test::typeText(focused(), organizer);
    if (answer >= 0)
        m_env->messages.expect(Kind::YesNo,
                               QStringLiteral("決定されていません、編集を継続しますか？"),
                               Answer(answer));
    // F12 is the leave key that may ask the question.
    press(Qt::Key_F12);

    QCOMPARE(m_screen->isVisible(), !closed);
    const krb::AppState& app = m_env->app;
    QCOMPARE(QStringList({app.CurShusaiNM, app.CurTantoCD, app.CurTantoNM,
                          app.CurTantoRyakusyo}),
             values);
    // When editing goes on, the name field is marked as an error and focus sits on btnModoru.
    if (!closed) {
        QCOMPARE(krb::fieldColour(m_screen->dedShusaiMei()), FieldColour::Error);
        QCOMPARE(focused(), m_screen->btnModoru());
    }
    verifyMessages(m_env->messages);
}

// F1, F2, F10 and F11 do nothing here. Focus stays in the name field, the screen stays open,
// nothing is taken over, and no message appears.
void TestOrganizerSelection::swallowedKeys()
{
    setCurrent(kOrgA, QStringLiteral("0001"));
    open();
    m_screen->dedShusaiMei()->setFocus();
    QTest::keyClick(focused(), Qt::Key_End);
    for (Qt::Key key : {Qt::Key_F1, Qt::Key_F2, Qt::Key_F10, Qt::Key_F11}) {
        QTest::keyClick(focused(), key);
        QCOMPARE(focused(), m_screen->dedShusaiMei());
    }
    QVERIFY(m_screen->isVisible());
    QCOMPARE(m_env->app.CurTantoNM, QStringLiteral("前の担当"));
    verifyMessages(m_env->messages);
}

QTEST_MAIN(TestOrganizerSelection)
#include "tst_organizer_selection.moc"
