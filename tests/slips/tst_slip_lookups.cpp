/*
 * Drives the slip entry screen through a fixture to check how typed names, lookup dialogs and the
 * product search fill in the seller, buyer and product fields. init builds a fresh fixture for
 * each slot and cleanup drops it, so nothing typed or registered carries over between slots or
 * data rows. Many slots first open a new slip in line-entry mode, type into a cell, then leave it
 * with Tab or press Return. They then compare row values, the member table, the focused widget and
 * the scripted messages that verifyMessages checks.
 */
#include "data/schema.h"
#include "screen_test.h"
#include "shell/db_edit.h"
#include "slip_entry_fixture.h"
#include "slips/slip_header_panel.h"
#include "slips/slip_line_rows.h"
#include "test_support.h"

#include <QLocale>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace schema = krb::schema;
using krb::SlipPageTransfer;
using krb::TfrmGTN1000;
using krb::test::focused;
using krb::test::press;
using krb::test::verifyMessages;
using Kind = krb::test::ScriptedMessages::Kind;

namespace {

// Column indices into the line rows, used with cell() to reach a row's product name, quantity and
// buyer editors.
constexpr int kName = SlipPageTransfer::Name;
constexpr int kQuantity = SlipPageTransfer::Quantity;
constexpr int kBuyer = SlipPageTransfer::Buyer;

// Row field names for the buyer's code, full name and short name; buyer() reads them in this
// order, so every expected triple below is listed the same way.
const QString kCode = schema::keisan::BaibaiCD;
const QString kFullName = schema::keisan::BaibaiNM;
const QString kAbbr = schema::keisan::BaibaiRyakusyo;

}  // namespace

class TestSlipLookups : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void buyerByShortName_data();
    void buyerByShortName();
    void sellerByShortName_data();
    void sellerByShortName();
    void resolutionFailure_data();
    void resolutionFailure();
    void sellerLookupOnEnter_data();
    void sellerLookupOnEnter();
    void buyerLookupOnEnter_data();
    void buyerLookupOnEnter();
    void productSearch_data();
    void productSearch();
    void productSearchButton();
    void typingReplacesWhatALookupFilled_data();
    void typingReplacesWhatALookupFilled();
    void typingOverResolvedBuyer_data();
    void typingOverResolvedBuyer();
    void typingOverResolvedSeller();

private:
    // Both helpers go through m_fx, so they are only valid between init and cleanup.
    TfrmGTN1000& screen() { return m_fx->screen(); }
    krb::DbEdit* cell(int r, int column) const { return m_fx->cell(r, column); }
    void openNewSlip();
    // Types text into row r's buyer cell and leaves it with Tab.
    void enterBuyer(int r, const QString& text);
    // Returns row r's buyer as code, full name and short name.
    QStringList buyer(int r);

    // Owned fixture holding the screen and its scripted environment; it is replaced for each slot.
    std::unique_ptr<krb::test::SlipEntryFixture> m_fx;
};

void TestSlipLookups::init()
{
    // A fresh fixture per slot is what lets buyerByShortName expect a member count of 3 again
    // after a data row that registered a fourth member.
    m_fx = std::make_unique<krb::test::SlipEntryFixture>();
}

void TestSlipLookups::cleanup()
{
    m_fx.reset();
}

// Opens the screen and a slip for seller 山田 dated 20240406; the mode check stops the slot early if
// line entry was not reached, since every later step types into line cells.
void TestSlipLookups::openNewSlip()
{
    m_fx->open();
    m_fx->openSlip(QStringLiteral("山田"), QStringLiteral("20240406"));
    QCOMPARE(screen().mode(), TfrmGTN1000::Mode::LineEntry);
}

void TestSlipLookups::enterBuyer(int r, const QString& text)
{
    // Focus first, then retype and Tab: the buyer is resolved when the cell is left, not while
    // typing.
    cell(r, kBuyer)->setFocus(Qt::OtherFocusReason);
    m_fx->retype(text);
    press(Qt::Key_Tab);
}

QStringList TestSlipLookups::buyer(int r)
{
    return {m_fx->rowValue(r, kCode), m_fx->rowValue(r, kFullName), m_fx->rowValue(r, kAbbr)};
}

