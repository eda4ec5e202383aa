/*
 * Tests TMainForm, the MDI main window: its caption, menu tree, captions, shortcuts and status
 * hints. They also cover enabling by registered screens and block code, refusals between screens
 * that exclude each other, and placement of sub windows. The version dialog, the GetZeiritsu rate
 * lookup, the Ctrl+N usage log, edit commands, the guide panel and window-menu commands are tested
 * too. makeForm builds a form whose start-up does not run and registers one factory per program
 * ID. Each factory counts creations in m_created and attaches the current m_onShow to the screen
 * it makes. cleanup checks the scripted messages after every test, so a test must state its
 * expected messages before the action that shows them.
 */
#include "refusal_texts.h"
#include "screen_test.h"
#include "scripted_messages.h"
#include "test_support.h"

#include "app_core/error_table.h"
#include "data/schema.h"
#include "data/table_error.h"
#include "shell/main_form.h"
#include "shell/main_menu.h"
#include "shell/main_menu_table.h"
#include "shell/messages.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QTest>

#include <functional>
#include <memory>

namespace schema = krb::schema;
using krb::MenuEntry;
using krb::ScreenContext;
using krb::TMainForm;
using krb::test::ScriptedMessages;
using Kind = ScriptedMessages::Kind;

namespace {

// Program IDs and the key that opens each from the menu.
const QList<std::pair<QString, Qt::Key>> kScreens = {
    {"GTN1010", Qt::Key_S}, {"GTN1000", Qt::Key_I}, {"GTN1120", Qt::Key_F},
    {"GTN1500", Qt::Key_H}, {"GTN1100", Qt::Key_C}, {"GTN1200", Qt::Key_D},
    {"GTN1300", Qt::Key_E}, {"GTN1400", Qt::Key_A}, {"GTN9000", Qt::Key_L},
    {"GTN1900", Qt::Key_G},
};

// A linear search of mainMenuEntries by program ID; Q_ASSERT stops debug builds on an unknown ID,
// otherwise the first entry is returned so a reference can still be given.
const MenuEntry& entryOf(const QString& programId)
{
    for (const MenuEntry& e : krb::mainMenuEntries())
        if (e.programId == programId) return e;
    Q_ASSERT(false);
    return krb::mainMenuEntries().front();
}

// A stand-in screen that runs something when it is shown (as screens load as they open).
class ShowingScreen : public QWidget
{
public:
    // Copied from the test's m_onShow when the screen is created; an empty function is skipped.
    std::function<void()> onShow;

protected:
    void showEvent(QShowEvent* event) override
    {
        // The base handler runs first, so the screen already counts as shown when the hook runs,
        // as a screen loading on open would.
        QWidget::showEvent(event);
        if (onShow) onShow();
    }
};

// A stand-in screen: a captioned widget with one input field.
ShowingScreen* dummyScreen(const QString& caption)
{
    auto* screen = new ShowingScreen;
    screen->setWindowTitle(caption);
    auto* edit = new QLineEdit(screen);
    // editCommandsWorkOnTheFocusedField finds the field by this object name.
    edit->setObjectName(QStringLiteral("edit"));
    screen->resize(300, 160);
    return screen;
}

}  // namespace

class TestMainForm : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void captionAndMenuBar();
    void menuEntries_data();
    void menuEntries();
    void unbuiltScreensAreDisabled();
    void altHOpensPrintConditions();
    void blockCode_data();
    void blockCode();
    void exclusivity_data();
    void exclusivity();
    void openScreenIsBroughtToFront();
    void newScreenSitsAtScreenTopCentred();
    void screenIsCentredBehindItsFirstMessage();
    void versionInfoClosesWithOk();
    void getZeiritsu_data();
    void getZeiritsu();
    void getZeiritsuRefusesARateThatIsNoNumber();
    void usageLogOnCtrlN();
    void editCommandsWorkOnTheFocusedField();
    void guideIsToggledByItsButton();
    void statusBarShowsTheHint();
    void tiling_data();
    void tiling();
    void minimizeAndArrangeIcons();
    void windowMenuListsOpenWindows();

