/*
 * Drives the slip entry screen TfrmGTN1000 through keys and clicks on a fresh SlipEntryFixture per
 * test, checking its modes, focus, field colours, messages and stored data. The screen opens in
 * HeaderEntry for seller, date and slip number, then goes to LineEntry with 25 rows to a page.
 * Turning the page or saving checks the page and hands its rows over to the working lines in
 * cdsDTL, marked as deleted, inserted or updated, before F11 stores them. F10 goes back to the
 * header and F12 closes, asking only when something was edited, while Escape in line entry always
 * asks. Each test scripts the messages it expects on env.messages before the key that shows them
 * and ends with verifyMessages.
 */
#include "data/schema.h"
#include "screen_test.h"
#include "shell/db_edit.h"
#include "shell/db_lookup_combo.h"
#include "shell/field_colour.h"
#include "shell/screen_registry.h"
#include "slip_entry_fixture.h"
#include "slips/slip_header_panel.h"
#include "slips/slip_line_rows.h"
#include "slips/slip_screens_registration.h"
#include "test_support.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace schema = krb::schema;
using krb::FieldColour;
using krb::SlipPageTransfer;
using krb::TfrmGTN1000;
using krb::test::focused;
using krb::test::press;
using krb::test::verifyMessages;
using Kind = krb::test::ScriptedMessages::Kind;
using Answer = krb::MessageLayer::Answer;
using Mode = TfrmGTN1000::Mode;

namespace {

// Column numbers of the line cells; a position code in the data tables is row × 100 + column, so
// 204 is row 2's price cell, as the price error in pageCheck shows.
constexpr int kName = SlipPageTransfer::Name;
constexpr int kQuantity = SlipPageTransfer::Quantity;
constexpr int kPrice = SlipPageTransfer::Price;
constexpr int kAmount = SlipPageTransfer::Amount;
constexpr int kBuyer = SlipPageTransfer::Buyer;

// Message texts as the screen shows them, the trailing space of kNoChange included; other
// expectations give only part of a text, such as "更新します", while newSlipSavedWithItsNumber checks
// one full text.
const QString kNoChange = QStringLiteral("データに変更がありません ");
const QString kSaved = QStringLiteral("正常に更新されました。");
const QString kDiscard = QStringLiteral("編集を破棄します。よろしいですか？");

}  // namespace

// Each slot is a Qt Test case run between init and cleanup; slots ending in _data give the rows
// their namesake runs once each.
class TestSlipEntryScreen : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void registered();
    void opensInHeaderEntry();
    void refusesWithoutOrganizer_data();
    void refusesWithoutOrganizer();
    void dateEditing();
    void downOpensTheSlipNumberList_data();
    void downOpensTheSlipNumberList();
    void headerChecks_data();
    void headerChecks();
    void storedNumberWithoutLines();
    void newSlipSavedWithItsNumber();
    void storedSlipEditedAndSaved();
    void storedValueBeyondRowLimits();
    void editUndoneIsNoChange_data();
    void editUndoneIsNoChange();
    void pageCheck_data();
    void pageCheck();
    void workedExample();
    void removingLines_data();
    void removingLines();
    void errorColoursOutliveNoLookup();
    void clearLine_data();
    void clearLine();
    void pagingLimits_data();
    void pagingLimits();
    void pageKeysTurnThePage();
    void cellMoves_data();
    void cellMoves();
    void quantityOutOfRange();
    void totalBeyondTheCurrencyIsRefused_data();
    void totalBeyondTheCurrencyIsRefused();
    void failedSave_data();
    void failedSave();
    void saveQuestionWaitsWithTheScreenDisabled();
    void leaving_data();
    void leaving();
    void escape_data();
    void escape();

private:
    TfrmGTN1000& screen() { return m_fx->screen(); }
    // Row r runs from 1 to 25 and column is one of the column numbers above.
    krb::DbEdit* cell(int r, int column) const { return m_fx->cell(r, column); }
    void openNewSlip();
    void openStoredSlip();
    void click(QPushButton* button);

    // Recreated in init and destroyed in cleanup, so every case works on a fixture of its own.
    std::unique_ptr<krb::test::SlipEntryFixture> m_fx;
};

void TestSlipEntryScreen::init()
{
    m_fx = std::make_unique<krb::test::SlipEntryFixture>();
}

void TestSlipEntryScreen::cleanup()
{
    m_fx.reset();
}

// A slip of 山田 on a date without slips.
void TestSlipEntryScreen::openNewSlip()
{
    m_fx->open();
    m_fx->openSlip(QStringLiteral("山田"), QStringLiteral("20240406"));
    // openSlip must leave the screen in line entry, or every test built on this fails here first.
    QCOMPARE(screen().mode(), Mode::LineEntry);
}

// Slip 000005: three lines on page 1 and one on page 2.
void TestSlipEntryScreen::openStoredSlip()
{
    m_fx->storeLine("000005", "101", "大皿", "3", "1500", "鈴木");
    m_fx->storeLine("000005", "102", "花瓶", "", "2000", "佐藤");
    m_fx->storeLine("000005", "103", "掛軸", "1", "3000", "鈴木");
    m_fx->storeLine("000005", "201", "茶碗", "2", "1000", "佐藤");
    // A line of another slip, which saving 000005 must leave alone.
    m_fx->storeLine("000006", "101", "皿", "1", "100", "佐藤");
    m_fx->open();
    m_fx->openSlip(QStringLiteral("山田"), QStringLiteral("20240405"), QStringLiteral("000005"));
    QCOMPARE(screen().mode(), Mode::LineEntry);
}

