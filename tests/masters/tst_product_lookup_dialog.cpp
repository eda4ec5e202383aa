/*
 * Exercises the product lookup dialog TfrmGTN1310, which lists products for a seller and hands a
 * choice back through the AppState selection slots. init fills the product table with the sample
 * products and builds a product registration dialog TfrmGTN1320 and the lookup. Each is given a
 * callback yielding the next dialog: the member lookup for the registration, and the registration
 * for the lookup. runLookup registers a script as the handler of the dialog titled "商品マスタ照会" and
 * calls lookUp, whose bool tells whether a product was chosen. Tests cover which products a seller
 * sees, narrowing by typed text, choosing, held Enter keys, the shared sort setting, and
 * registering a product from inside the lookup.
 */
#include "data/schema.h"
#include "masters/product_lookup_dialog.h"
#include "masters/product_registration_dialog.h"
#include "masters/product_registration_screen.h"
#include "product_rows.h"
#include "screen_test_env.h"
#include "shell/db_edit.h"
#include "test_support.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <functional>
#include <memory>

namespace schema = krb::schema;
using Service = krb::test::FakeDataService;
using krb::TfrmGTN1310;
using krb::test::typeText;
using krb::test::verifyMessages;
using Kind = krb::test::ScriptedMessages::Kind;
using Answer = krb::MessageLayer::Answer;

namespace {

const QString kCode = schema::syohin::SyohinCD;
const QString kTitle = QStringLiteral("商品マスタ照会");

// Reads column 0, the code, of each grid model row, so the list follows the displayed order after
// sorting and narrowing.
QStringList shownCodes(TfrmGTN1310& lookup)
{
    QStringList codes;
    QAbstractItemModel* model = lookup.grid()->model();
    for (int r = 0; r < model->rowCount(); ++r) codes << model->index(r, 0).data().toString();
    return codes;
}

// The six selection slots in the order code, name, price, seller code, seller name and seller
// abbreviation, matching the banana list in choosing_data.
QStringList productSlots(const krb::AppState& app)
{
    return {app.SelSyohinCD,      app.SelSyohinNM,      app.SelSyohinTanka,
            app.SelSyohinKaiinCD, app.SelSyohinKaiinNM, app.SelSyohinKaiinRyakusyo};
}

}  // namespace

class TestProductLookupDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listsTheSellersAndCommonProducts_data();
    void listsTheSellersAndCommonProducts();
    void narrowing_data();
    void narrowing();
    void choosing_data();
    void choosing();
    void heldEnterChoosesNothing();
    void eachOpeningStartsUnnarrowed();
    void sortSetting_data();
    void sortSetting();
    void registrationThenRefetch();

private:
    // Opens the lookup for seller and runs script while it is shown; gives lookUp's answer.
    bool runLookup(const QString& seller, const std::function<void(TfrmGTN1310&)>& script);

    std::unique_ptr<krb::test::ScreenTestEnv> m_env;
    // The lookup's callback returns this pointer, so cleanup resets the lookup first, then the
    // registration, then the environment.
    std::unique_ptr<krb::TfrmGTN1320> m_registration;
    std::unique_ptr<TfrmGTN1310> m_lookup;
};

void TestProductLookupDialog::init()
{
    m_env = std::make_unique<krb::test::ScreenTestEnv>();
    krb::test::fillTable(m_env->tables.cdsMainSyohn, krb::test::sampleProducts());
    // The callbacks capture this and read the members only when called, so they see whatever
    // objects the current test built.
    m_registration = std::make_unique<krb::TfrmGTN1320>(
        m_env->context(), [this] { return m_env->memberLookup(); });
    m_lookup = std::make_unique<TfrmGTN1310>(m_env->context(),
                                             [this] { return m_registration.get(); });
}

void TestProductLookupDialog::cleanup()
{
    m_lookup.reset();
    m_registration.reset();
    m_env.reset();
}

bool TestProductLookupDialog::runLookup(const QString& seller,
                                        const std::function<void(TfrmGTN1310&)>& script)
{
    m_env->messages.onDialog(
        [this, script](QDialog& dialog) {
            // Q_ASSERT checks only in debug builds.
            Q_ASSERT(&dialog == m_lookup.get());
            dialog.activateWindow();
            // If the window never becomes active, the script is skipped and the dialog reports
            // Rejected.
            if (!QTest::qWaitForWindowActive(&dialog)) return int(QDialog::Rejected);
            script(*m_lookup);
            return dialog.result();
        },
        kTitle);
    // lookUp runs the dialog through the message layer, which calls the handler above, and reports
    // whether a product was chosen.
    return m_lookup->lookUp(seller);
}