private:
    // A main window whose start-up does not run, with screens registered for ids.
    TMainForm& makeForm(const QStringList& ids);
    // Alt is the default modifier because every menu shortcut that opens a screen is Alt plus a
    // letter.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::AltModifier);

    ScriptedMessages m_messages;
    // Passed to the form's constructor together with the scripted messages.
    krb::TdmlComERR m_errors;
    std::unique_ptr<TMainForm> m_form;
    QHash<QString, int> m_created;   // screens created per program ID
    std::function<void()> m_onShow;  // what the next screen created does as it is shown
};

TMainForm& TestMainForm::makeForm(const QStringList& ids)
{
    TMainForm::Setup setup;
    setup.startOnFirstShow = false;
    for (const QString& id : ids) {
        const QString caption = entryOf(id).screenCaption;
        // The factory captures this and reads m_onShow only when a screen is created, so a hook
        // set after makeForm still reaches the next screen.
        setup.screens.addScreen(id, [this, id, caption](const ScreenContext&, TMainForm&) {
            // Counting creations lets tests check that a second key press reuses an open screen
            // instead of building another.
            ++m_created[id];
            ShowingScreen* screen = dummyScreen(caption);
            screen->onShow = m_onShow;
            return screen;
        });
    }
    m_form = std::make_unique<TMainForm>(m_messages, m_errors, std::move(setup));
    // A fixed size gives the placement, centring and tiling checks a known viewport.
    m_form->resize(1000, 700);
    m_form->show();
    return *m_form;
}

void TestMainForm::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // Keys go to the MDI area, so the form's shortcuts must fire from inside its central widget.
    QTest::keyClick(m_form->mdiArea(), key, modifiers);
}

void TestMainForm::cleanup()
{
    // The previous test's scripted messages are checked and reset before the form is destroyed.
    krb::test::verifyMessages(m_messages);
    m_messages.reset();
    // The form goes before m_created and m_onShow are cleared, since its factories refer to both
    // through this.
    m_form.reset();
    m_created.clear();
    m_onShow = {};
}

void TestMainForm::captionAndMenuBar()
{
    TMainForm& form = makeForm({});
    QCOMPARE(form.windowTitle(), QStringLiteral("カルネダ   Version 02.05.01.005"));
    QStringList bar;
    // The menu bar's order is compared by object name, not caption.
    for (QAction* a : form.menuBar()->actions()) bar << a->objectName();
    QCOMPARE(bar, (QStringList{"GTN100IF", "GTN200IF", "GTN300IF", "GTN400IF", "GTN500IF",
                               "GTN1900IF", "Edit", "Window", "INFO", "Z1"}));
    QStringList masters;
    for (QAction* a : form.menu().action("GTN400IF")->menu()->actions())
        masters << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    QCOMPARE(masters, (QStringList{"GTN1100IF", "GTN1200IF", "GTN1300IF", "-", "SyohizeiMaster"}));
}