void TestSlipEntryScreen::click(QPushButton* button)
{
    // A click on a disabled button would do nothing and the test would go on, so the button must
    // be enabled first.
    QVERIFY(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
}

void TestSlipEntryScreen::registered()
{
    // A fresh registry given the slip screens must know GTN1000.
    krb::ScreenRegistry registry;
    krb::registerSlipScreens(registry);
    QVERIFY(registry.hasScreen(QStringLiteral("GTN1000")));
}

void TestSlipEntryScreen::opensInHeaderEntry()
{
    m_fx->open();
    const QDate today = QDate::currentDate();
    QCOMPARE(screen().windowTitle(), QStringLiteral("売上明細入力処理"));
    QCOMPARE(screen().mode(), Mode::HeaderEntry);
    // Only the header takes input at first; the line rows stay disabled until a slip is opened.
    QVERIFY(screen().header()->isEnabled());
    QVERIFY(!screen().lines()->isEnabled());
    // Only btnEnter and btnModoru start enabled; every other button waits for line entry, and
    // QVERIFY2 names the one that does not.
    for (QPushButton* b : {screen().btnEnter(), screen().btnModoru()}) QVERIFY(b->isEnabled());
    for (QPushButton* b : {screen().btnKousin(), screen().btnCancel(), screen().btnEscape(),
                           screen().btnJimeisai(), screen().btnZenmeisai(),
                           screen().btnMesaiClear(), screen().btnSyohinKensak()})
        QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
    QCOMPARE(focused(), screen().header()->dedKaiin());
    // The date defaults to today as yyyy/MM/dd, and the number list stays empty until a date has
    // been keyed.
    QCOMPARE(screen().header()->dedDempyoBi()->text(),
             today.toString(QStringLiteral("yyyy/MM/dd")));
    QVERIFY(m_fx->slipNumbers().isEmpty());
    QCOMPARE(screen().dateLabel()->text(), today.toString(QStringLiteral("yyyy年MM月dd日")));
    QCOMPARE(screen().pageBox()->text(), QStringLiteral("001"));
    // Rows carry their line numbers for page 1, 101 to 125, and cell object names join the column
    // name and the row, such as dedSuryo12.
    QCOMPARE(cell(1, SlipPageTransfer::No)->text(), QStringLiteral("101"));
    QCOMPARE(cell(25, SlipPageTransfer::No)->text(), QStringLiteral("125"));
    QCOMPARE(cell(12, kQuantity)->objectName(), QStringLiteral("dedSuryo12"));
    QCOMPARE(cell(12, SlipPageTransfer::Code)->objectName(), QStringLiteral("dedSCD12"));
    // dedKaiin has the Fixed colour, a line number Key and a product name Input.
    QCOMPARE(krb::fieldColour(screen().header()->dedKaiin()), FieldColour::Fixed);
    QCOMPARE(krb::fieldColour(cell(3, SlipPageTransfer::No)), FieldColour::Key);
    QCOMPARE(krb::fieldColour(cell(3, kName)), FieldColour::Input);
    QVERIFY(screen().findChild<QLabel*>(QStringLiteral("pnlShusai"))->text()
            == krb::test::SlipEntryFixture::kOrganizer);

    // At its own size every row, the totals and the keys are inside the window.
    QList<QWidget*> shown{cell(1, kName), cell(25, kBuyer), screen().btnModoru(),
                          screen().total(schema::slipTotals::KaiageSoGokei)};
    // Each widget's rectangle is mapped into screen coordinates from its top-left corner and must
    // lie wholly inside the window's own rectangle.
    for (QWidget* w : shown) {
        const QRect area(w->mapTo(&screen(), QPoint()), w->size());
        QVERIFY2(screen().rect().contains(area), qPrintable(w->objectName()));
    }
    verifyMessages(m_fx->env.messages);
}

void TestSlipEntryScreen::refusesWithoutOrganizer_data()
{
    QTest::addColumn<QString>("organizer");
    // A single space, the organizer's starting value, counts as no organizer just as an empty text
    // does.
    QTest::newRow("start value") << " ";
    QTest::newRow("cleared") << "";
}

void TestSlipEntryScreen::refusesWithoutOrganizer()
{
    QFETCH(QString, organizer);
    m_fx->env.app.CurShusaiNM = organizer;
    m_fx->env.messages.expect(Kind::Error, QStringLiteral("『主催名入力』を先に行って下さい。"));
    m_fx->open(false);
    // The error is shown and the screen hides itself; QTRY_VERIFY lets events run until it is
    // hidden.
    QTRY_VERIFY(!screen().isVisible());
    verifyMessages(m_fx->env.messages);
}

void TestSlipEntryScreen::dateEditing()
{
    m_fx->storeLine("000003", "101", "大皿", "1", "1500", "鈴木");
    m_fx->open();
    // The six-digit date 240405 is shown as 2024/04/05, and leaving it moves to the slip number
    // with the stored 000003 listed before 新規.
    m_fx->keyHeader(QStringLiteral("山田"), QStringLiteral("240405"));
    krb::DbEdit* date = screen().header()->dedDempyoBi();
    QCOMPARE(date->text(), QStringLiteral("2024/04/05"));
    QCOMPARE(focused(), screen().header()->dedDempyoNo());
    QCOMPARE(m_fx->slipNumbers(), QStringList({"000003", "新規"}));

    // Entered again it is edited as eight digits; a key empties the list.
    date->setFocus(Qt::TabFocusReason);
    // Focused again, the date shows its eight digits without separators, and retyping it empties
    // the number list.
    QCOMPARE(date->text(), QStringLiteral("20240405"));
    m_fx->retype(QStringLiteral("20241340"));
    QVERIFY(m_fx->slipNumbers().isEmpty());
    m_fx->env.messages.expect(Kind::Info, QStringLiteral("変換できない日付形式"));
    // 20241340 cannot be converted: an Info message, the focus kept on the date and still no list.
    press(Qt::Key_Return);
    QCOMPARE(focused(), date);
    QVERIFY(m_fx->slipNumbers().isEmpty());
    verifyMessages(m_fx->env.messages);
}

void TestSlipEntryScreen::downOpensTheSlipNumberList_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Down") << int(Qt::NoModifier);
    QTest::newRow("Alt+Down") << int(Qt::AltModifier);
}

// A second slip of the same seller and day is started by keyboard: Down opens the list of
// numbers on the number field and "新規" is chosen there.
void TestSlipEntryScreen::downOpensTheSlipNumberList()
{
    QFETCH(int, modifiers);
    m_fx->storeLine("000003", "101", "大皿", "1", "1500", "鈴木");
    m_fx->open();
    // keyHeader ends on the number field, which holds the stored 000003 to begin with.
    m_fx->keyHeader(QStringLiteral("山田"), QStringLiteral("240405"));
    QCOMPARE(focused(), screen().header()->dedDempyoNo());
    QCOMPARE(screen().header()->dedDempyoNo()->text(), QStringLiteral("000003"));

    // Down alone and Alt+Down both open the number list's popup; QTRY_VERIFY waits for it to show.
    press(Qt::Key_Down, Qt::KeyboardModifiers(modifiers));
    krb::DbLookupCombo* list = screen().header()->dcbDempyoNo();
    QTRY_VERIFY(list->view()->isVisible());
    // Down moves from 000003 to 新規 and Return chooses it, closing the popup and putting the focus
    // back on the number field.
    QTest::keyClick(list->view(), Qt::Key_Down);
    QTest::keyClick(list->view(), Qt::Key_Return);
    QTRY_VERIFY(!list->view()->isVisible());
    QCOMPARE(focused(), screen().header()->dedDempyoNo());
    QCOMPARE(screen().header()->dedDempyoNo()->text(), QStringLiteral("新規"));

    // The two Returns take the header on into line entry, and the new slip starts with no working
    // lines.
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    QCOMPARE(screen().mode(), Mode::LineEntry);
    QVERIFY(screen().tables().cdsDTL.IsEmpty());
    verifyMessages(m_fx->env.messages);
}

void TestSlipEntryScreen::headerChecks_data()
{
    // Each case leaves out seller, date or both; errors lists the error dialog's rows as
    // code|text, focus is 1 for dedKaiin and 2 for dedDempyoBi, and red names the fields that take
    // the error colour.
    QTest::addColumn<QString>("seller");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<int>("focus");  // header field code
    QTest::addColumn<QStringList>("red");

    const QString seller = QStringLiteral("E00001|会員名略称を選択して下さい。");
    const QString date = QStringLiteral("E00002|伝票日付入れて下さい。");
    const QString number = QStringLiteral("E00003|伝票番号を選択して下さい。");
    QTest::newRow("no seller") << "" << "20240405" << QStringList{seller} << 1
                               << QStringList{"dedKaiin"};
    // Without a date no number can be chosen, so the number error follows the date error and the
    // focus goes to the date.
    QTest::newRow("no date") << "山田" << "" << QStringList{date, number} << 2
                             << QStringList{"dedDempyoBi", "dedDempyoNo"};
    QTest::newRow("nothing") << "" << "" << QStringList{seller, date, number} << 1
                             << QStringList{"dedKaiin", "dedDempyoBi", "dedDempyoNo"};
}

