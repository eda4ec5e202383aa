/*
 * Drives the tax-rate master screen TfrmGTN1400 through a MasterScreenDriver in Qt Test cases.
 * Each case stores rows in the driver's table, opens the screen and keys input with the
 * focus-following helpers. It then checks focus, field colours, list and stored values, and the
 * scripted messages. init builds a fresh driver for every case and cleanup drops it, so no state
 * passes from one case to the next; m_refills counts how often the refill callback handed to open
 * fires. Data-driven cases pair a _data method that fills QTest rows with a method that fetches
 * them, and the last case builds a real TMainForm to check which ways of leaving refill the rates
 * in force.
 */
#include "data/schema.h"
#include "master_screen_driver.h"
#include "masters/master_screens_registration.h"
#include "masters/tax_rate_master_screen.h"
#include "shell/db_edit.h"
#include "shell/main_form.h"
#include "test_support.h"

#include <QCheckBox>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <memory>

namespace schema = krb::schema;
using krb::FieldColour;
using krb::MasterScreen;
using krb::TfrmGTN1400;
using krb::test::focused;
using krb::test::press;
using krb::test::typeText;
using Driver = krb::test::MasterScreenDriver;
using CommitEnd = Driver::CommitEnd;
using Kind = Driver::Kind;
using Answer = Driver::Answer;

namespace {

// Field names of the rate table as the schema gives them, used with editValue, listValues and
// storedValues; the k...Edit strings below are the object names of the edit widgets, by which the
// driver finds, focuses and colours a field.
const QString kGyoNo = schema::zeiritsu::GyoBango;
const QString kStart = schema::zeiritsu::KaishiBi;
const QString kEnd = schema::zeiritsu::SyuryoBi;
const QString kNoEdit = QStringLiteral("dedGyoNo");
const QString kStartEdit = QStringLiteral("dedSTdate");
const QString kEndEdit = QStringLiteral("dedEDdate");
const QString kRateEdit = QStringLiteral("dedZeiRitsu");

// Builds one stored row through masterRow, in the column order number, in-use flag, percent,
// start, end; inUse is "1" or "0".
QStringList rate(const QString& no, const QString& inUse, const QString& percent,
                 const QString& start, const QString& end)
{
    return krb::test::masterRow({no, inUse, percent, start, end});
}

// 01 and 02 in use, 03 not in use; periods end to end.
QList<QStringList> standardRates()
{
    // The overlap rows of inputCheck_data are built against these bounds: 1997/04/01 is the
    // earliest start and 2029/12/31 the latest end, so a period from 2030/01/01 overlaps none of
    // them.
    return {rate("01", "1", "5", "1997/04/01", "2014/03/31"),
            rate("02", "1", "8", "2014/04/01", "2019/09/30"),
            rate("03", "0", "10", "2019/10/01", "2029/12/31")};
}

}  // namespace

class TestTaxRateMasterScreen : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensWithList();
    void numbering_data();
    void numbering();
    void datesTakeTheStrictRule();
    void storedDateIsEditedAsDigits();
    void inputCheck_data();
    void inputCheck();
    void checksOfStoredDates_data();
    void checksOfStoredDates();
    void ownPeriodNeverConflicts();
    void rateFieldRange_data();
    void rateFieldRange();
    void deleteAndClearFocusTheList();
    void addChangeDeleteCommitReload();
    void loadResult_data();
    void loadResult();
    void commitFailure_data();
    void commitFailure();
    void leavingRefillsRatesOnlyByF12_data();
    void leavingRefillsRatesOnlyByF12();