void TestMainForm::menuEntries_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<QString>("hint");
    // Each row name is also the object name looked up; a missing hint means an empty status tip is
    // expected.
    auto row = [](const char* item, const QString& caption, const char* key,
                  const QString& hint = {}) {
        QTest::newRow(item) << QString::fromLatin1(item) << caption << QString::fromLatin1(key)
                            << hint;
    };
    row("GTN100IF", QStringLiteral("売上伝票入力処理(&U) "), "",
        QStringLiteral("主催名と売上伝票の処理"));
    row("GTN1010IF", QStringLiteral("PID：GTN1010　主催名入力条件(&S)"), "Alt+S");
    row("GTN1000IF", QStringLiteral("PID：GTN1000　売上伝票入力(&I)"), "Alt+I");
    row("GTN200IF", QStringLiteral("計算書一覧処理(&K)"), "", QStringLiteral("計算書各種一覧表"));
    row("GTN2000IF", QStringLiteral("PID：GTN1120　計算書一覧(&F)"), "Alt+F");
    row("GTN300IF", QStringLiteral("印刷（&N)"), "");
    row("GTN1500IF", QStringLiteral("PID：GTN1500　印刷条件入力(&H)"), "Alt+H");
    row("GTN400IF", QStringLiteral("マスタ保守(&M)"), "", QStringLiteral("マスタ保守関連の機能"));
    row("GTN1100IF", QStringLiteral("PID：GTN1100　会　員マスタメンテナンス(&C)"), "Alt+C");
    row("GTN1200IF", QStringLiteral("PID：GTN1200　担当者マスタメンテナンス(&D)"), "Alt+D");
    row("GTN1300IF", QStringLiteral("PID：GTN1300　商　品マスタメンテナンス(&E)"), "Alt+E");
    row("SyohizeiMaster", QStringLiteral("PID：GTN1400　消費税率マスタメンテナンス(&A)"), "Alt+A");
    row("GTN500IF", QStringLiteral("プリンター選択(&L)"), "Alt+L", QStringLiteral("プリンター設定"));
    row("GTN1900IF", QStringLiteral("データ管理(&G)"), "Alt+G",
        QStringLiteral("データテーブルの削除"));
    row("Edit", QStringLiteral("編集(&E)"), "");
    row("EditCut", QStringLiteral("切り取り(&T)"), "Ctrl+X");
    row("EditCopy", QStringLiteral("コピー(&C)"), "Ctrl+C");
    row("EditPaste", QStringLiteral("貼り付け(&P)"), "Ctrl+V");
    row("Window", QStringLiteral("ウィンドウ(&W)"), "");
    row("WindowCascade", QStringLiteral("重ねて表示(&C)"), "");
    row("WindowTileHorizontal", QStringLiteral("水平に並べて表示(&H)"), "");
    row("WindowTileVertical", QStringLiteral("垂直に並べて表示(&V)"), "");
    row("WindowMinimizeAll", QStringLiteral("すべてを最小化(&M)"), "");
    row("WindowArrange", QStringLiteral("アイコンの整列(&A)"), "");
    // Alt+H belongs to the print conditions, the first in menu order.
    row("INFO", QStringLiteral("バージョン情報(&H)"), "");
    row("Z1", QStringLiteral("システム終了(&Z)"), "Ctrl+Z");
    // This entry has no caption, only the Ctrl+N shortcut used by usageLogOnCtrlN.
    row("Action5", QString(), "Ctrl+N");
}

void TestMainForm::menuEntries()
{
    QFETCH(QString, item);
    QFETCH(QString, caption);
    QFETCH(QString, shortcut);
    QFETCH(QString, hint);
    TMainForm& form = makeForm({});
    QAction* action = form.menu().action(item);
    QVERIFY(action);
    QCOMPARE(action->text(), caption);
    // QKeySequence("") is empty, so rows with "" require that the action has no shortcut at all.
    QCOMPARE(action->shortcut(), QKeySequence(shortcut));
    QCOMPARE(action->statusTip(), hint);
}

void TestMainForm::unbuiltScreensAreDisabled()
{
    TMainForm& form = makeForm({QStringLiteral("GTN1300")});
    for (const auto& [id, key] : kScreens) {
        // Only the one registered program's action is enabled; each key is then pressed whether or
        // not its action is enabled.
        QCOMPARE(form.menu().action(entryOf(id).item)->isEnabled(), id == "GTN1300");
        press(key);
    }
    // Only the product master opened: Alt+H did not reach バージョン情報(&H) either.
    QCOMPARE(form.mdiArea()->subWindowList().size(), 1);
    QVERIFY(form.findScreen(QStringLiteral("商品マスタメンテナンス")));
    // Keys of disabled entries open nothing and show no message.
    QCOMPARE(m_messages.shown().size(), 0);
}

void TestMainForm::altHOpensPrintConditions()
{
    TMainForm& form = makeForm({QStringLiteral("GTN1500")});
    // INFO's caption also uses &H, but the print-conditions entry owns Alt+H.
    press(Qt::Key_H);
    QVERIFY(form.findScreen(QStringLiteral("印刷条件入力")));
    QVERIFY(!form.findScreen(QStringLiteral("バージョン情報")));
    // Exactly one screen was created for the key press.
    QCOMPARE(m_created.value("GTN1500"), 1);
    // The version screen is still reached by triggering its action directly.
    form.menu().action("INFO")->trigger();
    QVERIFY(form.findScreen(QStringLiteral("バージョン情報")));
}

