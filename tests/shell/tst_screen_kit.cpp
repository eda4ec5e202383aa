/*
 * Tests the building blocks that screens are made from: the program-id label, the function-key
 * bar, keeping a grid's current row in step with a ClientTable's record, a MasterScreen set up
 * from declared entries, the radio-button tab stop, and the error fill of a drop-down. init makes
 * a fresh ScreenTestEnv before each test. cleanup frees the grid, then its table, then the
 * environment. The grid tests share showGrid, which fills a three-row table and links the view to
 * it with followCurrentRow. The declared-screen tests first fill cdsMainTanto with one row coded
 * 0007, giving the numbering and the duplicate-name check something to work from.
 */
#include "data/client_table.h"
#include "data/schema.h"
#include "data/table_layouts.h"
#include "screen_test_env.h"
#include "shell/client_table_model.h"
#include "shell/db_edit.h"
#include "shell/field_colour.h"
#include "shell/function_key_bar.h"
#include "shell/grid_row_follow.h"
#include "shell/master_screen.h"
#include "shell/program_id_label.h"
#include "shell/radio_tab_stop.h"
#include "shell/screen.h"
#include "shell/work_row_grid.h"
#include "test_support.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace schema = krb::schema;
using krb::ClientTable;
using krb::ClientTableModel;
using krb::FieldDef;
using krb::FunctionKeyBar;
using krb::Screen;

namespace {

// A screen with one edit and a key bar: Esc on the left, F9 and F12 on the right.
struct KeyScreen
{
    // FunctionKeyBar is a local builder; only its layout and the buttons it made outlive the
    // constructor. 150 is the minimum width of right-side keys, and setNaturalWidthOnLeft leaves
    // left keys at their natural width, as keyBarLayout checks.
    explicit KeyScreen(const krb::ScreenContext& context)
        : screen(context, QStringLiteral("GTN9999"), QStringLiteral("試験"))
    {
        auto* root = new QVBoxLayout(&screen);
        root->addWidget(krb::makeProgramIdLabel(QStringLiteral("PID：GTN9999 試験"), &screen));
        edit = new QLineEdit(&screen);
        edit->setObjectName(QStringLiteral("edit"));
        root->addWidget(edit);
        // The actions have empty captions; the button captions come from addKey.
        escape = screen.addScreenAction(QStringLiteral("actEscape"), {}, [this] { ++escapes; });
        choose = screen.addScreenAction(QStringLiteral("actKettei"), {}, [this] { ++chosen; });
        back = screen.addScreenAction(QStringLiteral("actModoru"), {}, [this] { ++backs; });
        FunctionKeyBar keys(screen, 150);
        keys.setNaturalWidthOnLeft();
        btnEscape = keys.addKey(Qt::Key_Escape, escape, QStringLiteral("btnEscape"),
                                QStringLiteral("ESC ： 入力中断"), FunctionKeyBar::Side::Left);
        btnChoose = keys.addKey(Qt::Key_F9, choose, QStringLiteral("btnKettei"),
                                QStringLiteral("F09 ： 決　定"));
        // addBackKey makes the F12 button named btnModoru with its standard caption, as
        // keyBarLayout and keyBarKeys check.
        btnBack = keys.addBackKey(back);
        // The bar is added last, so it sits below the edit.
        bar = keys.layout();
        root->addLayout(bar);
    }