private:
    // Stores rows as the table contents before the screen opens; the default gives the three
    // standard rates.
    void open(const QList<QStringList>& rows = standardRates());
    // From the check box: ticks it when inUse, keys the period and the rate, leaves the
    // focus on "明細ｾｯﾄ".
    void keyRow(bool inUse, const QString& start, const QString& end, const QString& percent);
    // The driver's environment, holding the scripted messages, the forced service results and the
    // error-dialog capture.
    krb::test::ScreenTestEnv& env() { return m_master->env; }
    QPushButton* button(const char* name) const
    {
        return m_master->button(QString::fromLatin1(name));
    }

    // Rebuilt in init for each case and reset in cleanup.
    std::unique_ptr<Driver> m_master;
    // Set by open; null until a case opens the screen, and nulled again in cleanup.
    TfrmGTN1400* m_screen = nullptr;
    // Times the refill callback passed in open has fired; init sets it back to 0.
    int m_refills = 0;
};

void TestTaxRateMasterScreen::init()
{
    // Each case gets a fresh driver bound to the cdsMainZeikn table; the second argument is a
    // question text the driver is to expect, so a change to the screen's wording must be mirrored
    // here.
    m_master = std::make_unique<Driver>(&krb::MainTables::cdsMainZeikn,
                                        QStringLiteral("更新します、宜しいですか？"));
    m_refills = 0;
}

void TestTaxRateMasterScreen::cleanup()
{
    m_master.reset();
    m_screen = nullptr;
}

void TestTaxRateMasterScreen::open(const QList<QStringList>& rows)
{
    m_master->store(rows);
    // The lambda is the refill hook, counted so that cases can assert that committing or leaving
    // by Esc does not refill.
    m_screen = m_master->open<TfrmGTN1400>([this] { ++m_refills; });
}

void TestTaxRateMasterScreen::keyRow(bool inUse, const QString& start, const QString& end,
                                     const QString& percent)
{
    // Requires the focus on the check box, as open, takeRow and a successful set leave it; Space
    // toggles only when the box differs from inUse, so asking for the current state presses
    // nothing.
    QCOMPARE(focused(), m_screen->ckbUseFlg());
    if (inUse != m_screen->ckbUseFlg()->isChecked())
        QTest::keyClick(m_screen->ckbUseFlg(), Qt::Key_Space);
    // Return carries the focus from the check box into the period; the three enter calls then fill
    // start, end and rate in that order.
    press(Qt::Key_Return);
    m_master->enter(kStartEdit, start);
    m_master->enter(kEndEdit, end);
    m_master->enter(kRateEdit, percent);
    QCOMPARE(focused(), button("btnMesaiSet"));
}

void TestTaxRateMasterScreen::opensWithList()
{
    open();
    QCOMPARE(m_screen->windowTitle(), QStringLiteral("消費税率マスタメンテナンス"));
    QCOMPARE(m_master->identification(), QStringLiteral("PID：GTN1400 消費税率マスタメンテナンス"));
    // The four function-key buttons are found by object name and checked by caption.
    for (const auto& [name, caption] :
         {std::pair{"btnEscape", "ESC ： 入力中断"}, std::pair{"btnCancel", "F10 ： キャンセル"},
          std::pair{"btnKousin", "F11 ：  更　新"}, std::pair{"btnModoru", "F12 ： 戻　る"}})
        QCOMPARE(button(name)->text(), QString::fromUtf8(caption));
    QCOMPARE(m_master->columnTitles(),
             (QStringList{"更新順", "開始日", "終了日", "消費税率", "F"}));
    // Row 1, column 3 is the second stored row's rate, the "8" from standardRates.
    QCOMPARE(m_screen->gridModel()->index(1, 3).data().toString(), QStringLiteral("8"));
    QCOMPARE(m_screen->ckbUseFlg()->text(), QStringLiteral("有効"));
    // A new row starts not in use, and that alone is no edit.
    QVERIFY(!m_screen->ckbUseFlg()->isChecked());
    // The original copy holds flag "0" as well, so the unticked box matches it.
    QCOMPARE(m_screen->cdsDTLE_ORG.FieldByName(schema::zeiritsu::ShiyoFlag).AsString(),
             QStringLiteral("0"));
    // Input methods are off on the number, start and rate edits; the end edit is not checked here.
    for (const QString& edit : {kNoEdit, kStartEdit, kRateEdit})
        QVERIFY(!m_master->edit(edit)->testAttribute(Qt::WA_InputMethodEnabled));
    // Opening with data must raise no message.
    m_master->verifyMessages();
}