void TestMainForm::blockCode_data()
{
    QTest::addColumn<QString>("blockCode");
    QTest::addColumn<QList<int>>("blocked");
    // Digit g of the code blocks menu group g when it is '1'; groups 1 to 5 are blocked when their
    // digit is missing, e.g. "0101" blocks 2 and 4 by digit and 5 by length.
    QTest::newRow("twelve zeros") << "000000000000" << QList<int>{};
    QTest::newRow("five ones") << "11111" << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("empty blocks 1 to 5") << "" << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("short code") << "0101" << QList<int>{2, 4, 5};
    // No row ever blocks group 6, so a '1' in the sixth place has no effect.
    QTest::newRow("sixth digit ignored") << "000001000000" << QList<int>{};
    QTest::newRow("only slips") << "100000000000" << QList<int>{1};
    // Characters other than '1' count as open, e.g. 'A' and 'X' here.
    QTest::newRow("other characters leave it") << "A0X02" << QList<int>{};
}

void TestMainForm::blockCode()
{
    QFETCH(QString, blockCode);
    QFETCH(QList<int>, blocked);
    QStringList all;
    for (const auto& [id, key] : kScreens) all << id;
    TMainForm& form = makeForm(all);
    // The block code is applied after construction, on top of the enabling by registered screens.
    form.menu().applyBlockCode(blockCode);

    const QStringList groups{"GTN100IF", "GTN200IF", "GTN300IF", "GTN400IF", "GTN500IF",
                             "GTN1900IF"};
    // Groups are numbered from 1, so group g is groups[g - 1].
    for (int g = 1; g <= 6; ++g)
        QCOMPARE(form.menu().action(groups[g - 1])->isEnabled(), !blocked.contains(g));
    // These items stay reachable whatever the block code.
    for (const char* item : {"Edit", "EditCopy", "Window", "WindowCascade", "INFO", "Z1"})
        QVERIFY(form.menu().isReachable(QString::fromLatin1(item)));

    // Every screen's key opens it exactly when its group is not blocked.
    for (const MenuEntry& e : krb::mainMenuEntries()) {
        // Only entries that open a screen are checked; menu commands are skipped.
        if (e.command != krb::MenuCommand::Screen) continue;
        const bool open = !blocked.contains(e.group);
        QCOMPARE(form.menu().isReachable(e.item), open);
        // Each entry's own first shortcut key is pressed with Alt.
        QTest::keyClick(form.mdiArea(), Qt::Key(e.shortcut[0].key()), Qt::AltModifier);
        QVERIFY2(bool(form.findScreen(e.screenCaption)) == open, qPrintable(e.item));
        QCOMPARE(form.mdiArea()->subWindowList().size(), open ? 1 : 0);
        // Closing every window keeps the next entry's count starting at zero and keeps exclusivity
        // refusals from interfering.
        form.mdiArea()->closeAllSubWindows();
    }
}

void TestMainForm::exclusivity_data()
{
    QTest::addColumn<QString>("openFirst");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("opened");   // caption of the screen the key opens
    QTest::addColumn<QString>("refusal");  // empty: it opens
    const QString closeSlipOrList =
        QStringLiteral("『売上明細入力処理・計算書一覧』 画面を閉じてください。");
    const QString closeOrganizer = QStringLiteral("『主催名入力』 画面を閉じてください。");
    // GTN1010 and the pair GTN1000 and GTN1120 refuse each other; the master screens and GTN1000
    // with GTN1120 open side by side.
    QTest::newRow("organizer while slip entry") << "GTN1000" << int(Qt::Key_S)
                                                << "主催名入力" << closeSlipOrList;
    QTest::newRow("organizer while statement list") << "GTN1120" << int(Qt::Key_S)
                                                    << "主催名入力" << closeSlipOrList;
    QTest::newRow("slip entry while organizer") << "GTN1010" << int(Qt::Key_I)
                                                << "売上明細入力処理" << closeOrganizer;
    QTest::newRow("statement list while organizer") << "GTN1010" << int(Qt::Key_F)
                                                    << "計算書一覧" << closeOrganizer;
    QTest::newRow("member master while organizer") << "GTN1010" << int(Qt::Key_C)
                                                   << "会員名マスタメンテナンス" << QString();
    QTest::newRow("organizer while member master") << "GTN1100" << int(Qt::Key_S)
                                                   << "主催名入力" << QString();
    QTest::newRow("slip entry while statement list") << "GTN1120" << int(Qt::Key_I)
                                                     << "売上明細入力処理" << QString();
}

