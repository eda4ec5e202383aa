/*
 * Tests that every menu screen fits when opened in a main window sized for a small display and for
 * a large one. Each data row builds a fresh TMainForm with the program's screens, chooses one menu
 * item, and lets posted layout requests run. It then checks that the subwindow lies inside the
 * workspace viewport, and that a FocusScrollArea exists exactly when the row expects scrolling.
 * Every listed key must be outside the scroll area and wholly visible. Every other visible control
 * must be whole in view, if need be after the scroll area brings it in. cleanup checks the
 * scripted messages and drops the form between rows.
 */
#include "screen_test.h"
#include "scripted_messages.h"

#include "app_core/error_table.h"
#include "shell/focus_scroll_area.h"
#include "shell/karuneda_application.h"
#include "shell/layout_probe.h"
#include "shell/main_form.h"
#include "shell/screen.h"
#include "shell/screen_registry.h"

#include <QAbstractItemView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <memory>

using krb::LayoutProbe;
using krb::TMainForm;

namespace {

// What a maximised main window has inside its frame: on a 1366 × 768 display with a
// taskbar it is 1366 × 700 with its title bar; on a 1920 × 1080 display far more.
const QSize kSmall(1366, 680);
const QSize kLarge(1920, 1010);

// The widget's full rectangle in global coordinates, the same terms as LayoutProbe::visibleRect.
QRect ownRect(const QWidget* w)
{
    return {w->mapToGlobal(QPoint(0, 0)), w->size()};
}

bool wholeInView(const QWidget* w)
{
    // True only when nothing of the widget is clipped; a control showing all but one pixel fails.
    return LayoutProbe::visibleRect(w) == ownRect(w);
}

// A control of a list (its header, its scroll bars) is the list's business.
bool insideList(const QWidget* w, const QWidget* screen)
{
    // Walks up from the parent and stops at the screen, so an item view above the screen does not
    // count.
    for (const QWidget* p = w->parentWidget(); p && p != screen; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(p)) return true;
    return false;
}

}  // namespace

// Every screen of the menu opened in the main window of a small display and of a large
// one: the window stands inside the workspace, and every control on it is in view, or in
// the part that scrolls, from where it comes into view. The keys and totals are in view
// at once. On the large display nothing scrolls.
class TestSmallDisplay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void screenFits_data();
    void screenFits();

private:
    krb::test::ScriptedMessages m_messages;
    krb::TdmlComERR m_errors;
    // Owned here and reset in cleanup, so each data row starts with a new main window.
    std::unique_ptr<TMainForm> m_form;
};

void TestSmallDisplay::initTestCase()
{
    // Set once before any screen is built, so every row measures with the same font.
    krb::KarunedaApplication::useJapaneseFont();
}

void TestSmallDisplay::cleanup()
{
    // Every expected message must have been consumed by the row just run; reset clears the script
    // for the next one.
    krb::test::verifyMessages(m_messages);
    m_messages.reset();
    m_form.reset();
}