    Screen screen;
    QLineEdit* edit = nullptr;
    QAction* escape = nullptr;
    QAction* choose = nullptr;
    QAction* back = nullptr;
    QPushButton* btnEscape = nullptr;
    QPushButton* btnChoose = nullptr;
    QPushButton* btnBack = nullptr;
    QHBoxLayout* bar = nullptr;
    int escapes = 0;
    int chosen = 0;
    int backs = 0;
};

const QString kCode = schema::tanto::TantoCD;
const QString kName = schema::tanto::TantoNM;
const QString kAbbr = schema::tanto::TantoRyakusyo;

// A master screen that only declares its fields: the key numbered from the list's last
// row, a name that Enter leaves for "明細ｾｯﾄ", a sky-blue abbreviation with a button
// beside its label.
class DeclaredScreen : public krb::MasterScreen
{
public:
    // Entries are declared in field order. The "all refused" row of declaredChecks shows the
    // errors are reported in that order.
    explicit DeclaredScreen(const krb::ScreenContext& context)
        : MasterScreen(context, definition())
    {
        button = new QToolButton(this);
        // Name has no colour, so it gets the default Input colour that declaredFields checks. Its
        // enterTo sends Return to btnMesaiSet. A Refusal pairs the error code with the message
        // shown when a check fails.
        addEntries({{.objectName = QStringLiteral("dedCode"),
                     .field = kCode,
                     .label = QStringLiteral("コード"),
                     .colour = krb::FieldColour::Key,
                     .input = krb::DbEdit::InputMode::Latin},
                    {.objectName = QStringLiteral("dedName"),
                     .field = kName,
                     .label = QStringLiteral("名前"),
                     .enterTo = QStringLiteral("btnMesaiSet"),
                     .blank = Refusal{QStringLiteral("E00002"), QStringLiteral("名前なし")},
                     .duplicate = Refusal{QStringLiteral("E00001"), QStringLiteral("名前重複")}},
                    {.objectName = QStringLiteral("dedAbbr"),
                     .field = kAbbr,
                     .label = QStringLiteral("略称"),
                     .colour = krb::FieldColour::Fixed,
                     .blank = Refusal{QStringLiteral("E00003"), QStringLiteral("略称なし")},
                     .besideLabel = button}});
    }

    QToolButton* button = nullptr;

private:
    // The code is numbered from the list's last row within 4 bytes: after 0007 comes 0008. A
    // shorter code, such as "12", is refused with E00004.
    static Definition definition()
    {
        const krb::FieldDefs fields = krb::layouts::tanto().fields;
        return {.programId = QStringLiteral("GTN1200"),
                .caption = QStringLiteral("試験"),
                .identification = QStringLiteral("PID：GTN1200 試験"),
                .searchFields = {},
                .listFields = fields,
                .editFields = fields,
                .keyField = kCode,
                .columns = {{kCode, kCode}, {kName, kName}},
                .numbering = {.codeBytes = 4,
                              .incomplete = {QStringLiteral("E00004"),
                                             QStringLiteral("コード不足")}}};
    }
};

}  // namespace

class TestScreenKit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void programIdLabel_data();
    void programIdLabel();
    void keyBarLayout();
    void keyBarKeys_data();
    void keyBarKeys();
    void gridFollowsTableRow();
    void tableFollowsGridRow();
    void declaredFields();
    void declaredChecks_data();
    void declaredChecks();
    void tabLandsOnTheCheckedRadioButton();
    void failedDropDownIsFilledRed();

private:
    void showGrid();

    std::unique_ptr<krb::test::ScreenTestEnv> m_env;
    std::unique_ptr<ClientTable> m_table;
    std::unique_ptr<QTableView> m_grid;
    // Parented to m_grid, so it is deleted with the grid. cleanup resets the grid before the
    // table, so the model never outlives the table it reads.
    ClientTableModel* m_model = nullptr;
};

void TestScreenKit::init()
{
    // Only the environment is made here; showGrid makes the table and grid when a test needs them.
    m_env = std::make_unique<krb::test::ScreenTestEnv>();
}

void TestScreenKit::cleanup()
{
    m_grid.reset();
    m_table.reset();
    m_env.reset();
}

void TestScreenKit::programIdLabel_data()
{
    QTest::addColumn<bool>("bold");
    QTest::newRow("bold") << true;
    QTest::newRow("plain") << false;
}

void TestScreenKit::programIdLabel()
{
    QFETCH(bool, bold);
    QWidget parent;
    QLabel* label = krb::makeProgramIdLabel(
        QStringLiteral("PID：GTN1100 会員"), &parent,
        bold ? krb::ProgramIdWeight::Bold : krb::ProgramIdWeight::Plain);
    // The label belongs to the given parent and always has the object name lblPID, which
    // KeyScreen's layout check looks up.
    QCOMPARE(label->parent(), &parent);
    QCOMPARE(label->objectName(), QStringLiteral("lblPID"));
    QCOMPARE(label->text(), QStringLiteral("PID：GTN1100 会員"));
    QCOMPARE(label->font().bold(), bold);
}