void TestMainForm::exclusivity()
{
    QFETCH(QString, openFirst);
    QFETCH(int, key);
    QFETCH(QString, opened);
    QFETCH(QString, refusal);
    QStringList all;
    for (const auto& [id, k] : kScreens) all << id;
    TMainForm& form = makeForm(all);
    // The first screen is opened by its menu item, not by key.
    form.choose(entryOf(openFirst).item);
    QVERIFY(form.findScreen(entryOf(openFirst).screenCaption));

    // A refusal is an Error whose text is followed by kProcErrLines; with no refusal, any message
    // fails the test in cleanup.
    if (!refusal.isEmpty()) m_messages.expect(Kind::Error, refusal + krb::test::kProcErrLines);
    press(Qt::Key(key));
    QCOMPARE(bool(form.findScreen(opened)), refusal.isEmpty());
    // A refused key leaves only the first window; an allowed one adds a second.
    QCOMPARE(form.mdiArea()->subWindowList().size(), refusal.isEmpty() ? 2 : 1);
}

void TestMainForm::openScreenIsBroughtToFront()
{
    TMainForm& form = makeForm({QStringLiteral("GTN1300"), QStringLiteral("GTN1100"),
                                QStringLiteral("GTN1900")});
    press(Qt::Key_E);
    QMdiSubWindow* products = form.findScreen(QStringLiteral("商品マスタメンテナンス"));
    QVERIFY(products);
    // lastInstance returns the screen widget inside the sub window.
    QCOMPARE(form.lastInstance(QStringLiteral("GTN1300")), products->widget());
    // A position away from the top shows which coordinate the next activation keeps.
    products->move(37, 80);
    press(Qt::Key_C);
    QVERIFY(form.mdiArea()->activeSubWindow() != products);

    press(Qt::Key_E);
    QCOMPARE(m_created.value("GTN1300"), 1);
    QCOMPARE(form.mdiArea()->subWindowList().size(), 2);
    QCOMPARE(form.mdiArea()->activeSubWindow(), products);
    // Reactivation keeps x at 37 but moves the top back to ScreenTop.
    QCOMPARE(products->pos(), QPoint(37, form.state().ScreenTop));

    press(Qt::Key_G);
    // A second Alt+G also reuses the screen, so the count stays at 1 and the window total at 3.
    press(Qt::Key_G);
    QCOMPARE(m_created.value("GTN1900"), 1);
    QCOMPARE(form.mdiArea()->subWindowList().size(), 3);
}

void TestMainForm::newScreenSitsAtScreenTopCentred()
{
    TMainForm& form = makeForm({QStringLiteral("GTN1200")});
    // ScreenTop is set before the key, so the new window is placed from it.
    form.state().ScreenTop = 9;
    press(Qt::Key_D);
    QMdiSubWindow* w = form.findScreen(QStringLiteral("担当者マスタメンテナンス"));
    QVERIFY(w);
    QCOMPARE(w->y(), 9);
    const int viewport = form.mdiArea()->viewport()->width();
    // Centred means x = (viewport width − window width) / 2, e.g. (980 − 300) / 2 = 340; one pixel
    // is allowed for rounding.
    QVERIFY(qAbs(w->x() - (viewport - w->width()) / 2) <= 1);
}

// A screen that shows a message as it opens is already in its place behind the message.
void TestMainForm::screenIsCentredBehindItsFirstMessage()
{
    TMainForm& form = makeForm({QStringLiteral("GTN1200")});
    const QString caption = QStringLiteral("担当者マスタメンテナンス");
    QPoint behindMessage;
    int widthBehindMessage = 0;
    // Set after makeForm; the factory reads it when the screen is created.
    m_onShow = [&] { m_messages.info(QStringLiteral("データが存在しません。")); };
    // The callback runs when the message appears and records where the window stood at that
    // moment.
    m_messages.expect(Kind::Info, QStringLiteral("データが存在しません。"), {}, [&] {
        QMdiSubWindow* w = form.findScreen(caption);
        QVERIFY(w);
        behindMessage = w->pos();
        widthBehindMessage = w->width();
    });
    press(Qt::Key_D);
    // Checked before measuring, so a message that never appeared fails here rather than on the
    // zeroed position.
    krb::test::verifyMessages(m_messages);
    const int viewport = form.mdiArea()->viewport()->width();
    QCOMPARE(behindMessage.y(), form.state().ScreenTop);
    QVERIFY2(qAbs(behindMessage.x() - (viewport - widthBehindMessage) / 2) <= 1,
             qPrintable(QStringLiteral("%1 of %2").arg(behindMessage.x()).arg(viewport)));
    // Closing the message leaves the window where it already stood.
    QCOMPARE(form.findScreen(caption)->pos(), behindMessage);
}