void TestSlipEntryScreen::headerChecks()
{
    QFETCH(QString, seller);
    QFETCH(QString, date);
    QFETCH(QStringList, errors);
    QFETCH(int, focus);
    QFETCH(QStringList, red);

    m_fx->open();
    // Leaving the seller empty brings up the member lookup, which the fixture is told to expect.
    if (seller.isEmpty()) m_fx->expectMemberLookup({});
    QStringList shown;
    // The rows the error dialog shows are collected into shown, in order.
    m_fx->env.expectErrorDialog(&shown);
    m_fx->keyHeader(seller, date);
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    verifyMessages(m_fx->env.messages);
    QCOMPARE(shown, errors);
    QCOMPARE(screen().mode(), Mode::HeaderEntry);
    krb::SlipHeaderPanel* header = screen().header();
    // The focus goes to the first failing field in header order.
    QCOMPARE(focused(), focus == 1 ? header->dedKaiin() : header->dedDempyoBi());
    for (krb::DbEdit* field : {header->dedKaiin(), header->dedDempyoBi(), header->dedDempyoNo()})
        QCOMPARE(krb::fieldColour(field) == FieldColour::Error, red.contains(field->objectName()));
    // No lines are asked for while the header fails.
    QCOMPARE(m_fx->env.service.calls(krb::requests::GetUriageMeisai), 0);
}

void TestSlipEntryScreen::storedNumberWithoutLines()
{
    m_fx->storeLine("000007", "101", "大皿", "1", "1500", "鈴木");
    // The line request is forced to answer -1, so a number listed for the date turns out to have
    // no lines: an E00003 error, header entry kept, focus on the date.
    m_fx->env.service.force(krb::requests::GetUriageMeisai, -1);
    m_fx->open();
    QStringList shown;
    m_fx->env.expectErrorDialog(&shown);
    m_fx->openSlip(QStringLiteral("山田"), QStringLiteral("20240405"), QStringLiteral("000007"));
    verifyMessages(m_fx->env.messages);
    QCOMPARE(shown, QStringList{QStringLiteral("E00003|計算書データが存在しません。")});
    QCOMPARE(screen().mode(), Mode::HeaderEntry);
    QCOMPARE(focused(), screen().header()->dedDempyoBi());
}

void TestSlipEntryScreen::newSlipSavedWithItsNumber()
{
    m_fx->storeLine("000007", "101", "大皿", "1", "1500", "鈴木");
    openNewSlip();
    // 000007 is not listed for 20240406; the new slip opens on row 1's product name with the
    // line-entry buttons enabled and the header locked.
    QCOMPARE(m_fx->slipNumbers(), QStringList{QStringLiteral("新規")});
    QCOMPARE(focused(), cell(1, kName));
    for (QPushButton* b : {screen().btnKousin(), screen().btnCancel(), screen().btnEscape(),
                           screen().btnJimeisai(), screen().btnModoru()})
        QVERIFY(b->isEnabled());
    QVERIFY(!screen().header()->isEnabled());

    // 2 × 1500 = 3000 at 5 % gives the 150 checked in the store below; row 2 has a price alone.
    m_fx->keyLine(1, QStringLiteral("大皿"), "2", "1500", {}, QStringLiteral("鈴木"));
    m_fx->keyLine(2, QStringLiteral("花瓶"), {}, "2000", {}, QStringLiteral("佐藤"));
    m_fx->env.messages.expect(Kind::YesNo, QStringLiteral("更新します、宜しいですか？"),
                              Answer::Yes);
    m_fx->env.messages.expect(Kind::Info, kSaved);
    press(Qt::Key_F11);
    verifyMessages(m_fx->env.messages);
    // The first question carries the full text, starting with a space and with CR LF pairs between
    // its parts.
    QCOMPARE(m_fx->env.messages.shown().at(0).text,
             QStringLiteral(" 売上明細データが変更されました。\r\n\r\n"
                            "更新します、宜しいですか？\r\n\r\n"));

    // The new slip is stored as 000008, one past the 000007 already stored; row 1 keeps quantity
    // 2, amount 3000 and commission 150, and InsertKB reads back empty from the store.
    const QStringList expected{"000008", "大皿", "2", "3000", "150", "00000002", "あおば交換会",
                               "0001", "田中", "USER01", "PC01", "00000001", "2024/04/06", ""};
    const QStringList columns{
        schema::keisan::DempyoNo,     schema::keisan::SyohinNM,  schema::keisan::Suryo,
        schema::keisan::Kingaku,      schema::keisan::ZeiGaku,   schema::keisan::BaibaiCD,
        schema::keisan::ShusaiNM,     schema::keisan::TantoCD,   schema::keisan::TantoRyakusyo,
        schema::audit::TorokuTantoCD, schema::audit::KoshinPcNM, schema::keisan::KaiinCD,
        schema::keisan::DempyoBi,     schema::work::InsertKB};
    for (qsizetype i = 0; i < columns.size(); ++i)
        QCOMPARE(m_fx->stored("101", columns[i], "000008"), expected[i]);
    QCOMPARE(m_fx->stored("102", schema::keisan::Kingaku, "000008"), QStringLiteral("2000"));

    // After a save the screen returns to header entry with no working lines and the focus on the
    // date.
    QCOMPARE(screen().mode(), Mode::HeaderEntry);
    QVERIFY(screen().tables().cdsDTL.IsEmpty());
    QCOMPARE(focused(), screen().header()->dedDempyoBi());
    // Leaving the date again offers the new number before 新規.
    press(Qt::Key_Return);
    QCOMPARE(m_fx->slipNumbers(), QStringList({"000008", "新規"}));
    verifyMessages(m_fx->env.messages);
}