void TestScreenKit::keyBarLayout()
{
    KeyScreen s(m_env->context());
    // Left keys, the stretch, then the right keys in the order they were added.
    QCOMPARE(s.bar->count(), 4);
    // Four items: Esc on the left, the stretch, then F9 and F12.
    QCOMPARE(s.bar->itemAt(0)->widget(), s.btnEscape);
    QVERIFY(s.bar->itemAt(1)->spacerItem());
    QCOMPARE(s.bar->itemAt(2)->widget(), s.btnChoose);
    QCOMPARE(s.bar->itemAt(3)->widget(), s.btnBack);
    // Left keys have no minimum width; right keys get the 150 given to the bar.
    QCOMPARE(s.btnEscape->minimumWidth(), 0);
    QCOMPARE(s.btnChoose->minimumWidth(), 150);
    QCOMPARE(s.btnBack->minimumWidth(), 150);
    QCOMPARE(s.btnBack->objectName(), QStringLiteral("btnModoru"));
    QCOMPARE(s.btnBack->text(), QStringLiteral("F12　：　戻　る"));
    QCOMPARE(s.btnChoose->text(), QStringLiteral("F09 ： 決　定"));
    QCOMPARE(s.screen.findChild<QLabel*>(QStringLiteral("lblPID"))->text(),
             QStringLiteral("PID：GTN9999 試験"));
    // Tab order is the order of the keys.
    QCOMPARE(s.btnEscape->nextInFocusChain(), s.btnChoose);
    // The focus chain follows the order the keys were added, Esc to F9 to F12.
    QCOMPARE(s.btnChoose->nextInFocusChain(), s.btnBack);
}

void TestScreenKit::keyBarKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QList<int>>("runs");  // escapes, chosen, backs

    // Each enabled key moves focus to its button and runs its action exactly once.
    QTest::newRow("F12") << int(Qt::Key_F12) << "btnModoru" << true << QList<int>{0, 0, 1};
    QTest::newRow("F9") << int(Qt::Key_F9) << "btnKettei" << true << QList<int>{0, 1, 0};
    QTest::newRow("Esc") << int(Qt::Key_Escape) << "btnEscape" << true << QList<int>{1, 0, 0};
    // A disabled button cannot take the focus; the key still never reaches the edit.
    QTest::newRow("disabled F9") << int(Qt::Key_F9) << "edit" << false << QList<int>{0, 0, 0};
}

void TestScreenKit::keyBarKeys()
{
    QFETCH(int, key);
    QFETCH(QString, focus);
    QFETCH(bool, enabled);
    QFETCH(QList<int>, runs);

    KeyScreen s(m_env->context());
    // Setting the actions also enables or disables their buttons.
    for (QAction* a : {s.escape, s.choose, s.back}) a->setEnabled(enabled);
    s.screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.screen));
    s.edit->setFocus();
    QTest::keyClick(s.edit, Qt::Key(key));
    QCOMPARE((QList<int>{s.escapes, s.chosen, s.backs}), runs);
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    // None of the keys leaves text in the edit.
    QVERIFY(s.edit->text().isEmpty());
}

void TestScreenKit::showGrid()
{
    // One four-character text field with rows A, B and C.
    m_table = std::make_unique<ClientTable>();
    m_table->SetDeclaredFields({FieldDef::text(QStringLiteral("code"), 4)});
    m_table->CreateDataSet();
    krb::test::fillTable(*m_table, {{"A"}, {"B"}, {"C"}});
    m_grid = std::make_unique<QTableView>();
    m_model = new ClientTableModel({{QStringLiteral("code"), QStringLiteral("code")}},
                                   m_grid.get());
    m_model->setTable(m_table.get());
    m_grid->setModel(m_model);
    // Links the view and the table both ways, which the two tests below check one direction each.
    krb::followCurrentRow(m_grid.get(), m_model);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
}