void TestMainForm::versionInfoClosesWithOk()
{
    TMainForm& form = makeForm({});
    form.choose(QStringLiteral("INFO"));
    // Choosing INFO again brings up the same screen rather than a second one.
    form.choose(QStringLiteral("INFO"));
    QCOMPARE(form.mdiArea()->subWindowList().size(), 1);
    QMdiSubWindow* info = form.findScreen(QStringLiteral("バージョン情報"));
    QVERIFY(info);
    const QList<QLabel*> labels = info->widget()->findChildren<QLabel*>();
    QStringList texts;
    for (QLabel* l : labels) texts << l->text();
    QVERIFY(texts.contains(QStringLiteral("カルネダ")));
    // The labels are joined because the version text may not sit in a single label.
    QVERIFY(texts.join(' ').contains(QStringLiteral("Version 2.51")));
    auto* ok = info->widget()->findChild<QPushButton*>(QStringLiteral("btnOK"));
    QVERIFY(ok);
    QPointer<QMdiSubWindow> guard(info);
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(!form.findScreen(QStringLiteral("バージョン情報")));
    QVERIFY(!form.anyScreenOpen());
    // Deferred deletes are flushed so a deleteLater on the sub window takes effect; the null guard
    // shows it was destroyed, not only hidden.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard.isNull());
}

void TestMainForm::getZeiritsu_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<QString>("commissionOf1000");
    // Rate rows cover their from and to dates inclusively; a commission of 1000 is 1000 × percent
    // / 100.
    QTest::newRow("first day of the month") << "2014/04/01" << "5" << "50";
    QTest::newRow("last day of the month") << "2014/04/30" << "5" << "50";
    QTest::newRow("next rate's first day") << "2014/05/01" << "8" << "80";
    // Rows 02 and 04 both cover 2014/05/31; the later row's 3 wins.
    QTest::newRow("two rows in use, higher row wins") << "2014/05/31" << "3" << "30";
    // Row 03 covers the date but has its flag set to "0", so no rate applies and the result is 0.
    QTest::newRow("row not in use") << "2014/06/15" << "0" << "0";
    QTest::newRow("before every rate") << "2014/03/31" << "0" << "0";
    QTest::newRow("day after the last") << "2014/07/01" << "0" << "0";
    QTest::newRow("leap day inside") << "2016/02/29" << "10.5" << "105";
    // Kept whole: 8.125 % as a four-decimal fraction (0.0812) would give 81.2.
    QTest::newRow("rate of more digits") << "2017/01/01" << "8.125" << "81.25";
}

void TestMainForm::getZeiritsu()
{
    QFETCH(QString, date);
    QFETCH(QString, percent);
    QFETCH(QString, commissionOf1000);
    TMainForm& form = makeForm({});
    krb::ClientTable& rates = form.tables().cdsSZEI;
    // Columns as used here: code, in-use flag, percent, from date, to date.
    krb::test::fillTable(rates, {{"01", "1", "5", "2014/04/01", "2014/04/30"},
                                 {"02", "1", "8", "2014/05/01", "2014/05/31"},
                                 {"03", "0", "10", "2014/06/01", "2014/06/30"},
                                 {"04", "1", "3", "2014/05/31", "2014/05/31"},
                                 {"05", "1", "10.5", "2016/02/29", "2016/02/29"},
                                 {"06", "1", "8.125", "2017/01/01", "2017/01/01"}});
    // The cursor is put on record 2 so the last check can show GetZeiritsu restores the table
    // position.
    rates.SetRecNo(2);
    const krb::CommissionRate rate = form.GetZeiritsu(date);
    QCOMPARE(rate.percent().toString(), percent);
    QCOMPARE(rate.appliedTo(krb::Currency::fromInt(1000))->toString(), commissionOf1000);
    QCOMPARE(rates.RecNo(), 2);
}