void TestSlipEntryScreen::storedSlipEditedAndSaved()
{
    openStoredSlip();
    QCOMPARE(m_fx->rowValue(1, schema::keisan::SyohinNM), QStringLiteral("大皿"));
    // Totals of the loaded slip: page 1 is 4500 + 2000 + 3000 = 9500, and the slip adds page 2's
    // 2000 for 11500.
    QCOMPARE(screen().total(schema::slipTotals::KaiageGokei)->text(), QStringLiteral("9,500"));
    QCOMPARE(screen().total(schema::slipTotals::KaiageSoGokei)->text(), QStringLiteral("11,500"));

    cell(1, kQuantity)->setFocus(Qt::OtherFocusReason);
    m_fx->retype(QStringLiteral("4"));
    press(Qt::Key_Return);
    cell(2, kName)->setFocus(Qt::OtherFocusReason);
    m_fx->retype({});
    press(Qt::Key_Down);  // leaving the emptied name wipes the row
    QCOMPARE(m_fx->rowValue(2, schema::keisan::BaibaiRyakusyo), QString());
    m_fx->keyLine(4, QStringLiteral("古書"), "1", "500", {}, QStringLiteral("鈴木"));
    // Turning to page 2 hands page 1 over to the working lines.
    click(screen().btnJimeisai());
    QCOMPARE(screen().currentPage(), 2);
    QCOMPARE(m_fx->rowValue(1, schema::keisan::SyohinNM), QStringLiteral("茶碗"));

    krb::ClientTable& lines = screen().tables().cdsDTL;
    const auto flags = [&lines](const QString& lineNo) {
        if (!lines.Locate(schema::keisan::MeisaiGyoban, lineNo)) return QStringLiteral("<none>");
        QString out;
        for (const krb::FieldName f : {schema::work::GyoNo, schema::work::DeleteKB,
                                       schema::work::InsertKB, schema::work::UpdateKB})
            out += lines.FieldByName(f).AsString() + QLatin1Char('|');
        return out + lines.FieldByName(schema::keisan::SyohinNM).AsString();
    };
    QCOMPARE(flags("101"), QStringLiteral("1|||1|大皿"));
    QCOMPARE(flags("102"), QStringLiteral("2|1|||"));
    QCOMPARE(flags("103"), QStringLiteral("3||||掛軸"));
    QCOMPARE(flags("104"), QStringLiteral("5||1||古書"));
    QCOMPARE(flags("201"), QStringLiteral("4||||茶碗"));

    m_fx->env.messages.expect(Kind::YesNo, QStringLiteral("売上明細データが変更されました"),
                              Answer::Yes);
    m_fx->env.messages.expect(Kind::Info, kSaved);
    press(Qt::Key_F11);
    verifyMessages(m_fx->env.messages);
    // After the save 101 has its new quantity and amount and no update mark, 102 is gone from the
    // store, 104 is stored with KoshinTantoCD USER01, and 103 and slip 000006 are as they were.
    QCOMPARE(m_fx->stored("101", schema::keisan::Suryo, "000005"), QStringLiteral("4"));
    QCOMPARE(m_fx->stored("101", schema::keisan::Kingaku, "000005"), QStringLiteral("6000"));
    QCOMPARE(m_fx->stored("101", schema::work::UpdateKB, "000005"), QString());
    QCOMPARE(m_fx->stored("102", schema::keisan::SyohinNM, "000005"), QStringLiteral("<none>"));
    QCOMPARE(m_fx->stored("104", schema::keisan::SyohinNM, "000005"), QStringLiteral("古書"));
    QCOMPARE(m_fx->stored("104", schema::audit::KoshinTantoCD, "000005"), QStringLiteral("USER01"));
    QCOMPARE(m_fx->stored("103", schema::keisan::Suryo, "000005"), QStringLiteral("1"));
    QCOMPARE(m_fx->stored("101", schema::keisan::SyohinNM, "000006"), QStringLiteral("皿"));
    // Five stored lines remain: 101, 103, 104 and 201 of 000005 and 101 of 000006.
    QCOMPARE(m_fx->env.tables.cdsMainKeisan.RecordCount(), 5);
}

// A quantity written by other means than this screen opens as an empty cell instead of
// keeping the slip closed.
void TestSlipEntryScreen::storedValueBeyondRowLimits()
{
    // 12000 is a quantity the row refuses when typed, as quantityOutOfRange shows.
    m_fx->storeLine("000002", "101", "大皿", "12000", "1500", "鈴木");
    m_fx->open();
    m_fx->openSlip(QStringLiteral("山田"), QStringLiteral("20240405"));
    verifyMessages(m_fx->env.messages);
    QCOMPARE(screen().mode(), Mode::LineEntry);
    QCOMPARE(m_fx->rowValue(1, schema::keisan::SyohinNM), QStringLiteral("大皿"));
    // Only the quantity is left empty; the name and buyer still load and the slip opens in line
    // entry.
    QCOMPARE(m_fx->rowValue(1, schema::keisan::Suryo), QString());
    QCOMPARE(m_fx->rowValue(1, schema::keisan::BaibaiRyakusyo), QStringLiteral("鈴木"));
}

void TestSlipEntryScreen::editUndoneIsNoChange_data()
{
    QTest::addColumn<bool>("turnPages");
    QTest::newRow("on the page") << false;
    QTest::newRow("after handing the page over") << true;
}

void TestSlipEntryScreen::editUndoneIsNoChange()
{
    // Changing a value and changing it back must count as no change, both while the row is on the
    // page and after it was handed over.
    QFETCH(bool, turnPages);
    openStoredSlip();
    // Puts a quantity into row 1 and leaves the cell with Return, so the row is recalculated.
    const auto setQuantity = [this](const QString& value) {
        cell(1, kQuantity)->setFocus(Qt::OtherFocusReason);
        m_fx->retype(value);
        press(Qt::Key_Return);
    };
    setQuantity(QStringLiteral("5"));
    if (turnPages) {
        click(screen().btnJimeisai());
        click(screen().btnZenmeisai());
        QVERIFY(
            screen().tables().cdsDTL.Locate(schema::keisan::MeisaiGyoban, QStringLiteral("101")));
        QCOMPARE(screen().tables().cdsDTL.FieldByName(schema::work::UpdateKB).AsString(),
                 QStringLiteral("1"));
    }
    // Back to the stored 3 the update mark is dropped, so F11 finds nothing to save, calls no
    // update and stays in line entry.
    setQuantity(QStringLiteral("3"));
    m_fx->env.messages.expect(Kind::Info, kNoChange);
    press(Qt::Key_F11);
    verifyMessages(m_fx->env.messages);
    krb::ClientTable& lines = screen().tables().cdsDTL;
    QVERIFY(lines.Locate(schema::keisan::MeisaiGyoban, QStringLiteral("101")));
    QCOMPARE(lines.FieldByName(schema::work::UpdateKB).AsString(), QString());
    QCOMPARE(m_fx->env.service.calls(krb::requests::UpdateDempyo), 0);
    QCOMPARE(screen().mode(), Mode::LineEntry);
}

void TestSlipEntryScreen::pageCheck_data()
{
    QTest::addColumn<QStringList>("lines");  // "row|name|quantity|price|buyer"
    QTest::addColumn<bool>("nextPage");      // 明細次頁 instead of F11
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QList<int>>("red");     // position codes
    QTest::addColumn<int>("focus");

    const QString price = QStringLiteral("E00004|単価を入力してください。");
    const QString buyer = QStringLiteral("E00004|売買先名を入力してください。");
    // Every failing case runs twice, once by F11 and once by 明細次頁, and both check the page the
    // same way.
    for (bool next : {false, true}) {
        const char* how = next ? "next page: " : "save: ";
        QTest::addRow("%squantity without price", how)
            << QStringList{"1|大皿|1|1500|鈴木", "2|花瓶|2||鈴木"} << next << QStringList{price}
            << QList<int>{204} << 204;
        QTest::addRow("%sno buyer", how) << QStringList{"3|大皿||1500|"} << next
                                         << QStringList{buyer} << QList<int>{306} << 306;
        // Errors come row by row, price before buyer within a row: row 2 lacks a buyer, row 4 a
        // price and a buyer, and the focus goes to the first, 206.
        QTest::addRow("%sfirst failing row decides", how)
            << QStringList{"2|大皿||1500|", "4|花瓶|1||"} << next
            << QStringList{buyer, price, buyer} << QList<int>{206, 404, 406} << 206;
    }
    // A price without a quantity passes; the save question is declined, so nothing is stored, yet
    // the page has been handed over.
    QTest::newRow("price without quantity passes")
        << QStringList{"1|大皿||2000|鈴木"} << false << QStringList{} << QList<int>{} << 0;
}