void TestProductLookupDialog::listsTheSellersAndCommonProducts_data()
{
    QTest::addColumn<QString>("seller");
    QTest::addColumn<QStringList>("codes");  // in reading order

    // 山田 sees his own 000002 plus the common 000004 and 000001, in reading order ﾌﾞﾄﾞｳ, ﾐｶﾝ, ﾘﾝｺﾞ;
    // 鈴木 sees his 000003 instead.
    QTest::newRow("山田") << "山田" << QStringList{"000004", "000002", "000001"};
    // Blanks around the seller are stripped before matching.
    QTest::newRow("trimmed") << " 鈴木 " << QStringList{"000003", "000004", "000001"};
    QTest::newRow("no seller: all") << "" << QStringList{"000003", "000004", "000002", "000001"};
    QTest::newRow("unknown seller: common ones") << "佐藤" << QStringList{"000004", "000001"};
}

void TestProductLookupDialog::listsTheSellersAndCommonProducts()
{
    QFETCH(QString, seller);
    QFETCH(QStringList, codes);

    // "00" sorts by reading, as sortSetting_data shows.
    m_env->app.HyojiSettei[TfrmGTN1310::kSortSetting] = QStringLiteral("00");
    QStringList shown;
    QWidget* focus = nullptr;
    const bool chosen = runLookup(seller, [&](TfrmGTN1310& lookup) {
        shown = shownCodes(lookup);
        // Focus is sampled on entry and is expected on the grid.
        focus = QApplication::focusWidget();
        // F12 leaves without a choice, so lookUp gives false.
        QTest::keyClick(lookup.grid(), Qt::Key_F12);
    });
    verifyMessages(m_env->messages);
    QVERIFY(!chosen);
    QCOMPARE(shown, codes);
    QCOMPARE(focus, m_lookup->grid());
    // Exactly one request, the product search, is sent for the opening.
    QCOMPARE(m_env->service.requests, QStringList{Service::name(krb::requests::FindSyohin)});
}

void TestProductLookupDialog::narrowing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("codes");  // code order

    // ﾝ occurs in the readings ﾘﾝｺﾞ and ﾐｶﾝ.
    QTest::newRow("reading fragment") << "ﾝ" << QStringList{"000001", "000002"};
    QTest::newRow("name fragment") << "ぶど" << QStringList{"000004"};
    QTest::newRow("blanks around are trimmed") << " ﾐｶ " << QStringList{"000002"};
    // Reading ﾘﾝｺﾞ and name りんご meet only across the line break.
    QTest::newRow("no match across the two") << "ﾞり" << QStringList{};
    // Blanks alone trim to nothing, and the full list is shown.
    QTest::newRow("blank shows all") << "  " << QStringList{"000001", "000002", "000003",
                                                           "000004"};
}

void TestProductLookupDialog::narrowing()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, codes);

    // "01" sorts by code, so each expected list is in code order.
    m_env->app.HyojiSettei[TfrmGTN1310::kSortSetting] = QStringLiteral("01");
    QStringList narrowed, cleared;
    QWidget* afterEnter = nullptr;
    runLookup({}, [&](TfrmGTN1310& lookup) {
        lookup.searchBox()->setFocus();
        typeText(lookup.searchBox(), typed);
        narrowed = shownCodes(lookup);
        QTest::keyClick(lookup.searchBox(), Qt::Key_Return);
        afterEnter = QApplication::focusWidget();
        lookup.searchBox()->setFocus();
        // Selecting all and pressing Backspace empties the box, which restores the full list.
        lookup.searchBox()->selectAll();
        QTest::keyClick(lookup.searchBox(), Qt::Key_Backspace);
        cleared = shownCodes(lookup);
        QTest::keyClick(lookup.searchBox(), Qt::Key_F12);
    });
    verifyMessages(m_env->messages);
    QCOMPARE(narrowed, codes);
    // Enter goes on to the list only when it shows rows.
    QCOMPARE(afterEnter == m_lookup->grid(), !codes.isEmpty());
    QCOMPARE(cleared, (QStringList{"000001", "000002", "000003", "000004"}));
}