void TestMainForm::getZeiritsuRefusesARateThatIsNoNumber()
{
    TMainForm& form = makeForm({});
    krb::test::fillTable(form.tables().cdsSZEI,
                         {{"01", "1", "abc", "2014/04/01", "2014/04/30"},
                          {"02", "1", "8", "2014/05/01", "2014/05/31"}});
    QCOMPARE(form.GetZeiritsu(QStringLiteral("2014/05/02")).percent().toString(),
             QStringLiteral("8"));
    // A rate that is not a number raises TableError only when its own row is the one matched; the
    // date in row 02 still succeeds.
    QVERIFY_THROWS_EXCEPTION(krb::TableError, form.GetZeiritsu(QStringLiteral("2014/04/02")));
}

void TestMainForm::usageLogOnCtrlN()
{
    TMainForm& form = makeForm({});
    // Two user and PC pairs show the log row is overwritten rather than appended.
    const QList<std::pair<QString, QString>> users = {{"ZENKEN", "KAIJO-PC01"}, {"0002", "PC2"}};
    for (const auto& [user, pc] : users) {
        form.state().UserCD = user;
        form.state().PcName = pc;
        // Ctrl+N is the shortcut of the caption-less Action5.
        press(Qt::Key_N, Qt::ControlModifier);
        // One row, overwritten each time.
        krb::ClientTable& log = form.tables().cdsKRB;
        QCOMPARE(log.RecordCount(), 1);
        QCOMPARE(log.FieldByName(schema::usageLog::ShiyoYoto).AsString(),
                 QStringLiteral("起動開始"));
        QCOMPARE(log.FieldByName(schema::usageLog::ShiyosyaNM).AsString(), user);
        QCOMPARE(log.FieldByName(schema::usageLog::ShiyoSochiNM).AsString(), pc);
    }
}

void TestMainForm::editCommandsWorkOnTheFocusedField()
{
    TMainForm& form = makeForm({QStringLiteral("GTN1200")});
    form.activateWindow();
    // The form must be the active window for focus and key shortcuts to reach the field.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    press(Qt::Key_D);
    auto* edit = form.findScreen(QStringLiteral("担当者マスタメンテナンス"))
                     ->widget()->findChild<QLineEdit*>(QStringLiteral("edit"));
    edit->setFocus();
    QCOMPARE(QApplication::focusWidget(), edit);
    edit->setText(QStringLiteral("担当ABC"));
    edit->selectAll();
    // Clearing first keeps a stale clipboard from passing the copy check.
    QApplication::clipboard()->clear();

    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("担当ABC"));
    // Cut removes the whole selection, leaving the field empty.
    QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(edit->text(), QString());
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    // Two pastes of the cut text give it twice.
    QCOMPARE(edit->text(), QStringLiteral("担当ABC担当ABC"));
    // The toolbar's buttons do the same.
    edit->setSelection(0, 2);
    form.findChild<QAction*>(QStringLiteral("tbEditCut"))->trigger();
    QCOMPARE(edit->text(), QStringLiteral("ABC担当ABC"));
}

void TestMainForm::guideIsToggledByItsButton()
{
    TMainForm& form = makeForm({});
    QPlainTextEdit* guide = form.guidePanel();
    QVERIFY(guide->isHidden());
    QAction* button = form.findChild<QAction*>(QStringLiteral("Button1"));
    QCOMPARE(button->text(), QStringLiteral("説明を見る　又は　説明を消す"));
    button->trigger();
    QVERIFY(guide->isVisible());
    // The panel opens at a fixed width of 409.
    QCOMPARE(guide->width(), 409);
    QVERIFY(guide->isReadOnly());
    const QString text = guide->toPlainText();
    QCOMPARE(text.section(QLatin1Char('\n'), 0, 0), QStringLiteral("導入時について"));
    for (const char* id : {"GTN1010", "GTN1000", "GTN1500", "GTN1200"})
        QVERIFY2(text.contains(QLatin1String(id)), id);
    // Its right edge reaches the central widget's width minus one, so it sits on the right side.
    QVERIFY(guide->geometry().right() >= form.centralWidget()->width() - 1);
    button->trigger();
    QVERIFY(guide->isHidden());
}