void TestTaxRateMasterScreen::numbering_data()
{
    QTest::addColumn<int>("rows");  // rows "01" to this number
    QTest::addColumn<QString>("next");

    // The next number is the highest stored one plus one, zero-padded to two digits: 9 rows give
    // "10".
    QTest::newRow("first row") << 0 << "01";
    QTest::newRow("after 09") << 9 << "10";
    // Once 99 is set, numbering the emptied edit area refuses at once.
    QTest::newRow("after 98") << 98 << "99";
    // An empty next marks the refusal case.
    QTest::newRow("past 99") << 99 << "";
}

void TestTaxRateMasterScreen::numbering()
{
    QFETCH(int, rows);
    QFETCH(QString, next);

    QList<QStringList> table;
    // Row n gets a one-day period n days after 2000/01/01 (n=1 gives 2000/01/02 to 2000/01/02), so
    // no two rows overlap and the 2030 row keyed below overlaps none.
    for (int n = 1; n <= rows; ++n) {
        const QDate day = QDate(2000, 1, 1).addDays(n);
        const QString date = day.toString(QStringLiteral("yyyy/MM/dd"));
        table << rate(QString::number(n).rightJustified(2, u'0'), "1", "5", date, date);
    }
    QStringList shown;
    // With 99 rows the dialog comes while the screen opens, so it must be expected before open.
    if (next.isEmpty()) env().expectErrorDialog(&shown);
    open(table);
    m_master->verifyMessages();
    QCOMPARE(m_screen->dedGyoNo()->text(), next);
    QCOMPARE(m_master->editValue(kGyoNo), next);
    QCOMPARE(focused(), m_screen->ckbUseFlg());
    if (next.isEmpty()) {
        QCOMPARE(
            shown,
            QStringList{QStringLiteral(
                "E00006|行番号が９９以上です、最大行番号または、行番号が９９を超えています。")});
        // The number field is marked in the error colour.
        QCOMPARE(m_master->colour(kNoEdit), FieldColour::Error);
    } else {
        keyRow(true, "20300101", "20301231", "10");
        // Setting row 99 raises a dialog as well, since the emptied area is then numbered past 99.
        if (next == QLatin1String("99")) env().expectErrorDialog(&shown);
        press(Qt::Key_Return);
        m_master->verifyMessages();
        // The new row enters the list under the predicted number.
        QCOMPARE(m_master->listValues(kGyoNo).last(), next);
        // Only the 99 case sees a dialog.
        QCOMPARE(shown.isEmpty(), next != QLatin1String("99"));
    }
}

// The cases of the date rule are the date field's; here only that the period dates take
// its strict form, which drops what was no date.
void TestTaxRateMasterScreen::datesTakeTheStrictRule()
{
    open();
    // Tab moves from the check box to the start date.
    QTest::keyClick(focused(), Qt::Key_Tab);
    // February 30 is no day, so leaving the field shows the info message, keeps the focus there
    // and empties the field.
    m_master->retype(kStartEdit, QStringLiteral("2019/2/30"));
    env().messages.expect(
        Kind::Info, QStringLiteral("変換できない日付形式、または変換不可の日付が入力されました。"));
    QTest::keyClick(focused(), Qt::Key_Tab);
    m_master->verifyMessages();
    QCOMPARE(focused(), m_screen->dedSTdate());
    QCOMPARE(m_screen->dedSTdate()->text(), QString());

    // Six digits are read as yymmdd: 991105 becomes 1999/11/05, both in the field and in the edit
    // row's value.
    typeText(m_screen->dedSTdate(), QStringLiteral("991105"));
    QTest::keyClick(focused(), Qt::Key_Tab);
    QCOMPARE(focused(), m_screen->dedEDdate());
    QCOMPARE(m_screen->dedSTdate()->text(), QStringLiteral("1999/11/05"));
    QCOMPARE(m_master->editValue(kStart), QStringLiteral("1999/11/05"));
    m_master->verifyMessages();
}