void TestSlipLookups::buyerByShortName_data()
{
    QTest::addColumn<QString>("before");  // a buyer resolved earlier in the cell
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("resolved");  // code, name, short name
    QTest::addColumn<int>("members");

    // Example: typing the full name 鈴木花子 resolves to 00000002, and the cell then shows the short
    // name 鈴木.
    const QStringList suzuki{"00000002", "鈴木花子", "鈴木"};
    QTest::newRow("short name") << "" << "鈴木" << suzuki << 3;
    QTest::newRow("full name gives the short name") << "" << "鈴木花子" << suzuki << 3;
    QTest::newRow("full-width space removed")
        << "" << "佐　藤" << QStringList{"00000003", "佐藤一郎", "佐藤"} << 3;
    // An unknown name is registered as a new member with the next code, 00000004, raising the
    // count from 3 to 4.
    QTest::newRow("unknown name registers a member")
        << "" << "田村" << QStringList{"00000004", "田村", "田村"} << 4;
    // The outer half-width blanks are trimmed but the inner one is kept, so " 佐 藤 " matches no
    // member and is registered as "佐 藤".
    QTest::newRow("half-width blank inside stays")
        << "" << " 佐 藤 " << QStringList{"00000004", "佐 藤", "佐 藤"} << 4;
    // 鈴木 is resolved first, then the emptied cell clears all three buyer fields without
    // registering anyone.
    QTest::newRow("emptied cell clears the buyer") << "鈴木" << "" << QStringList{"", "", ""} << 3;
}

void TestSlipLookups::buyerByShortName()
{
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QStringList, resolved);
    QFETCH(int, members);

    openNewSlip();
    // An earlier resolution is only made for rows that test clearing an existing buyer.
    if (!before.isEmpty()) enterBuyer(3, before);
    enterBuyer(3, typed);
    verifyMessages(m_fx->env.messages);
    QCOMPARE(buyer(3), resolved);
    // The cell itself ends up showing the short name, not what was typed.
    QCOMPARE(cell(3, kBuyer)->text(), resolved[2]);
    krb::ClientTable& table = m_fx->env.tables.cdsMainKaiin;
    QCOMPARE(table.RecordCount(), members);
    // Only the rows that registered a member check the new record, including its audit fields
    // ZENKEN and SERVER taken from the fixture environment.
    if (members == 4) {
        QVERIFY(table.Locate(schema::kaiin::KaiinCD, QStringLiteral("00000004")));
        QCOMPARE(table.FieldByName(schema::kaiin::KaiinNM).AsString(), resolved[1]);
        QCOMPARE(table.FieldByName(schema::audit::TorokuTantoCD).AsString(),
                 QStringLiteral("ZENKEN"));
        QCOMPARE(table.FieldByName(schema::audit::TorokuPcNM).AsString(), QStringLiteral("SERVER"));
    }
}

void TestSlipLookups::sellerByShortName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("resolved");

    QTest::newRow("full name") << "山田太郎" << QStringList{"00000001", "山田太郎", "山田"};
    QTest::newRow("full-width space") << "山　田" << QStringList{"00000001", "山田太郎", "山田"};
    QTest::newRow("new member") << "新顔" << QStringList{"00000004", "新顔", "新顔"};
}

void TestSlipLookups::sellerByShortName()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, resolved);

    // Only open() is used, since this slot keys the seller in the header instead of opening a
    // slip.
    m_fx->open();
    krb::SlipHeaderPanel* header = screen().header();
    header->dedKaiin()->setFocus(Qt::OtherFocusReason);
    m_fx->retype(typed);
    press(Qt::Key_Tab);
    // Leaving the seller field with Tab moves the focus on to the slip date.
    QCOMPARE(focused(), header->dedDempyoBi());
    // The resolved seller is read back from cdsSearch rather than from the line rows.
    krb::ClientTable& search = screen().tables().cdsSearch;
    const QStringList got{search.FieldByName(schema::kaiin::KaiinCD).AsString(),
                          search.FieldByName(schema::kaiin::KaiinNM).AsString(),
                          search.FieldByName(schema::kaiin::KaiinRyakusyo).AsString()};
    QCOMPARE(got, resolved);
    QCOMPARE(header->dedKaiin()->text(), resolved[2]);
    QCOMPARE(header->dedKaiinMei()->text(), resolved[1]);
    verifyMessages(m_fx->env.messages);
}

void TestSlipLookups::resolutionFailure_data()
{
    QTest::addColumn<int>("result");
    // -999 is expected to show the session-lost message; any other failing result, here -9, goes
    // through the error dialog with the service's code and text.
    QTest::newRow("connection lost") << -999;
    QTest::newRow("errors") << -9;
}