void TestMainForm::statusBarShowsTheHint()
{
    TMainForm& form = makeForm({QStringLiteral("GTN1900")});
    QMenuBar* bar = form.menuBar();
    for (const char* item : {"GTN400IF", "GTN1900IF"}) {
        QAction* action = form.menu().action(QString::fromLatin1(item));
        const QPoint at = bar->actionGeometry(action).center();
        // A mouse move over the item's centre is enough for the menu bar to post its status tip.
        QMouseEvent move(QEvent::MouseMove, at, bar->mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
        QCOMPARE(form.statusBar()->currentMessage(), action->statusTip());
        // A non-empty tip keeps the compare above from passing on two empty strings.
        QVERIFY(!action->statusTip().isEmpty());
    }
}

void TestMainForm::tiling_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("rows");
    QTest::newRow("horizontally: one above the other") << "WindowTileHorizontal" << true;
    QTest::newRow("vertically: side by side") << "WindowTileVertical" << false;
}

void TestMainForm::tiling()
{
    QFETCH(QString, item);
    QFETCH(bool, rows);
    TMainForm& form = makeForm({QStringLiteral("GTN1100"), QStringLiteral("GTN1200")});
    press(Qt::Key_C);
    press(Qt::Key_D);
    form.choose(item);
    const QSize area = form.mdiArea()->viewport()->size();
    const QList<QMdiSubWindow*> windows = form.mdiArea()->subWindowList(QMdiArea::CreationOrder);
    QCOMPARE(windows.size(), 2);
    // Horizontal tiling stacks the windows at full width and half height, e.g. a 980×640 viewport
    // gives (0, 0, 980, 320) and a second window with its top at 320.
    if (rows) {
        QCOMPARE(windows[0]->geometry(), QRect(0, 0, area.width(), area.height() / 2));
        QCOMPARE(windows[1]->geometry().top(), area.height() / 2);
        QCOMPARE(windows[1]->width(), area.width());
    } else {
        QCOMPARE(windows[0]->geometry(), QRect(0, 0, area.width() / 2, area.height()));
        QCOMPARE(windows[1]->geometry().left(), area.width() / 2);
        QCOMPARE(windows[1]->height(), area.height());
    }
}

void TestMainForm::minimizeAndArrangeIcons()
{
    TMainForm& form = makeForm({QStringLiteral("GTN1100"), QStringLiteral("GTN1200")});
    press(Qt::Key_C);
    press(Qt::Key_D);
    form.choose(QStringLiteral("WindowMinimizeAll"));
    const QList<QMdiSubWindow*> windows = form.mdiArea()->subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow* w : windows) {
        QVERIFY(w->isMinimized());
        // Moving the minimized windows away shows that arranging puts them back.
        w->move(200, 30);
    }
    form.choose(QStringLiteral("WindowArrange"));
    const int bottom = form.mdiArea()->viewport()->height();
    // Arranged icons rest on the viewport's bottom edge, left to right: the first at x 0, the
    // second just after the first's width.
    QCOMPARE(windows[0]->geometry().bottom() + 1, bottom);
    QCOMPARE(windows[0]->x(), 0);
    QCOMPARE(windows[1]->geometry().bottom() + 1, bottom);
    QCOMPARE(windows[1]->x(), windows[0]->width());
}

void TestMainForm::windowMenuListsOpenWindows()
{
    TMainForm& form = makeForm({QStringLiteral("GTN1100"), QStringLiteral("GTN1200")});
    QMenu* menu = form.menu().action(QStringLiteral("Window"))->menu();
    press(Qt::Key_C);
    press(Qt::Key_D);
    // Emitting aboutToShow rebuilds the window list without opening the popup.
    emit menu->aboutToShow();
    QStringList listed;
    for (QAction* a : menu->actions())
        if (a->isCheckable()) listed << a->text() + (a->isChecked() ? "*" : "");
    QCOMPARE(listed, (QStringList{"&1 会員名マスタメンテナンス", "&2 担当者マスタメンテナンス*"}));
    // The test takes the second-to-last action as the first window's entry, and the next compare
    // confirms it activates that window.
    menu->actions()[menu->actions().size() - 2]->trigger();
    QCOMPARE(form.mdiArea()->activeSubWindow()->windowTitle(),
             QStringLiteral("会員名マスタメンテナンス"));
    form.mdiArea()->closeAllSubWindows();
    emit menu->aboutToShow();
    // With every window closed, no window entries remain.
    for (QAction* a : menu->actions()) QVERIFY(!a->isCheckable());
}

QTEST_MAIN(TestMainForm)
#include "tst_main_form.moc"