void TestTaxRateMasterScreen::storedDateIsEditedAsDigits()
{
    open();
    // Row 2 is the in-use "02" row; once taken, its number shows in the fixed colour.
    m_master->takeRow(2);
    QCOMPARE(focused(), m_screen->ckbUseFlg());
    QVERIFY(m_screen->ckbUseFlg()->isChecked());
    QCOMPARE(m_master->colour(kNoEdit), FieldColour::Fixed);
    // On entry the stored 2014/04/01 is shown as bare digits for editing.
    press(Qt::Key_Return);
    QCOMPARE(focused(), m_screen->dedSTdate());
    QCOMPARE(m_screen->dedSTdate()->text(), QStringLiteral("20140401"));
    // Left untouched, the stored date stays and is no edit.
    press(Qt::Key_Return);
    QCOMPARE(m_screen->dedSTdate()->text(), QStringLiteral("2014/04/01"));
    QCOMPARE(m_screen->dedEDdate()->text(), QStringLiteral("20190930"));
    // RowDiffers compares the edit row with its original copy, so an unchanged date counts as no
    // edit.
    QVERIFY(!krb::RowDiffers(m_screen->cdsDTLE, m_screen->cdsDTLE_ORG));
    m_master->verifyMessages();
}

void TestTaxRateMasterScreen::inputCheck_data()
{
    QTest::addColumn<int>("markDeleted");  // list row marked for deletion first; 0 none
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<QString>("error");    // empty: accepted
    QTest::addColumn<QStringList>("red");  // the first focused

    // Order and overlap errors turn both date fields red, and the focus goes to the start date.
    const QStringList dates{"dedSTdate", "dedEDdate"};
    const QString overlap = QStringLiteral("E00015|使用期間が重なっています。");
    const QString badRate = QStringLiteral("E00006|消費税率を( 99% )形式で入力してください。");

    // Whole rates such as 8 and 0 are taken, and a 2030 period clears every stored one.
    QTest::newRow("accepted") << 0 << "20300101"
                              << "20301231"
                              << "8"
                              << "" << QStringList();
    QTest::newRow("rate 0 accepted") << 0 << "20300101"
                                     << "20301231"
                                     << "0"
                                     << "" << QStringList();
    // Several fields wrong: only the first failing condition is reported.
    QTest::newRow("start missing, first of several")
        << 0 << ""
        << ""
        << "" << QStringLiteral("E00003|開始日を 西暦年月日で入力してください。")
        << QStringList{"dedSTdate"};
    QTest::newRow("end missing") << 0 << "20300101"
                                 << ""
                                 << "8"
                                 << QStringLiteral("E00004|終了日を 西暦年月日で入力してください。")
                                 << QStringList{"dedEDdate"};
    // Refused before any overlap is looked for.
    QTest::newRow("start after end")
        << 0 << "20290101"
        << "20280101"
        << "" << QStringLiteral("E00005|開始日 と　終了日の大小比較エラー。") << dates;
    // Periods that share a single day overlap, even against a row not in use: 2029/12/31 is where
    // row 03 ends, and 03 has flag "0".
    QTest::newRow("starts on the day another ends, not in use") << 0 << "20291231"
                                                                << "20301231"
                                                                << "8" << overlap << dates;
    // A one-day period starting on 2030/01/01 is accepted.
    QTest::newRow("starts the next day") << 0 << "20300101"
                                         << "20300101"
                                         << "8"
                                         << "" << QStringList();
    // 1997/04/01 is the start of row 01.
    QTest::newRow("ends on the day another starts") << 0 << "19900101"
                                                    << "19970401"
                                                    << "8" << overlap << dates;
    QTest::newRow("ends the day before another starts") << 0 << "19900101"
                                                        << "19970331"
                                                        << "8"
                                                        << "" << QStringList();
    QTest::newRow("inside another") << 0 << "20150101"
                                    << "20150131"
                                    << "8" << overlap << dates;
    QTest::newRow("around another") << 0 << "19900101"
                                    << "20400101"
                                    << "8" << overlap << dates;
    // Row 1 runs from 1997/04/01 to 2014/03/31; although it is marked for deletion, 1998 still
    // overlaps it.
    QTest::newRow("row marked for deletion still counts") << 1 << "19980101"
                                                          << "19981231"
                                                          << "8" << overlap << dates;
    // 100 is taken by the field itself (see rateFieldRange) but refused by this check, as are 8.5
    // and an empty rate.
    QTest::newRow("rate 100") << 0 << "20300101"
                              << "20301231"
                              << "100" << badRate << QStringList{"dedZeiRitsu"};
    QTest::newRow("rate 8.5") << 0 << "20300101"
                              << "20301231"
                              << "8.5" << badRate << QStringList{"dedZeiRitsu"};
    QTest::newRow("rate empty") << 0 << "20300101"
                                << "20301231"
                                << "" << badRate << QStringList{"dedZeiRitsu"};
}