void TestSlipLookups::resolutionFailure()
{
    QFETCH(int, result);
    openNewSlip();
    // 鈴木 resolves normally before the failure is forced, so the final check shows that a failed
    // lookup clears an already resolved buyer.
    enterBuyer(2, QStringLiteral("鈴木"));
    m_fx->env.service.force(krb::requests::FindOrAddKaiin, result);
    m_fx->env.service.setError(
        QStringLiteral("E09999"), QStringLiteral("会員を検索できません。"));
    // Both expectations are set before the second entry, because the failure is reported while 佐藤
    // is being resolved.
    QStringList shown;
    if (result == -999)
        m_fx->env.messages.expect(Kind::Error, QStringLiteral("サーバーとのセッションが切断されました。再実行して下さい。"));
    else
        m_fx->env.expectErrorDialog(&shown);
    enterBuyer(2, QStringLiteral("佐藤"));
    verifyMessages(m_fx->env.messages);
    QCOMPARE(buyer(2), QStringList({"", "", ""}));
    if (result != -999)
        QCOMPARE(shown, QStringList{QStringLiteral("E09999|会員を検索できません。")});
}

void TestSlipLookups::sellerLookupOnEnter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("lookup");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("seller");  // the header's short name afterwards

    // Return opens the member lookup only on an empty field; with 佐藤 typed it resolves the name
    // directly and no dialog is scripted.
    QTest::newRow("chosen") << "" << true << "00000002" << "鈴木";
    QTest::newRow("nothing chosen") << "" << true << "" << "";
    QTest::newRow("typed name: no lookup") << "佐藤" << false << "" << "佐藤";
}

void TestSlipLookups::sellerLookupOnEnter()
{
    QFETCH(QString, typed);
    QFETCH(bool, lookup);
    QFETCH(QString, choice);
    QFETCH(QString, seller);

    m_fx->open();
    krb::SlipHeaderPanel* header = screen().header();
    header->dedKaiin()->setFocus(Qt::OtherFocusReason);
    if (!typed.isEmpty()) m_fx->retype(typed);
    // Scripts the lookup dialog's answer; an empty choice stands for closing it with nothing
    // chosen.
    if (lookup) m_fx->expectMemberLookup(choice);
    press(Qt::Key_Return);
    // The focus the lookup leaves only arrives once the window is active again, so activation must
    // succeed before focus is checked.
    QVERIFY(m_fx->activate());
    verifyMessages(m_fx->env.messages);
    QCOMPARE(focused(), header->dedDempyoBi());
    QCOMPARE(screen().tables().cdsSearch.FieldByName(schema::kaiin::KaiinRyakusyo).AsString(),
             seller);
    // The full-name field is empty exactly when the resolved short name is.
    QCOMPARE(header->dedKaiinMei()->text().isEmpty(), seller.isEmpty());
}

void TestSlipLookups::buyerLookupOnEnter_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("before");  // a buyer entered first and then emptied
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QStringList>("resolved");
    QTest::addColumn<int>("next");  // row whose product name has the focus

    // After a lookup the focus goes to the next row's product name, 3 to 4; on row 25 it stays on
    // the same row.
    QTest::newRow("chosen") << 3 << "" << "00000003"
                            << QStringList{"00000003", "佐藤一郎", "佐藤"} << 4;
    QTest::newRow("nothing chosen") << 3 << "" << "" << QStringList{"", "", ""} << 4;
    QTest::newRow("row 25 stays") << 25 << "" << "00000002"
                                  << QStringList{"00000002", "鈴木花子", "鈴木"} << 25;
    // 佐藤 is resolved and the cell emptied without leaving it, so Return sees an empty cell, opens
    // the lookup and, with nothing chosen, clears the buyer.
    QTest::newRow("emptied, nothing chosen") << 3 << "佐藤" << "" << QStringList{"", "", ""}
                                             << 4;
}

void TestSlipLookups::buyerLookupOnEnter()
{
    QFETCH(int, row);
    QFETCH(QString, before);
    QFETCH(QString, choice);
    QFETCH(QStringList, resolved);
    QFETCH(int, next);

    openNewSlip();
    if (!before.isEmpty()) {
        enterBuyer(row, before);
        // Refocusing and retyping nothing empties the cell but keeps the focus there, so no Tab
        // resolves the empty text.
        cell(row, kBuyer)->setFocus(Qt::OtherFocusReason);
        m_fx->retype({});
    }
    cell(row, kBuyer)->setFocus(Qt::OtherFocusReason);
    m_fx->expectMemberLookup(choice);
    press(Qt::Key_Return);
    QVERIFY(m_fx->activate());
    verifyMessages(m_fx->env.messages);
    QCOMPARE(focused(), cell(next, kName));
    QCOMPARE(buyer(row), resolved);
}