void TestScreenKit::gridFollowsTableRow()
{
    showGrid();
    m_table->SetRecNo(3);
    // RecNo counts from 1 and view rows from 0, so record 3 is row 2.
    QCOMPARE(m_grid->currentIndex().row(), 2);
    QVERIFY(m_grid->selectionModel()->isRowSelected(2, {}));
    // A reset of the model (a row changed) keeps the table's row current.
    m_table->SetRecNo(2);
    m_table->Edit();
    m_table->FieldByName(QStringLiteral("code")).SetAsString(QStringLiteral("X"));
    m_table->Post();
    // Compared with RecNo() rather than a fixed row, so the check holds wherever Post leaves the
    // edited record after the model reset.
    QCOMPARE(m_grid->currentIndex().row(), m_table->RecNo() - 1);
    QVERIFY(m_grid->selectionModel()->isRowSelected(m_table->RecNo() - 1, {}));
    // No rows: no selection.
    m_table->EmptyDataSet();
    // With no rows left, nothing stays selected.
    QVERIFY(!m_grid->selectionModel()->hasSelection());
}

void TestScreenKit::tableFollowsGridRow()
{
    showGrid();
    m_table->First();
    m_grid->setFocus();
    QTest::keyClick(m_grid.get(), Qt::Key_Down);
    // Down moves the table from record 1 to 2. Ctrl+End then goes to the last record, 3, whose
    // code is C.
    QCOMPARE(m_table->RecNo(), 2);
    QTest::keyClick(m_grid.get(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(m_table->RecNo(), 3);
    QCOMPARE(m_table->FieldByName(QStringLiteral("code")).AsString(), QStringLiteral("C"));
}

void TestScreenKit::declaredFields()
{
    krb::test::fillTable(m_env->tables.cdsMainTanto,
                         {krb::test::masterRow({"0007", "山田", "山田"})});
    DeclaredScreen screen(m_env->context());
    screen.show();
    screen.activateWindow();
    // The focus checks below need an active window.
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    auto* code = screen.findChild<krb::DbEdit*>(QStringLiteral("dedCode"));
    auto* name = screen.findChild<krb::DbEdit*>(QStringLiteral("dedName"));
    auto* abbr = screen.findChild<krb::DbEdit*>(QStringLiteral("dedAbbr"));
    QVERIFY(code && name && abbr);
    QCOMPARE(code->inputMode(), krb::DbEdit::InputMode::Latin);
    QCOMPARE(krb::fieldColour(code), krb::FieldColour::Key);
    QCOMPARE(krb::fieldColour(name), krb::FieldColour::Input);
    QCOMPARE(krb::fieldColour(abbr), krb::FieldColour::Fixed);
    // Loading numbered the key after the last listed code and moved on to the name.
    QCOMPARE(code->text(), QStringLiteral("0008"));
    // Loading numbered the key 0008 and moved focus on to the name.
    QCOMPARE(QApplication::focusWidget(), name);
    // The button sits beside the abbreviation's label, left of its control.
    QLabel* label = nullptr;
    // The abbreviation's label is the one whose buddy is its edit.
    for (auto* l : screen.findChildren<QLabel*>())
        if (l->buddy() == abbr) label = l;
    QVERIFY(label);
    QCOMPARE(screen.button->parentWidget(), abbr->parentWidget());
    // The button lies between the label's right edge and the edit's left edge, with centres less
    // than 12 pixels apart vertically.
    QVERIFY(screen.button->geometry().left() >= label->geometry().right());
    QVERIFY(screen.button->geometry().right() < abbr->geometry().left());
    QVERIFY(qAbs(screen.button->geometry().center().y() - abbr->geometry().center().y()) < 12);
    // Enter in the name goes where the table says.
    krb::test::typeText(name, QStringLiteral("鈴木"));
    // Return in the name goes to the button named by its enterTo.
    QTest::keyClick(name, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("btnMesaiSet"));
}

void TestScreenKit::declaredChecks_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("abbr");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QString>("focus");  // empty: not looked at

    // "12" is shorter than 4 bytes, the blank name " " counts as empty, and the abbreviation is
    // empty. All three errors appear in one dialog, in field order.
    QTest::newRow("all refused, in field order")
        << "12" << " " << "" << QStringList{"E00004|コード不足", "E00002|名前なし",
                                           "E00003|略称なし"}
        << "";
    QTest::newRow("blank abbreviation") << "0009" << "鈴木" << "" << QStringList{"E00003|略称なし"}
                                        << "dedAbbr";
    // " 山田 " matches the existing 山田 once trimmed, so it is refused as a duplicate, while the
    // one-character abbreviation passes.
    QTest::newRow("name of another row") << "0009" << " 山田 " << "山"
                                         << QStringList{"E00001|名前重複"} << "";
}

void TestScreenKit::declaredChecks()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, abbr);
    QFETCH(QStringList, errors);
    QFETCH(QString, focus);

    krb::test::fillTable(m_env->tables.cdsMainTanto,
                         {krb::test::masterRow({"0007", "山田", "山田"})});
    DeclaredScreen screen(m_env->context());
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    screen.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    // cdsDTLE holds the row being edited. It goes into edit mode if it is not already, so the
    // values can be set.
    ClientTable& row = screen.cdsDTLE;
    if (!row.IsEditing()) row.Edit();
    row.FieldByName(kCode).SetAsString(code);
    row.FieldByName(kName).SetAsString(name);
    row.FieldByName(kAbbr).SetAsString(abbr);
    QStringList shown;
    // Collects each "code|message" row of the error dialog into shown.
    m_env->expectErrorDialog(&shown);
    QVERIFY(!screen.setEditRow());
    QVERIFY2(m_env->messages.verifyDone(), qPrintable(m_env->messages.failureText()));
    QCOMPARE(shown, errors);
    // A refused row is not added, so the list keeps its single row.
    QCOMPARE(screen.cdsDTL.RecordCount(), 1);
    // When checked, focus is on the first failing field, and that field is painted in the Error
    // colour.
    if (!focus.isEmpty()) {
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QCOMPARE(krb::fieldColour(QApplication::focusWidget()), krb::FieldColour::Error);
    }
}