void TestTaxRateMasterScreen::inputCheck()
{
    QFETCH(int, markDeleted);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, percent);
    QFETCH(QString, error);
    QFETCH(QStringList, red);

    open();
    // Deleting sends the focus to the list, so the focus is put back on the number edit, which
    // hands it on to the check box that keyRow needs.
    if (markDeleted > 0) {
        m_master->takeRow(markDeleted);
        m_master->deleteRow();
        QCOMPARE(m_master->listValue(markDeleted, schema::work::DeleteKB), QStringLiteral("1"));
        m_master->focus(kNoEdit);
    }
    keyRow(true, start, end, percent);
    QStringList shown;
    if (!error.isEmpty()) env().expectErrorDialog(&shown);
    // Return at the set button runs the input checks.
    press(Qt::Key_Return);
    m_master->verifyMessages();

    if (error.isEmpty()) {
        // Accepted: a fourth row "04", marked inserted and not deleted, is appended.
        QCOMPARE(m_master->listCount(), 4);
        QCOMPARE(m_master->listValues(kGyoNo).last(), QStringLiteral("04"));
        QCOMPARE(m_master->listValues(schema::work::InsertKB).last(), QStringLiteral("1"));
        QCOMPARE(m_master->listValues(schema::audit::SakujoFlag).last(), QStringLiteral("0"));
        // The edit area starts afresh, numbered from the new highest row.
        QCOMPARE(m_screen->dedGyoNo()->text(), QStringLiteral("05"));
        QCOMPARE(focused(), m_screen->ckbUseFlg());
        return;
    }
    QCOMPARE(shown, QStringList{error});
    // The first red field holds the focus; the rest are compared sorted, so their order in the
    // data does not matter.
    QCOMPARE(Driver::focusedName(), red.first());
    red.sort();
    QCOMPARE(m_master->redFields(), red);
    // A refused row leaves the list at three rows.
    QCOMPARE(m_master->listCount(), 3);
}

void TestTaxRateMasterScreen::checksOfStoredDates_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("field");

    // February 30 and month 13 are no dates.
    QTest::newRow("start no date") << "2030/02/30"
                                   << "2030/12/31"
                                   << "E00013|開始日が日付の形式でありません。"
                                   << "dedSTdate";
    QTest::newRow("end no date") << "2030/01/01"
                                 << "2030/13/01"
                                 << "E00014|終了日が日付の形式でありません。"
                                 << "dedEDdate";
}

void TestTaxRateMasterScreen::checksOfStoredDates()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, error);
    QFETCH(QString, field);

    // Only a stored row can hold such a date: the date fields refuse it when typed.
    QList<QStringList> rows = standardRates();
    // Row 04 is not in use and its period comes after all others, so only its stored bad date can
    // fail.
    rows << rate("04", "0", "8", start, end);
    open(rows);
    m_master->takeRow(4);
    // Ticking the box changes the row, so setting it goes through the checks.
    QTest::keyClick(m_screen->ckbUseFlg(), Qt::Key_Space);
    QStringList shown;
    env().expectErrorDialog(&shown);
    m_master->setEditRow();
    m_master->verifyMessages();
    QCOMPARE(shown, QStringList{error});
    QCOMPARE(Driver::focusedName(), field);
}