void TestSlipLookups::productSearch_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QStringList>("row");  // code, name, price, quantity, buyer short name

    // Choosing a product sets quantity 1 and clears the buyer's short name; a price that is no
    // number or above the line's limit leaves the price blank.
    QTest::newRow("the seller's product")
        << "000002" << QStringList{"000002", "花瓶", "2000", "1", ""};
    QTest::newRow("a product of no seller")
        << "000001" << QStringList{"000001", "大皿", "1500", "1", ""};
    QTest::newRow("nothing chosen") << "" << QStringList{"", "", "", "", "鈴木"};
    QTest::newRow("a price that is no number")
        << "000005" << QStringList{"000005", "屏風", "", "1", ""};
    QTest::newRow("a price above the line's limit")
        << "000006" << QStringList{"000006", "茶碗", "", "1", ""};
}

void TestSlipLookups::productSearch()
{
    QFETCH(QString, choice);
    QFETCH(QStringList, row);

    openNewSlip();
    // A buyer is resolved first so the product rows can show whether choosing a product clears it.
    enterBuyer(3, QStringLiteral("鈴木"));
    cell(3, kName)->setFocus(Qt::OtherFocusReason);
    QStringList listed;
    m_fx->expectProductSearch(choice, &listed);
    press(Qt::Key_Return);
    QVERIFY(m_fx->activate());
    verifyMessages(m_fx->env.messages);
    // Narrowed to 山田's products and those of no seller.
    QCOMPARE(listed, QStringList({"000001", "000002", "000004", "000005", "000006"}));
    const QStringList columns{schema::keisan::SyohinCD, schema::keisan::SyohinNM,
                              schema::keisan::Tanka, schema::keisan::Suryo,
                              schema::keisan::BaibaiRyakusyo};
    QStringList got;
    for (const QString& c : columns) got << m_fx->rowValue(3, c);
    QCOMPARE(got, row);
    QCOMPARE(focused(), cell(3, kQuantity));
    // With nothing chosen the row is left as it was, so the calculated fields are not checked.
    if (choice.isEmpty()) return;
    // The buyer's code is cleared along with its short name.
    QCOMPARE(m_fx->rowValue(3, kCode), QString());
    // The page is calculated at once: the amount (price × 1) and the page total show it.
    const QString price = row[2];
    // Example: 000002 at 2000 gives an amount of "2000" and a purchase total of "2,000" in English
    // grouping; a blank price gives "0" for both.
    QCOMPARE(m_fx->rowValue(3, schema::keisan::Kingaku),
             price.isEmpty() ? QStringLiteral("0") : price);
    QCOMPARE(screen().total(schema::slipTotals::KaiageGokei)->text(),
             price.isEmpty() ? QStringLiteral("0")
                             : QLocale(QLocale::English).toString(price.toInt()));
    // The line number for row 3 is 103; productSearchButton expects 105 for row 5.
    QCOMPARE(m_fx->rowValue(3, schema::keisan::MeisaiGyoban), QStringLiteral("103"));
    // Choosing a product also fills the staff short name and the fixture's organizer.
    QCOMPARE(m_fx->rowValue(3, schema::keisan::TantoRyakusyo), QStringLiteral("田中"));
    QCOMPARE(m_fx->rowValue(3, schema::keisan::ShusaiNM), krb::test::SlipEntryFixture::kOrganizer);
}

void TestSlipLookups::productSearchButton()
{
    openNewSlip();
    cell(5, kName)->setFocus(Qt::OtherFocusReason);
    m_fx->expectProductSearch(QStringLiteral("000001"));
    // The button runs the same search for the focused row as Return does, with no activation step
    // before the check.
    QTest::mouseClick(screen().btnSyohinKensak(), Qt::LeftButton);
    verifyMessages(m_fx->env.messages);
    QCOMPARE(m_fx->rowValue(5, schema::keisan::SyohinNM), QStringLiteral("大皿"));
    QCOMPARE(m_fx->rowValue(5, schema::keisan::MeisaiGyoban), QStringLiteral("105"));
}