// Tab into a group of option buttons lands on the checked one and Tab leaves the group
// from there; a change of the checked button moves the group's tab stop with it.
void TestScreenKit::tabLandsOnTheCheckedRadioButton()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit(&window);
    QList<QRadioButton*> radios;
    for (const char* caption : {"読み方順", "商品コード順", "商品名順"})
        radios << new QRadioButton(QString::fromUtf8(caption), &window);
    auto* after = new QPushButton(QStringLiteral("F12"), &window);
    layout->addWidget(before);
    for (QRadioButton* r : radios) layout->addWidget(r);
    layout->addWidget(after);
    radios[1]->setChecked(true);
    // The group's tab stop follows the checked button, radios[1] at this point.
    krb::tabStopOnCheckedButton({radios[0], radios[1], radios[2]});
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), radios[1]);
    QTest::keyClick(radios[1], Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), after);
    // Backtab from the button after the group comes back to the checked button, not to radios[2].
    QTest::keyClick(after, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), radios[1]);

    // The arrow keys move within the group and take the check along.
    QTest::keyClick(radios[1], Qt::Key_Down);
    // Down moves both focus and the check to the next button.
    QCOMPARE(QApplication::focusWidget(), radios[2]);
    QVERIFY(radios[2]->isChecked());
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    // The tab stop moved with the check, so Tab now lands on radios[2].
    QCOMPARE(QApplication::focusWidget(), radios[2]);
}

// A drop-down that fails a check is filled red like an entry field, not only framed.
void TestScreenKit::failedDropDownIsFilledRed()
{
    QComboBox combo;
    combo.addItem(QStringLiteral("あおば交換会"));
    combo.resize(240, 28);
    krb::setFieldColour(&combo, krb::FieldColour::Error);
    // grab renders the widget without showing it.
    const QImage shot = combo.grab().toImage();
    // A point of the face right of the text, clear of the frame and the arrow.
    const QColor face = shot.pixelColor(shot.width() * 3 / 4, shot.height() / 2);
    // The limits leave room for style shading and still require a clearly red face.
    QVERIFY2(face.red() > 200 && face.green() < 140 && face.blue() < 140, qPrintable(face.name()));
}

QTEST_MAIN(TestScreenKit)
#include "tst_screen_kit.moc"