void TestTaxRateMasterScreen::ownPeriodNeverConflicts()
{
    open();
    // Row 02 gets a start inside its own old period, and it is set with no overlap error.
    m_master->takeRow(2);
    press(Qt::Key_Return);
    m_master->enter(kStartEdit, QStringLiteral("20140501"));
    // Two Returns pass over the end and the rate unchanged, and the set button then takes the row.
    Driver::pressEnter(2);
    Driver::enterAtSetButton();
    m_master->verifyMessages();
    QCOMPARE(m_master->listValue(2, kStart), QStringLiteral("2014/05/01"));
    // Only the changed row carries the mark "U".
    QCOMPARE(m_master->rowMarks(), (QStringList{"", "U", ""}));
}

void TestTaxRateMasterScreen::rateFieldRange_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("taken");

    QTest::newRow("negative") << "-1" << false;
    QTest::newRow("above 100") << "101" << false;
    QTest::newRow("100 itself") << "100" << true;
    QTest::newRow("10") << "10" << true;
}

void TestTaxRateMasterScreen::rateFieldRange()
{
    QFETCH(QString, typed);
    QFETCH(bool, taken);

    open();
    m_master->focus(kRateEdit);
    m_master->retype(kRateEdit, typed);
    // Out of range, the field shows an error naming the range and keeps the focus, and the edit
    // row's rate stays null.
    if (!taken) env().messages.expect(Kind::Error, QStringLiteral("0 から 100 の範囲"));
    press(Qt::Key_Return);
    m_master->verifyMessages();
    const krb::Field field = m_screen->cdsDTLE.FieldByName(schema::zeiritsu::Zeiritsu);
    if (taken) {
        // A taken value lands in the edit row as a number, and the focus moves to the set button.
        QCOMPARE(field.AsFloat(), typed.toDouble());
        QCOMPARE(focused(), button("btnMesaiSet"));
    } else {
        QVERIFY(field.IsNull());
        QCOMPARE(focused(), m_screen->dedZeiRitsu());
    }
}

void TestTaxRateMasterScreen::deleteAndClearFocusTheList()
{
    open();
    m_master->takeRow(3);
    // Deleting marks row 3 with DeleteKB "1" instead of removing it.
    m_master->deleteRow();
    QCOMPARE(m_master->listValue(3, schema::work::DeleteKB), QStringLiteral("1"));
    QCOMPARE(focused(), m_screen->grid());
    // The emptied edit area was not numbered, so taking a row asks nothing.
    QCOMPARE(m_screen->dedGyoNo()->text(), QString());
    // takeRowUnasked expects no discard question, which holds because the area was left
    // unnumbered.
    m_master->takeRowUnasked(1);
    QCOMPARE(m_screen->dedGyoNo()->text(), QStringLiteral("01"));

    // Ticking the box edits the loaded row, so clearing now asks the discard question; answered
    // yes, the area is emptied, unnumbered and unticked.
    env().messages.expect(Kind::YesNo, Driver::kDiscardQuestion, Answer::Yes);
    QTest::keyClick(m_screen->ckbUseFlg(), Qt::Key_Space);
    m_master->clearEditRow();
    m_master->verifyMessages();
    QCOMPARE(focused(), m_screen->grid());
    QCOMPARE(m_master->editValue(kGyoNo), QString());
    QVERIFY(!m_screen->ckbUseFlg()->isChecked());
}

