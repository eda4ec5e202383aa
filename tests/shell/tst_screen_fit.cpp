#include "screen_test_env.h"
#include "shell/focus_scroll_area.h"
#include "shell/layout_probe.h"
#include "shell/screen.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using krb::LayoutProbe;
using krb::Screen;

namespace {

constexpr int kRowHeight = 22;
constexpr int kListRowHeight = 20;

// What lies between a heading and a key row.
enum class Middle {
    List,       // a list of 40 lines at least 260 pixels high, the flexible part
    Rows,       // 30 fields of a fixed height, the flexible part
    WholeRows,  // the same fields, without a flexible part
};

// A screen of a heading, a middle part and a key row.
struct FitScreen
{
    FitScreen(const krb::ScreenContext& context, Middle middle)
        : screen(context, QStringLiteral("GTN9999"), QStringLiteral("試験"))
    {
        auto* root = new QVBoxLayout(&screen);
        heading = new QLabel(QStringLiteral("PID：GTN9999 試験"), &screen);
        root->addWidget(heading);
        auto* part = new QWidget(&screen);
        part->setObjectName(QStringLiteral("pnlPart"));
        auto* column = new QVBoxLayout(part);
        if (middle == Middle::List) {
            model.setRowCount(40);
            model.setColumnCount(2);
            list = new QTableView(part);
            list->setModel(&model);
            list->verticalHeader()->setDefaultSectionSize(kListRowHeight);
            list->setMinimumHeight(260);
            column->addWidget(list);
        } else {
            for (int r = 1; r <= 30; ++r) {
                auto* edit = new QLineEdit(part);
                edit->setObjectName(QStringLiteral("edtRow%1").arg(r));
                edit->setFixedHeight(kRowHeight);
                column->addWidget(edit);
                rows << edit;
            }
        }
        root->addWidget(part, 1);
        if (middle != Middle::WholeRows) screen.setFlexiblePart(part);
        back = new QPushButton(QStringLiteral("F12　：　戻　る"), &screen);
        back->setObjectName(QStringLiteral("btnModoru"));
        root->addWidget(back);
        screen.resize(screen.sizeHint());
    }

    Screen screen;
    QStandardItemModel model;
    QLabel* heading = nullptr;
    QTableView* list = nullptr;
    QList<QLineEdit*> rows;
    QPushButton* back = nullptr;
};

QRect ownRect(const QWidget* w)
{
    return {w->mapToGlobal(QPoint(0, 0)), w->size()};
}

bool wholeInView(const QWidget* w)
{
    return !ownRect(w).isEmpty() && LayoutProbe::visibleRect(w) == ownRect(w);
}

}  // namespace

// A screen taller than its room gives up height in its flexible part: the lists there
// show fewer lines, a part that cannot shrink scrolls and keeps the focused field in
// view, a screen without such a part scrolls as a whole. What lies outside the part stays
// in view; a screen that fits is left alone.
class TestScreenFit : public QObject
{
    Q_OBJECT

private slots:
    void fitHeight_data();
    void fitHeight();
    void scrollingLeavesKeysToTheFields();

private:
    krb::test::ScreenTestEnv m_env;
};

void TestScreenFit::fitHeight_data()
{
    QTest::addColumn<Middle>("middle");
    QTest::addColumn<int>("shortBy");  // pixels fewer than the screen wants; <= 0 fits
    QTest::addColumn<bool>("scrolls");

    QTest::newRow("fits") << Middle::Rows << 0 << false;
    QTest::newRow("more room than needed") << Middle::List << -100 << false;
    QTest::newRow("list shows fewer lines") << Middle::List << 120 << false;
    QTest::newRow("list cannot go below a few lines") << Middle::List << 260 << true;
    QTest::newRow("fixed rows scroll") << Middle::Rows << 200 << true;
    QTest::newRow("no flexible part: the whole screen scrolls") << Middle::WholeRows << 200 << true;
}

void TestScreenFit::fitHeight()
{
    QFETCH(Middle, middle);
    QFETCH(int, shortBy);
    QFETCH(bool, scrolls);

    FitScreen s(m_env.context(), middle);
    QVERIFY(krb::test::openScreen(&s.screen));
    const QSize wanted = s.screen.size();
    const int listHeight = s.list ? s.list->height() : 0;
    s.screen.fitHeight(wanted.height() - shortBy);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    auto* area = s.screen.findChild<krb::FocusScrollArea*>();
    QCOMPARE(area != nullptr, scrolls);
    QCOMPARE(s.screen.height(), wanted.height() - qMax(shortBy, 0));
    if (shortBy <= 0) QCOMPARE(s.screen.size(), wanted);
    if (s.list && !scrolls && shortBy > 0) {
        QCOMPARE(s.list->height(), listHeight - shortBy);
        QVERIFY(s.list->height() < 260);
    }
    // What lies outside the scrolling part is in view at once.
    for (QWidget* w : {static_cast<QWidget*>(s.heading), static_cast<QWidget*>(s.back)}) {
        const bool scrolled = area && area->widget()->isAncestorOf(w);
        QCOMPARE(scrolled, middle == Middle::WholeRows);
        if (!scrolled) QVERIFY2(wholeInView(w), qPrintable(w->objectName()));
    }
    if (!scrolls) {
        for (QLineEdit* row : std::as_const(s.rows)) QVERIFY(wholeInView(row));
        return;
    }
    if (s.list) {
        QVERIFY(area->widget()->isAncestorOf(s.list));
        return;
    }
    // The scrolling part follows the focus, down to the last field and up again.
    QVERIFY(!wholeInView(s.rows.last()));
    for (QWidget* field : {static_cast<QWidget*>(s.rows.last()),
                           static_cast<QWidget*>(s.rows.first()), static_cast<QWidget*>(s.back)}) {
        field->setFocus(Qt::TabFocusReason);
        QVERIFY2(wholeInView(field), qPrintable(field->objectName()));
    }
}

// The scroll area takes no focus and no keys: Tab goes from field to field, and the keys
// a field leaves alone go on to the screen, not to the scroll bar.
void TestScreenFit::scrollingLeavesKeysToTheFields()
{
    FitScreen s(m_env.context(), Middle::Rows);
    QVERIFY(krb::test::openScreen(&s.screen));
    s.screen.fitHeight(s.screen.height() - 200);
    auto* area = s.screen.findChild<krb::FocusScrollArea*>();
    QVERIFY(area);
    QCOMPARE(area->focusPolicy(), Qt::NoFocus);

    s.rows.first()->setFocus(Qt::TabFocusReason);
    const int top = area->verticalScrollBar()->value();
    QTest::keyClick(s.rows.first(), Qt::Key_PageDown);
    QTest::keyClick(s.rows.first(), Qt::Key_Down);
    QCOMPARE(area->verticalScrollBar()->value(), top);
    QTest::keyClick(s.rows.first(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), s.rows.at(1));
}

QTEST_MAIN(TestScreenFit)
#include "tst_screen_fit.moc"