void TestProductLookupDialog::choosing_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("narrowTo");
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<QStringList>("slotValues");
    QTest::addColumn<bool>("stillOpen");

    // The banana row as productSlots reads it, from code to seller abbreviation.
    const QStringList banana{"000003", "バナナ", "120", "00000002", "鈴木青果", "鈴木"};
    QTest::newRow("F9") << int(Qt::Key_F9) << "ﾊﾞ" << true << banana << false;
    QTest::newRow("Enter in the list") << int(Qt::Key_Return) << "ﾊﾞ" << true << banana << false;
    // Both F12 and a failed F9 leave all six slots empty.
    QTest::newRow("F12 empties every slot")
        << int(Qt::Key_F12) << "ﾊﾞ" << false << QStringList(6, QString()) << false;
    // ｘ matches no product, so F9 has nothing to choose and the lookup stays open.
    QTest::newRow("F9 on an empty list stays")
        << int(Qt::Key_F9) << "ｘ" << false << QStringList(6, QString()) << true;
}

void TestProductLookupDialog::choosing()
{
    QFETCH(int, key);
    QFETCH(QString, narrowTo);
    QFETCH(bool, chosen);
    QFETCH(QStringList, slotValues);
    QFETCH(bool, stillOpen);

    bool openAfterKey = false;
    // Seller 鈴木 lists the banana 000003, and ﾊﾞ narrows the list to it.
    const bool result = runLookup(QStringLiteral("鈴木"), [&](TfrmGTN1310& lookup) {
        lookup.searchBox()->setFocus();
        typeText(lookup.searchBox(), narrowTo);
        lookup.grid()->setFocus();
        QTest::keyClick(lookup.grid(), Qt::Key(key));
        openAfterKey = lookup.isVisible();
        // Still open, so F12 is needed to end the dialog.
        if (openAfterKey) QTest::keyClick(lookup.grid(), Qt::Key_F12);
    });
    verifyMessages(m_env->messages);
    QCOMPARE(result, chosen);
    // The slots are compared even when nothing was chosen, and the lookup leaves them empty then.
    QCOMPARE(productSlots(m_env->app), slotValues);
    QCOMPARE(openAfterKey, stillOpen);
}

// What was typed to narrow the list last time does not hide anything the next time.
void TestProductLookupDialog::eachOpeningStartsUnnarrowed()
{
    m_env->app.HyojiSettei[TfrmGTN1310::kSortSetting] = QStringLiteral("01");
    // The first opening narrows to ぶどう; the second must show an empty box and all four products.
    runLookup({}, [&](TfrmGTN1310& lookup) {
        lookup.searchBox()->setFocus();
        typeText(lookup.searchBox(), QStringLiteral("ぶど"));
        QCOMPARE(shownCodes(lookup), QStringList{"000004"});
        QTest::keyClick(lookup.searchBox(), Qt::Key_F12);
    });
    QString searchText;
    QStringList shown;
    runLookup({}, [&](TfrmGTN1310& lookup) {
        searchText = lookup.searchBox()->text();
        shown = shownCodes(lookup);
        QTest::keyClick(lookup.grid(), Qt::Key_F12);
    });
    verifyMessages(m_env->messages);
    QCOMPARE(searchText, QString());
    QCOMPARE(shown, (QStringList{"000001", "000002", "000003", "000004"}));
}

void TestProductLookupDialog::heldEnterChoosesNothing()
{
    bool openAfterRepeat = false;
    const bool chosen = runLookup({}, [&](TfrmGTN1310& lookup) {
        // The caller's Enter is still down: only its repeats and its release arrive.
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyPress, QEvent::KeyRelease}) {
            // The last argument sets autorepeat on the presses only, so both presses count as
            // repeats and the release as a plain release.
            QKeyEvent repeat(type, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"),
                             type == QEvent::KeyPress);
            QApplication::sendEvent(lookup.grid(), &repeat);
            // After each repeated press, the lookup must still be open.
            if (type == QEvent::KeyPress) openAfterRepeat = lookup.isVisible();
        }
        // A fresh Return then chooses the current row, 000001.
        QTest::keyClick(lookup.grid(), Qt::Key_Return);
    });
    verifyMessages(m_env->messages);
    QVERIFY(openAfterRepeat);
    QVERIFY(chosen);
    QCOMPARE(m_env->app.SelSyohinCD, QStringLiteral("000001"));
}