// The focus a lookup leaves arrives when the window is active again; the text it finds is
// still wholly selected, so what is typed replaces it.
void TestSlipLookups::typingReplacesWhatALookupFilled_data()
{
    QTest::addColumn<bool>("product");  // the product search, else the seller lookup

    QTest::newRow("quantity after the product search") << true;
    QTest::newRow("date after the member lookup") << false;
}

void TestSlipLookups::typingReplacesWhatALookupFilled()
{
    QFETCH(bool, product);

    krb::DbEdit* target = nullptr;
    if (product) {
        openNewSlip();
        cell(3, kName)->setFocus(Qt::OtherFocusReason);
        m_fx->expectProductSearch(QStringLiteral("000001"));
        target = cell(3, kQuantity);
    } else {
        m_fx->open();
        screen().header()->dedKaiin()->setFocus(Qt::OtherFocusReason);
        m_fx->expectMemberLookup(QStringLiteral("00000002"));
        target = screen().header()->dedDempyoBi();
    }
    press(Qt::Key_Return);
    QVERIFY(m_fx->activate());
    verifyMessages(m_fx->env.messages);
    QCOMPARE(focused(), target);
    QVERIFY(!target->text().isEmpty());
    // The whole text is selected, which is why the keys typed next replace it instead of adding to
    // it.
    QCOMPARE(target->selectedText(), target->text());

    // Example: 3 replaces the default quantity 1 of product 000001 at 1500, so the amount becomes
    // 3 × 1500 = 4500; the date 20240406 is stored as 2024/04/06.
    QTest::keyClicks(target, product ? QStringLiteral("3") : QStringLiteral("20240406"));
    press(Qt::Key_Tab);
    if (product) {
        QCOMPARE(m_fx->rowValue(3, schema::keisan::Suryo), QStringLiteral("3"));
        QCOMPARE(m_fx->rowValue(3, schema::keisan::Kingaku), QStringLiteral("4500"));
    } else {
        QCOMPARE(screen().tables().cdsSearch.FieldByName(schema::keisan::DempyoBi).AsString(),
                 QStringLiteral("2024/04/06"));
    }
}

void TestSlipLookups::typingOverResolvedBuyer_data()
{
    // Typing a character or an arrow key over a resolved buyer clears the triple at once; Tab
    // moves the focus away, so the resolution stays.
    QTest::addColumn<int>("key");  // Qt::Key_unknown: types the character
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("after");  // code, name, short name before leaving

    QTest::newRow("a character") << int(Qt::Key_unknown) << "田"
                                 << QStringList{"", "", ""};
    QTest::newRow("an arrow key") << int(Qt::Key_Left) << "" << QStringList{"", "", ""};
    QTest::newRow("Tab never reaches the cell")
        << int(Qt::Key_Tab) << "" << QStringList{"00000002", "鈴木花子", "鈴木"};
}

void TestSlipLookups::typingOverResolvedBuyer()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(QStringList, after);

    openNewSlip();
    enterBuyer(2, QStringLiteral("鈴木"));
    cell(2, kBuyer)->setFocus(Qt::OtherFocusReason);
    // A text row types the characters into the cell; any other row sends the single key to
    // whatever has the focus.
    if (key == Qt::Key_unknown) krb::test::typeText(cell(2, kBuyer), text);
    else press(Qt::Key(key));
    QCOMPARE(buyer(2), after);
    if (key == Qt::Key_unknown) QCOMPARE(cell(2, kBuyer)->text(), text);
}

void TestSlipLookups::typingOverResolvedSeller()
{
    m_fx->open();
    // Keying seller and date lists one slip, 新規; typing over the resolved seller then clears its
    // code and name and empties that list.
    m_fx->keyHeader(QStringLiteral("山田"), QStringLiteral("20240405"));
    QCOMPARE(m_fx->slipNumbers(), QStringList{QStringLiteral("新規")});
    krb::DbEdit* seller = screen().header()->dedKaiin();
    seller->setFocus(Qt::OtherFocusReason);
    krb::test::typeText(seller, QStringLiteral("x"));
    krb::ClientTable& search = screen().tables().cdsSearch;
    QCOMPARE(search.FieldByName(schema::kaiin::KaiinCD).AsString(), QString());
    QCOMPARE(search.FieldByName(schema::kaiin::KaiinNM).AsString(), QString());
    QCOMPARE(seller->text(), QStringLiteral("x"));
    QVERIFY(m_fx->slipNumbers().isEmpty());
}

QTEST_MAIN(TestSlipLookups)
#include "tst_slip_lookups.moc"