void TestSlipEntryScreen::pageCheck()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, nextPage);
    QFETCH(QStringList, errors);
    QFETCH(QList<int>, red);
    QFETCH(int, focus);

    // Keys the lines of the case into a new slip, then runs the page check by F11 or by 明細次頁.
    openNewSlip();
    for (const QString& line : lines) {
        const QStringList v = line.split(QLatin1Char('|'));
        m_fx->keyLine(v[0].toInt(), v[1], v[2], v[3], {}, v[4]);
    }
    QStringList shown;
    // A failing page shows the error dialog; a passing one reaches the save question, which is
    // declined.
    if (!errors.isEmpty()) m_fx->env.expectErrorDialog(&shown);
    else m_fx->env.messages.expect(Kind::YesNo, QStringLiteral("更新します"), Answer::No);
    if (nextPage) click(screen().btnJimeisai());
    else press(Qt::Key_F11);
    verifyMessages(m_fx->env.messages);
    QCOMPARE(shown, errors);
    QCOMPARE(screen().currentPage(), 1);
    QCOMPARE(screen().mode(), Mode::LineEntry);
    // Focus 0 means no focus check; otherwise the code splits into row focus / 100 and column
    // focus % 100.
    if (focus != 0) QCOMPARE(focused(), cell(focus / 100, focus % 100));
    // Only the listed cells of rows 1 to 5 are red; the working lines stay empty when the check
    // fails and hold the page when it passes.
    for (int r = 1; r <= 5; ++r)
        for (int c = kName; c <= kBuyer; ++c)
            QCOMPARE(krb::fieldColour(cell(r, c)) == FieldColour::Error,
                     red.contains(r * 100 + c));
    // Nothing reached the working lines while the page failed.
    QCOMPARE(screen().tables().cdsDTL.IsEmpty(), !errors.isEmpty());
}

void TestSlipEntryScreen::workedExample()
{
    // The four lines of the calculation test's worked example, typed on the screen: 4500, 2000,
    // 3000 and 1234 with commissions 225, 100, 150 and 61.7.
    openNewSlip();
    const QString buyer = QStringLiteral("鈴木");
    m_fx->keyLine(1, QStringLiteral("大皿"), "3", "1500", {}, buyer);
    m_fx->keyLine(2, QStringLiteral("花瓶"), {}, "2000", {}, buyer);
    m_fx->keyLine(3, QStringLiteral("掛軸"), {}, {}, "3000", buyer);
    m_fx->keyLine(4, QStringLiteral("古書"), "0", "1234", {}, buyer);

    const QStringList amounts{"4500", "2000", "3000", "1234"};
    const QStringList commissions{"225", "100", "150", "61.7"};
    for (int r = 1; r <= 4; ++r) {
        QCOMPARE(m_fx->rowValue(r, schema::keisan::Kingaku), amounts[r - 1]);
        QCOMPARE(m_fx->rowValue(r, schema::keisan::ZeiGaku), commissions[r - 1]);
    }
    QCOMPARE(m_fx->rowValue(4, schema::keisan::Suryo), QString());
    // Amount cells show thousands separators.
    QCOMPARE(cell(1, kAmount)->text(), QStringLiteral("4,500"));
    QCOMPARE(cell(4, kAmount)->text(), QStringLiteral("1,234"));
    QCOMPARE(screen().total(schema::slipTotals::KaiageGokei)->text(), QStringLiteral("10,734"));
    // The commission totals show 537 while the totals record keeps 536.7.
    QCOMPARE(screen().total(schema::slipTotals::UriageBukin)->text(), QStringLiteral("537"));
    QCOMPARE(screen().total(schema::slipTotals::KaiageSoGokei)->text(), QStringLiteral("10,734"));
    QCOMPARE(screen().total(schema::slipTotals::KaiageSoBukin)->text(), QStringLiteral("537"));
    QCOMPARE(screen().tables().cdsDTLE00.FieldByName(schema::slipTotals::UriageBukin).AsString(),
             QStringLiteral("536.7"));
    // The rate in use is the 5 % that gives these commissions.
    QCOMPARE(m_fx->env.app.CurZeiritsu.percent().toString(), QStringLiteral("5"));

    // The slip total keeps the page left behind.
    click(screen().btnJimeisai());
    // On the new, empty page the page total is 0 while the slip total keeps the 10,734 of the page
    // left behind.
    QCOMPARE(screen().total(schema::slipTotals::KaiageGokei)->text(), QStringLiteral("0"));
    QCOMPARE(screen().total(schema::slipTotals::KaiageSoGokei)->text(), QStringLiteral("10,734"));
    verifyMessages(m_fx->env.messages);
}

void TestSlipEntryScreen::removingLines_data()
{
    QTest::addColumn<QString>("lineNo");
    QTest::addColumn<QString>("afterTransfer");  // the working line: flags|name, or <none>
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("byEnter");  // the name left by Enter, opening the product search

    // Each case is run leaving the emptied name by Down and by Enter.
    for (bool enter : {false, true}) {
        const char* how = enter ? "Enter: " : "Down: ";
        QTest::addRow("%sstored line is marked deleted", how) << "102" << "1||" << true << enter;
        QTest::addRow("%snew line goes without trace", how) << "104" << "<none>" << false
                                                            << enter;
    }
}

void TestSlipEntryScreen::removingLines()
{
    QFETCH(QString, lineNo);
    QFETCH(QString, afterTransfer);
    QFETCH(bool, saved);
    QFETCH(bool, byEnter);

    openStoredSlip();
    m_fx->keyLine(4, QStringLiteral("古書"), "1", "500", {}, QStringLiteral("鈴木"));
    // Turning forward and back hands page 1 over, so the added 104 exists as an inserted working
    // line before it is emptied.
    click(screen().btnJimeisai());
    click(screen().btnZenmeisai());
    // The last two digits of the line number give the row: 102 is row 2.
    const int r = lineNo.right(2).toInt();
    cell(r, kName)->setFocus(Qt::OtherFocusReason);
    m_fx->retype({});
    if (byEnter) {
        // Enter on an empty name opens the product search, which the fixture expects with an empty
        // argument; the name stays empty.
        m_fx->expectProductSearch({});
        press(Qt::Key_Return);
        QVERIFY(m_fx->activate());
        QCOMPARE(cell(r, kName)->text(), QString());
    } else {
        press(Qt::Key_Down);
    }
    // Turning the page again hands the emptied row over.
    click(screen().btnJimeisai());

    krb::ClientTable& lines = screen().tables().cdsDTL;
    QString state = QStringLiteral("<none>");
    if (lines.Locate(schema::keisan::MeisaiGyoban, lineNo))
        state = lines.FieldByName(schema::work::DeleteKB).AsString() + QLatin1Char('|')
                + lines.FieldByName(schema::work::UpdateKB).AsString() + QLatin1Char('|')
                + lines.FieldByName(schema::keisan::SyohinNM).AsString();
    QCOMPARE(state, afterTransfer);
    // Back on its page the line shows as an empty row.
    click(screen().btnZenmeisai());
    QCOMPARE(m_fx->rowValue(r, schema::keisan::SyohinNM), QString());
    QCOMPARE(m_fx->rowValue(r, schema::keisan::BaibaiRyakusyo), QString());

    // Removing the stored 102 is a change to save; removing the added 104 leaves no change at all.
    if (saved) {
        m_fx->env.messages.expect(Kind::YesNo, QStringLiteral("更新します"), Answer::Yes);
        m_fx->env.messages.expect(Kind::Info, kSaved);
    } else {
        // The added line was the only change, and it is gone.
        m_fx->env.messages.expect(Kind::Info, kNoChange);
    }
    press(Qt::Key_F11);
    verifyMessages(m_fx->env.messages);
    QCOMPARE(m_fx->stored(lineNo, schema::keisan::SyohinNM, "000005"), QStringLiteral("<none>"));
}

