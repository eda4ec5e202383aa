/*
 * Qt Test cases for the printer selection screen TfrmGTN9000. They check its layout, how it turns
 * the stored PrnMode and PrnName settings into a checked radio button and a list selection, how
 * clicks, keys and focus changes write those settings back, and that it closes and registers.
 * Before each test, init builds a fresh ScreenTestEnv whose service fails every request. open()
 * builds the screen from that env's context and a CRLF-separated printer list. After each test,
 * cleanup checks the scripted messages, then deletes the screen before it drops the env.
 */
#include "screen_test_env.h"
#include "app_core/app_state.h"
#include "shell/error_dialog.h"
#include "shell/error_reporter.h"
#include "app_core/error_table.h"
#include "shell/screen_registry.h"
#include "statements/printer_selection_screen.h"
#include "statements/statement_screens_registration.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

using krb::TfrmGTN9000;
using krb::test::ScriptedMessages;

namespace {

// Three printer names, each ending in CRLF. The tests expect exactly three entries from this text,
// so the trailing CRLF adds no empty item. The PDF printer sits at index 2.
const QString kPrinters = QStringLiteral("経理 LBP-1\r\n事務所 複合機\r\nAcrobat PDFWriter\r\n");

}  // namespace

class TestPrinterSelection : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void layout();
    void opening_data();
    void opening();
    void listTakesAtMost100Names();
    void onlyThePdfPrinterIsTaken_data();
    void onlyThePdfPrinterIsTaken();
    void clickingModes();
    void leavingCheckedModeSetsItAgain();
    void pickingPrinter();
    void leavingListSetsName();
    void closes_data();
    void closes();
    void registered();

private:
    TfrmGTN9000* open(const QString& printerText = kPrinters);
    void showActive();

    // Owned here and rebuilt for every test and data row, so settings written by one test never
    // reach the next.
    std::unique_ptr<krb::test::ScreenTestEnv> m_env;
    // A guarded pointer, so it turns null whenever the screen is deleted, whether by a test or by
    // closing. Deleting that null pointer in cleanup then does nothing.
    QPointer<TfrmGTN9000> m_screen;
};

void TestPrinterSelection::init()
{
    m_env = std::make_unique<krb::test::ScreenTestEnv>();
    // The screen sends no requests; any that came would fail.
    m_env->service.forceAll(krb::service::kNoData);
}

void TestPrinterSelection::cleanup()
{
    krb::test::verifyMessages(m_env->messages);
    // The screen goes first, while the env whose context it was built from still exists.
    delete m_screen.data();
    m_env.reset();
}

TfrmGTN9000* TestPrinterSelection::open(const QString& printerText)
{
    m_screen = new TfrmGTN9000(m_env->context(), printerText);
    return m_screen;
}

void TestPrinterSelection::showActive()
{
    QVERIFY(krb::test::openScreen(m_screen));
}

void TestPrinterSelection::layout()
{
    // These values feed the size check below. For example, panels of 400x300 give an expected
    // window of 420x330.
    m_env->app.WidthAllowance = 20;
    m_env->app.HeightAllowance = 30;
    TfrmGTN9000* screen = open();

    QCOMPARE(screen->windowTitle(), QStringLiteral("プリンター選択"));
    QCOMPARE(screen->programId(), QStringLiteral("GTN9000"));
    auto* pid = screen->findChild<QLabel*>(QStringLiteral("lblPID"));
    QVERIFY(pid);
    QCOMPARE(pid->text(), QStringLiteral("PID：GTN9000 プリンター選択"));
    QVERIFY(!pid->parentWidget()->isEnabled());  // the heading panel
    auto* box = screen->findChild<QGroupBox*>();
    QVERIFY(box);
    QCOMPARE(box->title(), QStringLiteral("プリンターモード"));
    QCOMPARE(screen->rbnPreview()->parentWidget(), box);
    QCOMPARE(screen->rbnPrinter()->parentWidget(), box);
    QCOMPARE(screen->rbnPreview()->text(), QStringLiteral("プレビュー画面"));
    QCOMPARE(screen->rbnPrinter()->text(),
             QStringLiteral("プリンターへ出力　又は、ＰＤＦ形式のファイル出力"));
    QVERIFY(!screen->cmbPrinter()->isEditable());
    // A non-editable combo box has no line edit, so only names from the list can be chosen.
    QVERIFY(!screen->cmbPrinter()->lineEdit());
    QCOMPARE(screen->btnModoru()->text(), QStringLiteral("F12　：　戻　る"));
    QVERIFY(screen->btnModoru()->isEnabled());
    // The two panels plus the allowances.
    const QSize panels = pid->parentWidget()->size()
                         + QSize(0, screen->cmbPrinter()->parentWidget()->height());
    QCOMPARE(screen->size(), QSize(panels.width() + 20, panels.height() + 30));
}