void TestTaxRateMasterScreen::addChangeDeleteCommitReload()
{
    open();
    // Adds row 04, in use at 10 for 2030, then ticks row 03 into use and marks row 01 deleted, all
    // committed together.
    keyRow(true, "20300101", "20301231", "10");
    press(Qt::Key_Return);
    m_master->takeRow(3);
    QVERIFY(!m_screen->ckbUseFlg()->isChecked());
    QTest::keyClick(m_screen->ckbUseFlg(), Qt::Key_Space);
    m_master->setEditRow();
    m_master->takeRow(1);
    m_master->deleteRow();

    m_master->commit(CommitEnd::Updated);

    // After the commit the table holds 02, 03 and 04, all in use, with 01 gone; the list matches
    // it with no marks left.
    QCOMPARE(m_master->storedValues(kGyoNo), (QStringList{"02", "03", "04"}));
    QCOMPARE(m_master->storedValues(schema::zeiritsu::ShiyoFlag), (QStringList{"1", "1", "1"}));
    QCOMPARE(m_master->storedValues(schema::zeiritsu::Zeiritsu).last(), QStringLiteral("10"));
    QCOMPARE(m_master->storedValues(kStart).last(), QStringLiteral("2030/01/01"));
    QCOMPARE(m_master->listValues(kGyoNo), m_master->storedValues(kGyoNo));
    QCOMPARE(m_master->rowMarks(), QStringList(3, QString()));
    // Numbering follows the highest row, 04, not the row count.
    QCOMPARE(m_screen->dedGyoNo()->text(), QStringLiteral("05"));
    // Committing alone does not touch the rates in force.
    QCOMPARE(m_refills, 0);
}

void TestTaxRateMasterScreen::loadResult_data()
{
    // result is the code the load request is forced to return; 0 leaves the request unforced, over
    // an empty table.
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");  // an error box; empty: none

    QTest::newRow("empty table") << 0 << "";
    QTest::newRow("no data") << -1 << "データが存在しません。";
    QTest::newRow("failure") << -9 << "オラクルデータベースエラー発生";
    QTest::newRow("lost connection")
        << -999 << "サーバーとのセッションが切断されました。再実行して下さい。";
}

void TestTaxRateMasterScreen::loadResult()
{
    QFETCH(int, result);
    QFETCH(QString, message);

    if (result != 0) env().service.force(krb::requests::GetZeiritsuMaster, result);
    if (!message.isEmpty()) env().messages.expect(Kind::Error, message);
    // Whatever the load gives, the screen opens for editing with an empty list, numbered from 01.
    open({});
    m_master->verifyMessages();
    QCOMPARE(m_screen->state(), MasterScreen::State::Editing);
    QCOMPARE(m_master->listCount(), 0);
    QCOMPARE(m_screen->dedGyoNo()->text(), QStringLiteral("01"));
    QCOMPARE(focused(), m_screen->ckbUseFlg());
}

void TestTaxRateMasterScreen::commitFailure_data()
{
    QTest::addColumn<int>("result");
    // locked tells whether the screen ends locked, with update and cancel disabled.
    QTest::addColumn<bool>("locked");

    QTest::newRow("lost connection") << -999 << true;
    QTest::newRow("refused") << -9 << true;
    QTest::newRow("other failure") << -5 << false;
}

void TestTaxRateMasterScreen::commitFailure()
{
    QFETCH(int, result);
    QFETCH(bool, locked);

    // Only the update request is forced, so the load at open succeeds.
    env().service.force(krb::requests::UpdateZeiritsu, result);
    open();
    keyRow(true, "20300101", "20301231", "10");
    press(Qt::Key_Return);
    // -999 ends the commit as a lost connection; the other codes end it refused, with the
    // update-failure error.
    if (result == -999) {
        m_master->commit(CommitEnd::ConnectionLost);
    } else {
        QCOMPARE(m_master->commit(CommitEnd::Refused),
                 QStringList{QStringLiteral("E00003|更新処理に失敗しました。")});
    }
    // The load ran once, at open, so a failed commit does not reload.
    QCOMPARE(env().service.calls(krb::requests::GetZeiritsuMaster), 1);
    // Not reloaded: the added row is still there.
    QCOMPARE(m_master->listValues(schema::work::InsertKB).last(), QStringLiteral("1"));
    QCOMPARE(m_screen->state(),
             locked ? MasterScreen::State::Locked : MasterScreen::State::Editing);
    QCOMPARE(button("btnKousin")->isEnabled(), !locked);
    QCOMPARE(button("btnCancel")->isEnabled(), !locked);
    QVERIFY(button("btnModoru")->isEnabled());
    if (locked) {
        // When locked, the focus goes to the F12 button.
        QCOMPARE(focused(), button("btnModoru"));
        // Esc still works.
        m_master->pressAnswering(Qt::Key_Escape, Driver::kExitQuestion, Answer::Yes);
        QVERIFY(!m_screen->isVisible());
        QCOMPARE(m_refills, 0);
    }
}