// A product search empties the shared error table; the red of the failed check before it
// still goes at F10 and is not seen on the next slip.
void TestSlipEntryScreen::errorColoursOutliveNoLookup()
{
    openNewSlip();
    // Row 3 has a quantity without a price, so F11 fails the check and reddens the price cell.
    m_fx->keyLine(3, QStringLiteral("大皿"), "2", {}, {}, QStringLiteral("鈴木"));
    QStringList shown;
    m_fx->env.expectErrorDialog(&shown);
    press(Qt::Key_F11);
    QCOMPARE(shown, QStringList{QStringLiteral("E00004|単価を入力してください。")});
    QCOMPARE(krb::fieldColour(cell(3, kPrice)), FieldColour::Error);
    cell(5, kName)->setFocus(Qt::OtherFocusReason);
    // A product search from row 5 empties the error module's cdsError.
    m_fx->expectProductSearch({});
    press(Qt::Key_Return);
    QVERIFY(m_fx->activate());
    QVERIFY(m_fx->env.errorModule.cdsError.IsEmpty());

    // F10 with edited lines asks before discarding; Yes returns to the header and the red is gone
    // although the error table was emptied before.
    m_fx->env.messages.expect(Kind::YesNo, kDiscard, Answer::Yes);
    press(Qt::Key_F10);
    QCOMPARE(screen().mode(), Mode::HeaderEntry);
    QCOMPARE(krb::fieldColour(cell(3, kPrice)), FieldColour::Input);
    m_fx->openSlip(QStringLiteral("山田"), QStringLiteral("20240406"));
    QCOMPARE(screen().mode(), Mode::LineEntry);
    verifyMessages(m_fx->env.messages);
    // The next slip starts with every cell of rows 1 to 5 in the input colour.
    for (int r = 1; r <= 5; ++r)
        for (int c = kName; c <= kBuyer; ++c)
            QCOMPARE(krb::fieldColour(cell(r, c)), FieldColour::Input);
}

void TestSlipEntryScreen::clearLine_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<bool>("byKey");  // Ctrl+Delete in the row, else a click

    QTest::newRow("yes") << int(Answer::Yes) << "" << "1" << false;
    QTest::newRow("no") << int(Answer::No) << "花瓶" << "" << false;
    QTest::newRow("Ctrl+Delete, yes") << int(Answer::Yes) << "" << "1" << true;
}

void TestSlipEntryScreen::clearLine()
{
    QFETCH(int, answer);
    QFETCH(QString, name);
    QFETCH(QString, deleted);
    QFETCH(bool, byKey);

    openStoredSlip();
    // The focus is in row 2, the row that is cleared.
    cell(2, kPrice)->setFocus(Qt::OtherFocusReason);
    m_fx->env.messages.expect(Kind::YesNo, kDiscard, Answer(answer));
    if (byKey)
        press(Qt::Key_Delete, Qt::ControlModifier);
    else
        click(screen().btnMesaiClear());
    verifyMessages(m_fx->env.messages);
    QCOMPARE(m_fx->rowValue(2, schema::keisan::SyohinNM), name);
    QVERIFY(screen().tables().cdsDTL.Locate(schema::keisan::MeisaiGyoban, QStringLiteral("102")));
    QCOMPARE(screen().tables().cdsDTL.FieldByName(schema::work::DeleteKB).AsString(), deleted);
    // Clearing 102 takes its 2000 off page 1: 9500 − 2000 = 7500.
    QCOMPARE(screen().total(schema::slipTotals::KaiageGokei)->text(),
             name.isEmpty() ? QStringLiteral("7,500") : QStringLiteral("9,500"));
    // The row's cells keep the input colour whatever the answer.
    for (int c = kName; c <= kBuyer; ++c)
        QCOMPARE(krb::fieldColour(cell(2, c)), FieldColour::Input);
}

void TestSlipEntryScreen::pagingLimits_data()
{
    QTest::addColumn<int>("forward");  // clicks of 明細次頁 before the last click
    QTest::addColumn<bool>("next");    // the last click: 明細次頁 or 明細前頁
    QTest::addColumn<int>("page");

    // There is no page before 1 and none after 5: 明細前頁 on page 1 and 明細次頁 on page 5 leave the page
    // where it is.
    QTest::newRow("previous on page 1") << 0 << false << 1;
    QTest::newRow("next on page 5") << 4 << true << 5;
}

void TestSlipEntryScreen::pagingLimits()
{
    QFETCH(int, forward);
    QFETCH(bool, next);
    QFETCH(int, page);

    // Types a line on the last reachable page in the given direction and clicks past the limit.
    openNewSlip();
    for (int i = 0; i < forward; ++i) click(screen().btnJimeisai());
    QCOMPARE(screen().currentPage(), page);
    m_fx->keyLine(2, QStringLiteral("大皿"), "1", "1500", {}, QStringLiteral("鈴木"));
    click(next ? screen().btnJimeisai() : screen().btnZenmeisai());
    QCOMPARE(screen().currentPage(), page);
    // The page box shows "00" and the page number, "001" or "005".
    QCOMPARE(screen().pageBox()->text(), QStringLiteral("00%1").arg(page));
    // The page was checked and handed over even though it stays.
    const QString lineNo = QStringLiteral("%1").arg(page * 100 + 2);
    // The typed row is still checked and handed over, as line page × 100 + 2 marked inserted.
    QVERIFY(screen().tables().cdsDTL.Locate(schema::keisan::MeisaiGyoban, lineNo));
    QCOMPARE(screen().tables().cdsDTL.FieldByName(schema::work::InsertKB).AsString(),
             QStringLiteral("1"));
    QCOMPARE(m_fx->rowValue(2, schema::keisan::SyohinNM), QStringLiteral("大皿"));
    verifyMessages(m_fx->env.messages);
}

// Page Down and Page Up turn the page from a cell, a half-typed cell included, and
// leave the focus on the first product name of the page shown.
void TestSlipEntryScreen::pageKeysTurnThePage()
{
    openNewSlip();
    m_fx->keyLine(1, QStringLiteral("大皿"), "1", "1500", {}, QStringLiteral("鈴木"));
    cell(2, kName)->setFocus(Qt::OtherFocusReason);
    // The name is typed into row 2 but the cell is not left.
    krb::test::typeText(focused(), QStringLiteral("花瓶"));
    QStringList shown;
    m_fx->env.expectErrorDialog(&shown);
    press(Qt::Key_PageDown);
    verifyMessages(m_fx->env.messages);  // no buyer on row 2 yet: the page check stops the turn
    QCOMPARE(shown, QStringList{QStringLiteral("E00004|売買先名を入力してください。")});
    QCOMPARE(screen().currentPage(), 1);
    QCOMPARE(focused(), cell(2, kBuyer));

    // With a buyer row 2 passes, and Page Down turns to an empty page 2.
    krb::test::typeText(focused(), QStringLiteral("鈴木"));
    press(Qt::Key_PageDown);
    QCOMPARE(screen().currentPage(), 2);
    QCOMPARE(focused(), cell(1, kName));
    QCOMPARE(m_fx->rowValue(1, schema::keisan::SyohinNM), QString());
    press(Qt::Key_PageUp);
    QCOMPARE(screen().currentPage(), 1);
    QCOMPARE(focused(), cell(1, kName));
    QCOMPARE(m_fx->rowValue(2, schema::keisan::SyohinNM), QStringLiteral("花瓶"));
    // Rows 1 and 2 of page 1 are the only working lines; the empty page 2 adds none.
    QCOMPARE(screen().tables().cdsDTL.RecordCount(), 2);
    verifyMessages(m_fx->env.messages);
}