void TestPrinterSelection::opening_data()
{
    QTest::addColumn<QString>("prnMode");
    QTest::addColumn<QString>("prnName");
    QTest::addColumn<bool>("printerChecked");
    QTest::addColumn<int>("index");

    // Mode "1" checks the printer button and any other value checks preview. PrnName selects the
    // matching list entry, or none (-1) when no entry matches.
    QTest::newRow("mode 1, PDF printer") << "1" << "Acrobat PDFWriter" << true << 2;
    QTest::newRow("mode 0, first printer") << "0" << "経理 LBP-1" << false << 0;
    QTest::newRow("other mode means preview") << "2" << "事務所 複合機" << false << 1;
    QTest::newRow("start value") << "0" << " " << false << -1;
    // The mode still applies when the stored printer is missing from the list; only the selection
    // is empty.
    QTest::newRow("printer no longer installed") << "1" << "撤去したプリンター" << true << -1;
}

void TestPrinterSelection::opening()
{
    QFETCH(QString, prnMode);
    QFETCH(QString, prnName);
    QFETCH(bool, printerChecked);
    QFETCH(int, index);

    m_env->app.PrnMode = prnMode;
    m_env->app.PrnName = prnName;
    TfrmGTN9000* screen = open();

    QCOMPARE(screen->rbnPrinter()->isChecked(), printerChecked);
    QCOMPARE(screen->rbnPreview()->isChecked(), !printerChecked);
    QComboBox* list = screen->cmbPrinter();
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->itemText(0), QStringLiteral("経理 LBP-1"));
    QCOMPARE(list->itemText(2), QStringLiteral("Acrobat PDFWriter"));
    QCOMPARE(list->currentIndex(), index);
    // With no selection, currentText is empty rather than the stored name.
    QCOMPARE(list->currentText(), index < 0 ? QString() : prnName);
    // Opening changes neither setting.
    QCOMPARE(m_env->app.PrnMode, prnMode);
    QCOMPARE(m_env->app.PrnName, prnName);
}

void TestPrinterSelection::onlyThePdfPrinterIsTaken_data()
{
    QTest::addColumn<QString>("printers");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("prnName");  // after opening

    // Only when the PDF printer is the sole entry is it selected and written to PrnName on
    // opening. In every other row the stored name stays untouched.
    QTest::newRow("the PDF printer alone") << "Acrobat PDFWriter\r\n" << 0 << "Acrobat PDFWriter";
    QTest::newRow("another printer alone") << "経理 LBP-1\r\n" << -1 << "撤去したプリンター";
    QTest::newRow("the PDF printer among others")
        << QString(kPrinters) << -1 << "撤去したプリンター";
}

// With nothing else to choose the PDF printer is selected and becomes the printer.
void TestPrinterSelection::onlyThePdfPrinterIsTaken()
{
    QFETCH(QString, printers);
    QFETCH(int, index);
    QFETCH(QString, prnName);
    m_env->app.PrnName = QStringLiteral("撤去したプリンター");
    TfrmGTN9000* screen = open(printers);
    QCOMPARE(screen->cmbPrinter()->currentIndex(), index);
    QCOMPARE(m_env->app.PrnName, prnName);
}

void TestPrinterSelection::listTakesAtMost100Names()
{
    QString text;
    // This builds 120 names. Only the first 100 reach the list, so the stored name "プリンター101" is
    // no longer present and nothing is selected.
    for (int i = 1; i <= 120; ++i) text += QStringLiteral("プリンター%1\r\n").arg(i);
    m_env->app.PrnName = QStringLiteral("プリンター101");
    TfrmGTN9000* screen = open(text);

    QCOMPARE(screen->cmbPrinter()->count(), 100);
    QCOMPARE(screen->cmbPrinter()->itemText(99), QStringLiteral("プリンター100"));
    QCOMPARE(screen->cmbPrinter()->currentIndex(), -1);
    // Deleting the screen directly nulls m_screen, and the next open() sets it to the new screen.
    delete screen;

    // An empty printer text gives an empty list.
    QCOMPARE(open(QString())->cmbPrinter()->count(), 0);
}