void TestTaxRateMasterScreen::leavingRefillsRatesOnlyByF12_data()
{
    QTest::addColumn<int>("how");  // 0 F12, 1 Esc, 2 the close box
    QTest::addColumn<bool>("refilled");

    QTest::newRow("F12") << 0 << true;
    QTest::newRow("Esc") << 1 << false;
    QTest::newRow("close box") << 2 << false;
}

void TestTaxRateMasterScreen::leavingRefillsRatesOnlyByF12()
{
    QFETCH(int, how);
    QFETCH(bool, refilled);

    // The real main window, with the screens as the program registers them.
    krb::test::ScriptedMessages& messages = env().messages;
    krb::TMainForm::Setup setup;
    setup.startOnFirstShow = false;
    krb::registerMasterScreens(setup.screens);
    krb::TMainForm form(messages, env().errorModule, std::move(setup));
    form.resize(1100, 800);
    // With standardRates loaded, 2030/06/01 lies past every stored period, so the rate in force
    // there reads 0.
    krb::test::fillTable(form.tables().cdsMainZeikn, standardRates());
    form.ZeiritsuAccessExecute();
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    const QString inForce = QStringLiteral("2030/06/01");
    QCOMPARE(form.GetZeiritsu(inForce).percent().raw(), 0);

    // Opens the screen by its registered name, then finds its instance by id and its window by
    // title.
    form.choose(QStringLiteral("SyohizeiMaster"));
    auto* screen = qobject_cast<TfrmGTN1400*>(form.lastInstance(QStringLiteral("GTN1400")));
    QVERIFY(screen);
    QVERIFY(form.findScreen(QStringLiteral("消費税率マスタメンテナンス")));
    // Focusing the number edit hands the focus on to the check box.
    screen->dedGyoNo()->setFocus();
    QCOMPARE(focused(), screen->ckbUseFlg());
    // Keys a row in use from 2030/01/01 to 2030/12/31 at 12 and sets it before committing.
    QTest::keyClick(screen->ckbUseFlg(), Qt::Key_Space);
    press(Qt::Key_Return);
    QTest::keyClicks(focused(), QStringLiteral("20300101"));
    press(Qt::Key_Return);
    QTest::keyClicks(focused(), QStringLiteral("20301231"));
    press(Qt::Key_Return);
    QTest::keyClicks(focused(), QStringLiteral("12"));
    press(Qt::Key_Return);
    m_master->commit(CommitEnd::Updated);
    QCOMPARE(form.tables().cdsMainZeikn.RecordCount(), 4);
    // The commit stores a fourth row but leaves the rate in force unchanged.
    QCOMPARE(form.GetZeiritsu(inForce).percent().raw(), 0);

    // Each way closes the screen, but only F12 makes the rate in force on 2030/06/01 read 12.
    switch (how) {
    case 0: press(Qt::Key_F12); break;
    case 1: m_master->pressAnswering(Qt::Key_Escape, Driver::kExitQuestion, Answer::Yes); break;
    case 2: qobject_cast<QMdiSubWindow*>(screen->parentWidget())->close(); break;
    }
    krb::test::verifyMessages(messages);
    QVERIFY(!form.findScreen(QStringLiteral("消費税率マスタメンテナンス")));
    QCOMPARE(form.GetZeiritsu(inForce).percent().toString(),
             refilled ? QStringLiteral("12") : QStringLiteral("0"));
}

QTEST_MAIN(TestTaxRateMasterScreen)
#include "tst_tax_rate_master_screen.moc"