void TestSlipEntryScreen::cellMoves_data()
{
    QTest::addColumn<int>("from");  // position code
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");

    // Up and Down wrap between rows 1 and 25 in the same column.
    QTest::newRow("Up in row 1 wraps to row 25") << 102 << "" << int(Qt::Key_Up) << 2502;
    QTest::newRow("Down in row 25 wraps to row 1") << 2503 << "" << int(Qt::Key_Down) << 103;
    QTest::newRow("Up in a price") << 504 << "" << int(Qt::Key_Up) << 404;
    QTest::newRow("Left from a quantity") << 303 << "" << int(Qt::Key_Left) << 302;
    QTest::newRow("Right from an amount") << 305 << "" << int(Qt::Key_Right) << 306;
    // Enter moves along the row: name to quantity, amount to buyer, buyer to the next row's name,
    // while the buyer of row 25 goes back to row 25's name, not row 1.
    QTest::newRow("Enter in a product name") << 702 << "大皿" << int(Qt::Key_Return) << 703;
    QTest::newRow("Enter in an amount") << 705 << "" << int(Qt::Key_Return) << 706;
    QTest::newRow("Enter in a buyer") << 306 << "鈴木" << int(Qt::Key_Return) << 402;
    QTest::newRow("Enter in the buyer of row 25") << 2506 << "鈴木" << int(Qt::Key_Return)
                                                  << 2502;
    // Left in a name with text moves inside the text and keeps the cell.
    QTest::newRow("Left in a product name edits") << 202 << "大皿" << int(Qt::Key_Left) << 202;
}

void TestSlipEntryScreen::cellMoves()
{
    QFETCH(int, from);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(int, to);

    openNewSlip();
    // Puts the focus on the from cell, retypes it when typed is set, presses the key and checks
    // where the focus and currentRow land.
    cell(from / 100, from % 100)->setFocus(Qt::OtherFocusReason);
    QCOMPARE(screen().currentRow(), from / 100);
    if (!typed.isEmpty()) m_fx->retype(typed);
    press(Qt::Key(key));
    QCOMPARE(focused(), cell(to / 100, to % 100));
    QCOMPARE(screen().currentRow(), to / 100);
    verifyMessages(m_fx->env.messages);
}

void TestSlipEntryScreen::quantityOutOfRange()
{
    openNewSlip();
    // A new slip puts the focus on row 1's name, so the text goes there and Return moves to the
    // quantity.
    m_fx->retype(QStringLiteral("大皿"));
    press(Qt::Key_Return);
    m_fx->retype(QStringLiteral("12000"));
    // 12000 is refused with an error naming the value, the focus stays and the quantity stays
    // empty; 9999 is taken and the focus moves on to the price.
    m_fx->env.messages.expect(Kind::Error, QStringLiteral("12000"));
    press(Qt::Key_Return);
    verifyMessages(m_fx->env.messages);
    QCOMPARE(focused(), cell(1, kQuantity));
    QCOMPARE(m_fx->rowValue(1, schema::keisan::Suryo), QString());
    m_fx->retype(QStringLiteral("9999"));
    press(Qt::Key_Return);
    QCOMPARE(focused(), cell(1, kPrice));
    QCOMPARE(m_fx->rowValue(1, schema::keisan::Suryo), QStringLiteral("9999"));
}

void TestSlipEntryScreen::totalBeyondTheCurrencyIsRefused_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("leaving the cell") << int(Qt::Key_Return);
    QTest::newRow("saving") << int(Qt::Key_F11);
    QTest::newRow("turning the page") << int(Qt::Key_PageDown);
}

// An amount that would put the page total beyond the currency is refused like a value out
// of range: the message, the focus kept on the cell, the value not taken.
void TestSlipEntryScreen::totalBeyondTheCurrencyIsRefused()
{
    QFETCH(int, key);
    openNewSlip();
    // Row 1 alone takes the page and slip totals to 900000000000000.
    m_fx->keyLine(1, QStringLiteral("大皿"), {}, {}, QStringLiteral("900000000000000"),
                  QStringLiteral("鈴木"));
    m_fx->retype(QStringLiteral("花瓶"));
    // Three Returns from row 2's name pass quantity and price on to the amount.
    for (int i = 0; i < 3; ++i) press(Qt::Key_Return);
    QCOMPARE(focused(), cell(2, kAmount));
    m_fx->retype(QStringLiteral("900000000000000"));
    // Return, F11 and Page Down all refuse a second 900000000000000 with the overflow message; the
    // focus, the empty amount and both totals stay.
    m_fx->env.messages.expect(Kind::Error, krb::CurrencyOverflow::message());
    press(Qt::Key(key));
    verifyMessages(m_fx->env.messages);
    QCOMPARE(focused(), cell(2, kAmount));
    QCOMPARE(m_fx->rowValue(2, schema::keisan::Kingaku), QString());
    QCOMPARE(screen().total(schema::slipTotals::KaiageGokei)->text(),
             QStringLiteral("900,000,000,000,000"));
    QCOMPARE(screen().total(schema::slipTotals::KaiageSoGokei)->text(),
             QStringLiteral("900,000,000,000,000"));

    // The largest total that fits is taken.
    m_fx->retype(QStringLiteral("22337203685477"));
    // 900000000000000 + 22337203685477 = 922337203685477 fits, so Return takes it and moves to the
    // buyer.
    press(Qt::Key_Return);
    QCOMPARE(focused(), cell(2, kBuyer));
    QCOMPARE(screen().total(schema::slipTotals::KaiageSoGokei)->text(),
             QStringLiteral("922,337,203,685,477"));
    verifyMessages(m_fx->env.messages);
}

void TestSlipEntryScreen::failedSave_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("lostConnection");
    QTest::addColumn<QList<QStringList>>("errorRows");  // what the service returns
    QTest::addColumn<QStringList>("shown");             // what the error dialog shows

    // -9 and -5 with no error rows show the screen's own failure message, -999 reports a lost
    // session, and the service's error rows are shown as code|text; with an ORA-00060 row among
    // them only that row's text is shown, trimmed and without a code.
    const QStringList own{QStringLiteral("E00003|更新処理に失敗しました。")};
    QTest::newRow("errors") << -9 << false << QList<QStringList>{} << own;
    QTest::newRow("unexpected") << -5 << false << QList<QStringList>{} << own;
    QTest::newRow("connection lost") << -999 << true << QList<QStringList>{} << QStringList{};
    QTest::newRow("server's errors")
        << -9 << false << QList<QStringList>{{"E10001", "伝票番号が使われています"}}
        << QStringList{"E10001|伝票番号が使われています"};
    QTest::newRow("database error")
        << -9 << false
        << QList<QStringList>{{"E10001", "先の行"}, {"ORA-00060", " デッドロックが検出されました "}}
        << QStringList{"デッドロックが検出されました"};
}