void TestSmallDisplay::screenFits_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<bool>("scrolls");
    QTest::addColumn<QStringList>("keys");  // in view at once

    const QStringList editKeys = {"btnEscape", "btnCancel", "btnKousin", "btnModoru"};
    const QStringList masterKeys =
        editKeys + QStringList{"btnMesaiSet", "btnMesaiClear", "btnMesaiSakujyo", "dgrDTL"};
    struct Screen
    {
        const char* name;
        const char* item;
        // Applies only to the small display; the large rows always expect no scroll area.
        bool scrollsOnSmall;
        QStringList keys;
    };
    const QList<Screen> screens = {
        {"slip entry", "GTN1000IF", true,
         editKeys
             + QStringList{"dedPageBukin", "dedPageGokei", "dedSouBukin", "dedSouGokei",
                           "btnZenmeisai", "btnJimeisai", "btnMesaiClear", "dedKaiin",
                           "dedDempyoBi", "btnEnter"}},
        {"statement list",
         "GTN2000IF",
         false,
         {"btnEscape", "btnDempyo", "btnCancel", "btnModoru", "btnKensaku", "dedUriageGokei",
          "dedUriageBukin", "dedSashihikiUriage", "dedSashihikiShiharai", "dedKaiageGokei",
          "dgrDTL", "dgrDTL1"}},
        {"print conditions",
         "GTN1500IF",
         false,
         {"btnKaiDemphyo", "btnKeisanSyo", "btnKeisanSyoIchiran", "btnAllPrint", "btnPrint",
          "btnModoru", "dgrDTL"}},
        {"member master", "GTN1100IF", false, masterKeys},
        {"staff master", "GTN1200IF", false, masterKeys},
        {"product master", "GTN1300IF", false, masterKeys},
        {"rate master", "SyohizeiMaster", false, masterKeys},
        {"data maintenance",
         "GTN1900IF",
         false,
         {"btnDeleteKaiin", "btnDeleteTantosya", "btnDeleteSyohin", "btnDeleteSyohizei",
          "btnDeleteKeisansyo", "btnDeleteSaiban", "pnlMES", "btnModoru"}},
        {"organizer selection", "GTN1010IF", false, {"btnKettei", "btnModoru"}},
        {"printer selection", "GTN500IF", false, {"cmbPrinter", "btnModoru"}},
    };
    // Two rows per screen: "slip entry, 1366 x 768" expects a scroll area, "slip entry, 1920 x
    // 1080" does not, and both check the same keys.
    for (const Screen& s : screens) {
        QTest::addRow("%s, 1366 x 768", s.name)
            << QString::fromLatin1(s.item) << kSmall << s.scrollsOnSmall << s.keys;
        QTest::addRow("%s, 1920 x 1080", s.name)
            << QString::fromLatin1(s.item) << kLarge << false << s.keys;
    }
}

void TestSmallDisplay::screenFits()
{
    QFETCH(QString, item);
    QFETCH(QSize, window);
    QFETCH(bool, scrolls);
    QFETCH(QStringList, keys);

    TMainForm::Setup setup;
    setup.startOnFirstShow = false;
    krb::registerProgramScreens(setup.screens);
    m_form = std::make_unique<TMainForm>(m_messages, m_errors, std::move(setup));
    krb::AppState& state = m_form->state();
    state.CurShusaiNM = QStringLiteral("東京美術倶楽部交換会");
    state.UserCD = state.AdminUserCD = QStringLiteral("ZENKEN");  // who sees every key
    // Resized before the screen opens, so the workspace already has the display's size when the
    // subwindow is placed.
    m_form->resize(window);
    QVERIFY(krb::test::openScreen(m_form.get()));
    m_form->choose(item);
    QMdiSubWindow* sub = m_form->mdiArea()->activeSubWindow();
    QVERIFY(sub);
    auto* screen = qobject_cast<krb::Screen*>(sub->widget());
    QVERIFY(screen);
    // Runs the pending layout requests so geometries are final before anything is measured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    const QRect workspace = m_form->mdiArea()->viewport()->rect();
    QVERIFY2(workspace.contains(sub->geometry()),
             qPrintable(QStringLiteral("window %1,%2 %3 x %4 in a workspace of %5 x %6")
                            .arg(sub->x())
                            .arg(sub->y())
                            .arg(sub->width())
                            .arg(sub->height())
                            .arg(workspace.width())
                            .arg(workspace.height())));
    auto* area = screen->findChild<krb::FocusScrollArea*>();
    QCOMPARE(area != nullptr, scrolls);
    for (const QString& name : keys) {
        const auto* key = screen->findChild<QWidget*>(name);
        QVERIFY2(key, qPrintable(name));
        // A key inside the scrolled widget could scroll out of view, so it must be placed outside
        // it.
        QVERIFY2(!area || !area->isAncestorOf(key), qPrintable(name + " scrolls"));
        QVERIFY2(wholeInView(key), qPrintable(name));
    }
    for (QWidget* w : screen->findChildren<QWidget*>()) {
        // Skips hidden widgets, the internals of lists, and the scrolled widget itself, which may
        // be larger than its view.
        if (!w->isVisible() || insideList(w, screen) || (area && w == area->widget())) continue;
        // Scrolls w into view first; a control the scroll area cannot bring wholly into view still
        // fails below.
        if (area && area->widget()->isAncestorOf(w)) area->showWhole(w);
        QVERIFY2(wholeInView(w),
                 qPrintable(w->metaObject()->className() + (" " + w->objectName())));
    }
}

QTEST_MAIN(TestSmallDisplay)
#include "tst_small_display.moc"
