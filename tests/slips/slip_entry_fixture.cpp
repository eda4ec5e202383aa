/*
 * Builds the slip entry screen for tests and drives it the way a user would. The constructor fills
 * the member and product masters and sets the current organizer and staff. open() then creates the
 * screen with a fixed 5 percent rate, the environment's member lookup and the fixture's own
 * product search. The key helpers only set a starting focus and then press keys, so they depend on
 * the screen moving focus on Enter in a fixed order. storeLine writes rows straight into the
 * shared statement table, which stored() reads back.
 */
#include "slip_entry_fixture.h"

#include "data/schema.h"
#include "shell/db_edit.h"
#include "shell/db_lookup_combo.h"
#include "slips/slip_header_panel.h"
#include "slips/slip_line_rows.h"
#include "test_support.h"

#include <QTableView>
#include <QTest>

namespace krb::test {

namespace {

// Builds one product master row: code, name, reading and price as given, then two zero columns,
// then the seller's code, name and abbreviation, which come from a default-constructed Member when
// no seller is passed.
QStringList product(const char* code, const char* name, const char* reading, const char* price,
                    const Member& seller = {})
{
    return masterRow({QString::fromLatin1(code), QString::fromUtf8(name),
                      QString::fromUtf8(reading), QString::fromUtf8(price), QStringLiteral("0"),
                      QStringLiteral("0"), seller.code, seller.name, seller.abbr});
}

// Ignores its argument and gives the same 5 percent for every call. Both the screen and storeLine
// use it, so stored commissions are figured at the same rate the screen uses.
CommissionRate rateOfFivePercent(const QString&)
{
    return CommissionRate::fromPercent(Currency::fromInt(5));
}

}  // namespace

const QString SlipEntryFixture::kOrganizer = QStringLiteral("あおば交換会");
const QString SlipEntryFixture::kDate = QStringLiteral("2024/04/05");

SlipEntryFixture::SlipEntryFixture()
{
    // members[0] and members[1] become sellers below, so sampleMembers must return at least two.
    const QList<Member> members = sampleMembers();
    fillMembers(env.tables.cdsMainKaiin, members);
    fillTable(env.tables.cdsMainSyohn,
              {product("000001", "大皿", "ｵｵｻﾞﾗ", "1500"),
               product("000002", "花瓶", "ｶﾋﾞﾝ", "2000", members[0]),
               product("000003", "掛軸", "ｶｹｼﾞｸ", "3000", members[1]),
               product("000004", "古書", "ｺｼｮ", "800"),
               // Prices a line cannot take: free text, and above the line's limit.
               product("000005", "屏風", "ﾋﾞｮｳﾌﾞ", "時価", members[0]),
               product("000006", "茶碗", "ﾁｬﾜﾝ", "12000000", members[0])});
    env.app.CurShusaiNM = kOrganizer;
    env.app.CurTantoCD = QStringLiteral("0001");
    env.app.CurTantoNM = QStringLiteral("田中一郎");
    env.app.CurTantoRyakusyo = QStringLiteral("田中");
    // Made once per fixture and handed to each screen through a getter, so expectProductSearch can
    // reach its grid. The getter it is given returns null.
    productSearch = std::make_unique<TfrmGTN1310>(env.context(), [] { return nullptr; });
}

// Releases the screen before the other members, since it was built on env's context and its getter
// refers to productSearch.
SlipEntryFixture::~SlipEntryFixture()
{
    m_screen.reset();
}

// Each call replaces any earlier screen. The member-lookup getter reads env anew each time the
// screen calls it.
TfrmGTN1000& SlipEntryFixture::open(bool waitActive)
{
    m_screen = std::make_unique<TfrmGTN1000>(
        env.context(), rateOfFivePercent, [this] { return env.memberLookup(); },
        [this] { return productSearch.get(); });
    m_screen->show();
    if (waitActive) activate();
    return *m_screen;
}

// Returns whether the screen became the active window within QTest's default wait.
bool SlipEntryFixture::activate()
{
    m_screen->activateWindow();
    return QTest::qWaitForWindowActive(m_screen.get());
}

void SlipEntryFixture::storeLine(const QString& slipNo, const QString& lineNo,
                                 const QString& product, const QString& quantity,
                                 const QString& price, const QString& buyer)
{
    // price must parse, and so must quantity when given, because both parse results are
    // dereferenced. With no quantity the amount is the unit price; with price 1500 and quantity 3
    // it is 4500, and the commission is 5 percent of that, 225.
    const Currency unitPrice = *Currency::parse(price);
    const Currency amount =
        quantity.isEmpty() ? unitPrice : *unitPrice.checkedMultiply(*Currency::parse(quantity));
    StatementLine line;
    line.organizer = kOrganizer;
    line.date = kDate;
    line.slip = slipNo;
    line.lineNo = lineNo;
    // The seller is the sample member found by that key. The buyer is the matching sample member,
    // or else a Member whose third field holds the buyer text.
    line.soldBy(*sampleMember(QStringLiteral("山田")));
    line.boughtBy(sampleMember(buyer).value_or(Member{{}, {}, buyer}));
    line.product = product;
    line.quantity = quantity;
    line.price = price;
    line.amount = amount.toString();
    line.commission = rateOfFivePercent({}).appliedTo(amount)->toString();
    line.staffCode = env.app.CurTantoCD;
    line.staffName = env.app.CurTantoNM;
    ClientTable& statements = env.tables.cdsMainKeisan;
    appendStatementLine(statements, line);
    // As this user left it, so an unchanged line compares equal after a page turn.
    statements.Locate(QStringLiteral("伝票番号;明細行番"), QVariantList{slipNo, lineNo});
    // Reopens the row just appended and fills the staff abbreviation and the updating user and PC
    // from the app state.
    statements.Edit();
    statements.FieldByName(schema::keisan::TantoRyakusyo).SetAsString(env.app.CurTantoRyakusyo);
    statements.FieldByName(schema::audit::KoshinTantoCD).SetAsString(env.app.UserCD);
    statements.FieldByName(schema::audit::KoshinPcNM).SetAsString(env.app.PcName);
    statements.Post();
}

void SlipEntryFixture::keyHeader(const QString& seller, const QString& date)
{
    // Focus goes straight to the member field. Each Enter relies on the header passing focus on,
    // first to the date and then to the slip-number field.
    m_screen->header()->dedKaiin()->setFocus(Qt::OtherFocusReason);
    retype(seller);
    press(Qt::Key_Return);
    retype(date);
    press(Qt::Key_Return);
}

void SlipEntryFixture::openSlip(const QString& seller, const QString& date, const QString& slipNo)
{
    keyHeader(seller, date);
    // The first entry is current already; choosing another in the drop-down returns the
    // focus to the slip-number field.
    DbLookupCombo* list = m_screen->header()->dcbDempyoNo();
    // An empty slipNo keeps the first entry. Otherwise its position in the combo's keys is the
    // number of Down presses; the third key needs two. Focus is moved to the list only when a move
    // is needed.
    const qsizetype index = slipNo.isEmpty() ? 0 : list->keys().indexOf(slipNo);
    Q_ASSERT(index >= 0);
    if (index > 0) list->setFocus(Qt::OtherFocusReason);
    for (qsizetype i = 0; i < index; ++i) QTest::keyClick(list, Qt::Key_Down);
    press(Qt::Key_Return);  // to the search button
    press(Qt::Key_Return);  // opens
}

void SlipEntryFixture::keyLine(int r, const QString& product, const QString& quantity,
                               const QString& price, const QString& amount, const QString& buyer)
{
    // Starts at the row's name cell and fills one field per Enter. An empty value leaves its field
    // as it is and only presses Enter.
    cell(r, SlipPageTransfer::Name)->setFocus(Qt::OtherFocusReason);
    for (const QString& value : {product, quantity, price, amount}) {
        if (!value.isEmpty()) retype(value);
        press(Qt::Key_Return);
    }
    // Without a buyer, focus is left where the fourth Enter put it.
    if (buyer.isEmpty()) return;
    retype(buyer);
    press(Qt::Key_Return);
}

DbEdit* SlipEntryFixture::cell(int r, int column) const
{
    return m_screen->lines()->cell(r, column);
}

QString SlipEntryFixture::rowValue(int r, const QString& column)
{
    return m_screen->tables().row(r).FieldByName(column).AsString();
}

QStringList SlipEntryFixture::slipNumbers()
{
    return columnValues(m_screen->tables().cdsDempyoNo, schema::keisan::DempyoNo);
}

QString SlipEntryFixture::stored(const QString& lineNo, const QString& column,
                                 const QString& slipNo)
{
    ClientTable& statements = env.tables.cdsMainKeisan;
    // Without slipNo only the line number is matched, so Locate stops on the first stored line
    // with that number when several slips share it.
    const bool found = slipNo.isEmpty() ? statements.Locate(schema::keisan::MeisaiGyoban, lineNo)
                                        : statements.Locate(QStringLiteral("伝票番号;明細行番"),
                                                            QVariantList{slipNo, lineNo});
    return found ? statements.FieldByName(column).AsString() : QStringLiteral("<none>");
}

void SlipEntryFixture::expectMemberLookup(const QString& code)
{
    // An unknown code answers with an empty Member, that is, with no choice.
    env.expectMemberLookup(sampleMember(code).value_or(Member{}));
}

void SlipEntryFixture::expectProductSearch(const QString& code, QStringList* listed)
{
    // Handles the next dialog that carries the product-search title. It waits for the dialog to
    // become active, records every first-column value, and remembers the row that equals code.
    env.messages.onDialog(
        [this, code, listed](QDialog& dialog) {
            dialog.activateWindow();
            if (!QTest::qWaitForWindowActive(&dialog)) return int(QDialog::Rejected);
            QTableView* grid = productSearch->grid();
            QAbstractItemModel* model = grid->model();
            int chosenRow = -1;
            for (int r = 0; r < model->rowCount(); ++r) {
                const QString shown = model->index(r, 0).data().toString();
                if (listed) *listed << shown;
                if (shown == code) chosenRow = r;
            }
            grid->setFocus();
            // F9 is pressed on the matching row and F12 when no row matches. The dialog's own
            // result is returned, and a dialog that never becomes active counts as rejected.
            if (chosenRow >= 0) {
                grid->setCurrentIndex(model->index(chosenRow, 0));
                QTest::keyClick(grid, Qt::Key_F9);
            } else {
                QTest::keyClick(grid, Qt::Key_F12);
            }
            return dialog.result();
        },
        QStringLiteral("商品マスタ照会"));
}

}  // namespace krb::test