void TestSlipEntryScreen::failedSave()
{
    QFETCH(int, result);
    QFETCH(bool, lostConnection);
    QFETCH(QList<QStringList>, errorRows);
    QFETCH(QStringList, shown);

    openNewSlip();
    m_fx->keyLine(1, QStringLiteral("大皿"), "1", "1500", {}, QStringLiteral("鈴木"));
    // The update request answers with the forced result and error rows.
    m_fx->env.service.force(krb::requests::UpdateDempyo, result);
    m_fx->env.service.setErrors(errorRows);
    m_fx->env.messages.expect(Kind::YesNo, QStringLiteral("更新します"), Answer::Yes);
    QStringList seen;
    // A lost connection is reported by a message box, every other failure by the error dialog.
    if (lostConnection)
        m_fx->env.messages.expect(Kind::Error, QStringLiteral("サーバーとのセッションが切断されました。再実行して下さい。"));
    else
        m_fx->env.expectErrorDialog(&seen);
    press(Qt::Key_F11);
    verifyMessages(m_fx->env.messages);
    // Nothing reaches the store in any case.
    QVERIFY(m_fx->env.tables.cdsMainKeisan.IsEmpty());
    if (lostConnection) {
        // After a lost connection the screen drops back to header entry with the focus on
        // btnModoru.
        QCOMPARE(screen().mode(), Mode::HeaderEntry);
        QCOMPARE(focused(), screen().btnModoru());
        return;
    }
    // The keyed lines stay for another try.
    QCOMPARE(seen, shown);
    // Otherwise it stays in line entry on row 1's name, with the one working line kept.
    QCOMPARE(screen().mode(), Mode::LineEntry);
    QCOMPARE(focused(), cell(1, kName));
    QCOMPARE(screen().tables().cdsDTL.RecordCount(), 1);
}

// The save question is asked under the hourglass with the screen disabled; No gives the
// screen back as it was.
void TestSlipEntryScreen::saveQuestionWaitsWithTheScreenDisabled()
{
    openNewSlip();
    m_fx->keyLine(1, QStringLiteral("大皿"), "1", "1500", {}, QStringLiteral("鈴木"));
    bool disabledWhileAsked = false;
    bool busyWhileAsked = false;
    // The check runs while the question is shown and records whether the screen is disabled and
    // the override cursor is the wait cursor.
    m_fx->env.messages.expect(Kind::YesNo, QStringLiteral("更新します"), Answer::No, [&] {
        disabledWhileAsked = !screen().isEnabled();
        const QCursor* cursor = QGuiApplication::overrideCursor();
        busyWhileAsked = cursor && cursor->shape() == Qt::WaitCursor;
    });
    press(Qt::Key_F11);
    verifyMessages(m_fx->env.messages);
    QVERIFY(disabledWhileAsked);
    QVERIFY(busyWhileAsked);
    // After No both are undone: the screen is enabled, there is no override cursor, it is still in
    // line entry and nothing is stored.
    QVERIFY(screen().isEnabled());
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(screen().mode(), Mode::LineEntry);
    // F11 took the focus to its button, and it is there again.
    QCOMPARE(focused(), screen().btnKousin());
    QVERIFY(m_fx->env.tables.cdsMainKeisan.IsEmpty());
}

void TestSlipEntryScreen::leaving_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("edit");  // 0 none, 1 a row typed, 2 a page handed over
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("left");  // F10: back to the header; F12: closed

    // Each key runs five cases: without edits nothing is asked and the screen leaves, while with a
    // typed row or a handed-over page the discard question decides.
    for (int key : {int(Qt::Key_F10), int(Qt::Key_F12)}) {
        const char* k = key == Qt::Key_F10 ? "F10" : "F12";
        QTest::addRow("%s without edits", k) << key << 0 << int(Answer::Yes) << false << true;
        QTest::addRow("%s typed row, No", k) << key << 1 << int(Answer::No) << true << false;
        QTest::addRow("%s typed row, Yes", k) << key << 1 << int(Answer::Yes) << true << true;
        QTest::addRow("%s lines changed, No", k) << key << 2 << int(Answer::No) << true << false;
        QTest::addRow("%s lines changed, Yes", k) << key << 2 << int(Answer::Yes) << true << true;
    }
}

void TestSlipEntryScreen::leaving()
{
    QFETCH(int, key);
    QFETCH(int, edit);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, left);

    openNewSlip();
    if (edit > 0) m_fx->keyLine(1, QStringLiteral("大皿"), "1", "1500", {}, QStringLiteral("鈴木"));
    if (edit > 1) click(screen().btnJimeisai());
    // The question is scripted only where it is expected to appear.
    if (asked) m_fx->env.messages.expect(Kind::YesNo, kDiscard, Answer(answer));
    press(Qt::Key(key));
    verifyMessages(m_fx->env.messages);
    if (!left) {
        QCOMPARE(screen().mode(), Mode::LineEntry);
        QVERIFY(screen().isVisible());
        // Answered No, a typed row leaves the working lines empty while a turned page has filled
        // them.
        QCOMPARE(screen().tables().cdsDTL.IsEmpty(), edit < 2);
        return;
    }
    if (key == Qt::Key_F12) {
        QVERIFY(!screen().isVisible());
        return;
    }
    QCOMPARE(screen().mode(), Mode::HeaderEntry);
    QCOMPARE(focused(), screen().header()->dedDempyoBi());
    QVERIFY(screen().tables().cdsDTL.IsEmpty());
    // F10 leaves the working lines and row 1 empty and gives the header back with the focus on the
    // date.
    QVERIFY(screen().tables().row(1).IsEmpty());
}

void TestSlipEntryScreen::escape_data()
{
    QTest::addColumn<bool>("lineEntry");
    QTest::addColumn<int>("answer");  // -1: not asked
    QTest::addColumn<bool>("closed");

    QTest::newRow("Yes") << true << int(Answer::Yes) << true;
    QTest::newRow("No") << true << int(Answer::No) << false;
    // In header entry Escape asks nothing and the screen stays.
    QTest::newRow("header entry: disabled") << false << -1 << false;
}

void TestSlipEntryScreen::escape()
{
    QFETCH(bool, lineEntry);
    QFETCH(int, answer);
    QFETCH(bool, closed);

    if (lineEntry) openNewSlip();
    else m_fx->open();
    if (answer >= 0)
        m_fx->env.messages.expect(Kind::YesNo, QStringLiteral("強制終了します。よろしいですか？"),
                                  Answer(answer));
    // In line entry Escape asks the forced-end question even with nothing edited, and Yes closes
    // the screen.
    press(Qt::Key_Escape);
    verifyMessages(m_fx->env.messages);
    QCOMPARE(screen().isVisible(), !closed);
    if (!closed) QCOMPARE(screen().mode(), lineEntry ? Mode::LineEntry : Mode::HeaderEntry);
}

// QTEST_MAIN builds a full application, which the widgets need.
QTEST_MAIN(TestSlipEntryScreen)
#include "tst_slip_entry_screen.moc"