void TestPrinterSelection::clickingModes()
{
    TfrmGTN9000* screen = open();
    showActive();

    // Radio buttons take clicks on their circle and text only.
    const auto onCircle = [](QWidget* w) { return QPoint(8, w->height() / 2); };
    QTest::mouseClick(screen->rbnPrinter(), Qt::LeftButton, {}, onCircle(screen->rbnPrinter()));
    QVERIFY(screen->rbnPrinter()->isChecked());
    QCOMPARE(m_env->app.PrnMode, QStringLiteral("1"));

    QTest::mouseClick(screen->rbnPreview(), Qt::LeftButton, {}, onCircle(screen->rbnPreview()));
    QVERIFY(screen->rbnPreview()->isChecked());
    QCOMPARE(m_env->app.PrnMode, QStringLiteral("0"));
}

void TestPrinterSelection::leavingCheckedModeSetsItAgain()
{
    m_env->app.PrnMode = QStringLiteral("1");
    TfrmGTN9000* screen = open();
    showActive();
    screen->rbnPrinter()->setFocus();
    // The stored mode is overwritten behind the screen's back, so the next assertion shows the
    // focus-out writes it again from the checked button.
    m_env->app.PrnMode = QStringLiteral("9");  // changed elsewhere meanwhile

    screen->cmbPrinter()->setFocus();
    QCOMPARE(m_env->app.PrnMode, QStringLiteral("1"));

    // Leaving a button that is not checked changes nothing.
    screen->rbnPreview()->setFocus();
    m_env->app.PrnMode = QStringLiteral("9");
    screen->cmbPrinter()->setFocus();
    QCOMPARE(m_env->app.PrnMode, QStringLiteral("9"));
}

void TestPrinterSelection::pickingPrinter()
{
    m_env->app.PrnName = QStringLiteral("経理 LBP-1");
    TfrmGTN9000* screen = open();
    showActive();
    screen->cmbPrinter()->setFocus();

    // Down moves the selection from index 0 to 1, and End moves it to the last entry. Each move
    // writes PrnName at once.
    QTest::keyClick(screen->cmbPrinter(), Qt::Key_Down);
    QCOMPARE(m_env->app.PrnName, QStringLiteral("事務所 複合機"));
    QTest::keyClick(screen->cmbPrinter(), Qt::Key_End);
    QCOMPARE(m_env->app.PrnName, QStringLiteral("Acrobat PDFWriter"));
}

void TestPrinterSelection::leavingListSetsName()
{
    m_env->app.PrnName = QStringLiteral("撤去したプリンター");
    TfrmGTN9000* screen = open();
    showActive();
    screen->cmbPrinter()->setFocus();
    QCOMPARE(m_env->app.PrnName, QStringLiteral("撤去したプリンター"));

    // Leaving the list takes its text, which is empty while nothing is selected.
    screen->btnModoru()->setFocus();
    QCOMPARE(m_env->app.PrnName, QString());

    // Setting the index in code does not write PrnName. The name is taken only at the next
    // focus-out from the list.
    screen->cmbPrinter()->setCurrentIndex(1);  // not a pick: the setting waits
    QCOMPARE(m_env->app.PrnName, QString());
    screen->cmbPrinter()->setFocus();
    screen->rbnPreview()->setFocus();
    QCOMPARE(m_env->app.PrnName, QStringLiteral("事務所 複合機"));
}

void TestPrinterSelection::closes_data()
{
    QTest::addColumn<bool>("byKey");

    QTest::newRow("F12") << true;
    QTest::newRow("button") << false;
}

void TestPrinterSelection::closes()
{
    QFETCH(bool, byKey);

    TfrmGTN9000* screen = open();
    showActive();
    screen->cmbPrinter()->setFocus();

    // F12 is sent to the focused list, not to the button, so the key is handled screen-wide.
    if (byKey) QTest::keyClick(screen->cmbPrinter(), Qt::Key_F12);
    else QTest::mouseClick(screen->btnModoru(), Qt::LeftButton);

    QVERIFY(!screen->isVisible());
    // The screen is deleted later, not at once, so posted DeferredDelete events must be delivered
    // before m_screen turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(m_screen.isNull());  // closing frees the screen
}

void TestPrinterSelection::registered()
{
    krb::ScreenRegistry registry;
    // A new registry starts without GTN9000; only registerStatementScreens adds it.
    QVERIFY(!registry.hasScreen(QStringLiteral("GTN9000")));
    krb::registerStatementScreens(registry);
    QVERIFY(registry.hasScreen(QStringLiteral("GTN9000")));
}

// Runs every private slot as a test, calling init before and cleanup after each one and after each
// data row.
QTEST_MAIN(TestPrinterSelection)
#include "tst_printer_selection.moc"