void TestProductLookupDialog::sortSetting_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QStringList>("codes");

    // The setting strings "00", "01" and "02" pick reading, code and name order and check the
    // matching radio button.
    QTest::newRow("reading") << "00" << "rbnKana"
                             << QStringList{"000003", "000004", "000002", "000001"};
    QTest::newRow("code") << "01" << "rbnCode"
                          << QStringList{"000001", "000002", "000003", "000004"};
    // Name order follows the characters' code points: ぶ, み and り are hiragana and come before the
    // katakana バ.
    QTest::newRow("name") << "02" << "rbnName"
                          << QStringList{"000004", "000002", "000001", "000003"};
    // An unknown setting falls back to reading order.
    QTest::newRow("unknown: reading") << "05" << "rbnKana"
                                      << QStringList{"000003", "000004", "000002", "000001"};
}

void TestProductLookupDialog::sortSetting()
{
    QFETCH(QString, setting);
    QFETCH(QString, checked);
    QFETCH(QStringList, codes);

    m_env->app.HyojiSettei[TfrmGTN1310::kSortSetting] = setting;
    QStringList shown, afterClick;
    bool buttonChecked = false;
    QWidget* focus = nullptr;
    runLookup({}, [&](TfrmGTN1310& lookup) {
        buttonChecked = lookup.findChild<QRadioButton*>(checked)->isChecked();
        shown = shownCodes(lookup);
        // Clicking the name button re-sorts by name, moves focus to the grid and stores "02".
        QTest::mouseClick(lookup.nameButton(), Qt::LeftButton);
        afterClick = shownCodes(lookup);
        focus = QApplication::focusWidget();
        QTest::keyClick(lookup.grid(), Qt::Key_F12);
    });
    verifyMessages(m_env->messages);
    QVERIFY(buttonChecked);
    QCOMPARE(shown, codes);
    QCOMPARE(afterClick, (QStringList{"000004", "000002", "000001", "000003"}));
    QCOMPARE(focus, m_lookup->grid());
    // The click wrote "02" into the lookup's slot, and the next check shows it also went into the
    // product master's slot.
    QCOMPARE(m_env->app.HyojiSettei[TfrmGTN1310::kSortSetting], QStringLiteral("02"));
    QCOMPARE(m_env->app.HyojiSettei[2], QStringLiteral("02"));  // the product master's own
}

void TestProductLookupDialog::registrationThenRefetch()
{
    // Code order puts the new 000005 last.
    m_env->app.HyojiSettei[TfrmGTN1310::kSortSetting] = QStringLiteral("01");
    QStringList before, after;
    runLookup(QStringLiteral("山田"), [&](TfrmGTN1310& lookup) {
        before = shownCodes(lookup);
        // This handler is registered inside the lookup's script, for the registration dialog that
        // F1 on the grid opens.
        m_env->messages.onDialog(
            [this](QDialog& dialog) {
                auto* screen = m_registration->screen();
                Q_ASSERT(&dialog == m_registration.get());
                dialog.activateWindow();
                if (!QTest::qWaitForWindowActive(&dialog)) return int(QDialog::Rejected);
                // The registration opens with focus on its name field.
                QWidget* name = QApplication::focusWidget();
                Q_ASSERT(name == screen->nameEdit());
                typeText(name, QStringLiteral("メロン"));
                // The seller 山田 keeps the new product inside the lookup's list for 山田.
                screen->sellerEdit()->setFocus();
                typeText(screen->sellerEdit(), QStringLiteral("山田"));
                m_env->messages.expect(Kind::YesNo, QStringLiteral("更新します、宜しいですか？"),
                                      Answer::Yes);
                m_env->messages.expect(Kind::Notice, QStringLiteral("正常に更新されました。"));
                // F11 commits through the queued question and notice, and F12 then leaves from
                // wherever focus went.
                QTest::keyClick(screen->sellerEdit(), Qt::Key_F11);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
                return dialog.result();
            },
            QStringLiteral("商品登録"));
        QTest::keyClick(lookup.grid(), Qt::Key_F1);
        // After the registration closes, the lookup fetches again and lists the new 000005.
        after = shownCodes(lookup);
        QTest::keyClick(lookup.grid(), Qt::Key_F12);
    });
    verifyMessages(m_env->messages);
    QVERIFY(!m_registration->isVisible());
    QCOMPARE(before, (QStringList{"000001", "000002", "000004"}));
    QCOMPARE(after, (QStringList{"000001", "000002", "000004", "000005"}));
    // The newest stored product carries the typed seller abbreviation.
    QCOMPARE(
        krb::test::columnValues(m_env->tables.cdsMainSyohn, schema::syohin::KaiinRyakusyo).last(),
        QStringLiteral("山田"));
}

QTEST_MAIN(TestProductLookupDialog)
#include "tst_product_lookup_dialog.moc"
