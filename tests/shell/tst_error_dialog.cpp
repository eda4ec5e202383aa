/*
 * Checks the error dialog m_dialog and ErrorReporter::ShowErrors, which fills the dialog from an
 * error table and returns a class string. Each test fills m_module.cdsError through AddError and
 * calls ShowErrors. While the dialog is open, the callback given to m_messages records what it
 * shows into a Seen and then closes it. The data rows show two presentations: ordinary errors as a
 * list of codes and trimmed messages, and a database or system error alone in a label. One dialog
 * object serves all tests, so each test empties the table first, and dialogIsReused checks that
 * moving from label to list and back starts clean.
 */
#include "screen_test.h"
#include "scripted_messages.h"
#include "shell/client_table_model.h"
#include "shell/error_dialog.h"
#include "shell/error_reporter.h"
#include "app_core/error_table.h"
#include "test_support.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>

using krb::test::ScriptedMessages;

namespace {

// What the dialog showed while it was open.
struct Seen
{
    bool dialogVisible = false;
    bool listVisible = false;
    bool labelVisible = false;
    QString label;
    QStringList rows;  // "code|message" per list row
    // -2 means never recorded, -1 that the selection was not exactly one row.
    int selectedRow = -2;
    // Cursor of the error table while the dialog was open.
    int tableRecNo = -1;
    // Dialog frame centre minus the centre of the screen's available area; zero when centred.
    QPoint centreOffset;
};

// Joins columns 0 and 1 of each row as code|message, the same form the test data uses.
QStringList listRows(const QAbstractItemModel& model)
{
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r)
        out << model.index(r, 0).data().toString() + QLatin1Char('|')
                + model.index(r, 1).data().toString();
    return out;
}

}  // namespace

class TestErrorDialog : public QObject
{
    Q_OBJECT

private slots:
    void layout();
    void showErrors_data();
    void showErrors();
    void dialogIsReused();
    void clickingARowMovesTheTable();
    void tabLeavesTheList();
    void listFollowsTheTable();

private:
    // Opens the errors through ShowErrors, records what the dialog shows and closes it
    // with its button.
    QString showAndRecord(krb::ClientTable& table, Seen* seen, int* result);

    // Owns cdsError, the error table the showing tests fill.
    krb::TdmlComERR m_module;
    krb::TfrmComERR m_dialog;
    ScriptedMessages m_messages;
    // Declared after m_messages and m_dialog, so both exist when it is constructed with them.
    krb::ErrorReporter m_reporter{m_messages, m_dialog};
};

QString TestErrorDialog::showAndRecord(krb::ClientTable& table, Seen* seen, int* result)
{
    m_messages.reset();
    // Moved away, so only the dialog's own centring can bring it back.
    m_dialog.move(0, 0);
    // The callback runs while the dialog is shown, reads its widgets by object name, then closes
    // it with btnOK.
    m_messages.onDialog(
        [&](QDialog& dialog) {
            auto* list = dialog.findChild<QTableView*>(QStringLiteral("dgrError"));
            auto* label = dialog.findChild<QLabel*>(QStringLiteral("lblMsg"));
            seen->dialogVisible = dialog.isVisible();
            seen->listVisible = list->isVisibleTo(&dialog);
            seen->labelVisible = label->isVisibleTo(&dialog);
            seen->label = label->text();
            if (seen->listVisible) {
                seen->rows = listRows(*list->model());
                const QModelIndexList selected = list->selectionModel()->selectedRows();
                // Exactly one selected row gives its index; none or several give -1.
                seen->selectedRow = selected.size() == 1 ? selected.first().row() : -1;
            }
            seen->tableRecNo = table.RecNo();
            // The offset is measured against the screen the dialog is on.
            seen->centreOffset = dialog.frameGeometry().center()
                - dialog.screen()->availableGeometry().center();
            // The result after the click is both stored for the test and returned to the message
            // helper.
            dialog.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
            *result = dialog.result();
            return dialog.result();
        },
        QStringLiteral("メッセージウインドウ"));
    const QString errorClass = m_reporter.ShowErrors(table);
    return errorClass;
}

void TestErrorDialog::layout()
{
    QCOMPARE(m_dialog.windowTitle(), QStringLiteral("メッセージウインドウ"));
    QCOMPARE(m_dialog.size(), QSize(642, 221));
    QVERIFY(m_dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    auto* heading = m_dialog.findChild<QLabel*>(QStringLiteral("lblHeading"));
    QVERIFY(heading);
    QCOMPARE(heading->text(),
             QStringLiteral("■ エラー発生：： メッセージにしたがって処理を継続してください。"));
    QCOMPARE(heading->palette().color(QPalette::WindowText), QColor(0, 128, 128));

    auto* list = m_dialog.findChild<QTableView*>(QStringLiteral("dgrError"));
    QVERIFY(list);
    QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(list->columnWidth(1), 490);
    const QAbstractItemModel* model = list->model();
    QCOMPARE(model->columnCount(), 2);
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("エラーコード"));
    QCOMPARE(model->headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignCenter));
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(),
             QStringLiteral("        メッセージ内容"));

    auto* label = m_dialog.findChild<QLabel*>(QStringLiteral("lblMsg"));
    QVERIFY(label);
    QCOMPARE(label->size(), QSize(609, 78));
    QVERIFY(label->wordWrap());
    QCOMPARE(label->font().pixelSize(), 15);
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::black));
    // The label sits 4 right and 6 down from the list's position, the same spot, since only one of
    // the two shows at a time.
    QCOMPARE(label->pos(), list->pos() + QPoint(4, 6));

    auto* button = m_dialog.findChild<QPushButton*>(QStringLiteral("btnOK"));
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("確　　認"));
}

void TestErrorDialog::showErrors_data()
{
    QTest::addColumn<QStringList>("errors");  // "code|message"
    QTest::addColumn<QString>("errorClass");
    QTest::addColumn<bool>("asList");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("listed");

    // Ordinary errors are listed with messages trimmed at both ends, class 1.
    QTest::newRow("two ordinary errors listed")
        << QStringList{"E00001|会員名を入力してください。 ", "E00002|  日付が不正です。"}
        << "1" << true << ""
        << QStringList{"E00001|会員名を入力してください。", "E00002|日付が不正です。"};
    // An ora- code here and ORA-1 in dialogIsReused both give class 3 and show alone in the label.
    QTest::newRow("database error alone")
        << QStringList{"ora-00001| 一意制約に反しています "}
        << "3" << false << "一意制約に反しています" << QStringList{};
    // A SYS code after an ordinary error still shows alone with its message trimmed, the ordinary
    // row is not listed, and the class is 2.
    QTest::newRow("system error after an ordinary one")
        << QStringList{"E00001|先の行", "SYS0002|  サーバーが応答しません  "}
        << "2" << false << "サーバーが応答しません" << QStringList{};
    // An empty table gives an empty class and a fixed text in the label.
    QTest::newRow("nothing set")
        << QStringList{} << "" << false
        << "エラーメッセージ内容がセットされていない。" << QStringList{};
}

void TestErrorDialog::showErrors()
{
    QFETCH(QStringList, errors);
    QFETCH(QString, errorClass);
    QFETCH(bool, asList);
    QFETCH(QString, label);
    QFETCH(QStringList, listed);

    krb::ClientTable& table = m_module.cdsError;
    // The module's table lives across data rows, so it is emptied before each.
    table.EmptyDataSet();
    for (const QString& e : errors)
        krb::AddError(table, e.section(QLatin1Char('|'), 0, 0), e.section(QLatin1Char('|'), 1));

    Seen seen;
    int result = -1;
    QCOMPARE(showAndRecord(table, &seen, &result), errorClass);
    krb::test::verifyMessages(m_messages);

    QVERIFY(seen.dialogVisible);
    QCOMPARE(seen.listVisible, asList);
    QCOMPARE(seen.labelVisible, !asList);
    if (!asList) QCOMPARE(seen.label, label);
    QCOMPARE(seen.rows, listed);
    if (asList) {
        // A list opens with its first row selected and the table on row 1.
        QCOMPARE(seen.selectedRow, 0);
        QCOMPARE(seen.tableRecNo, 1);
    }
    // Within 2 pixels of the centre, after showAndRecord moved the dialog to 0,0.
    QVERIFY2(seen.centreOffset.manhattanLength() <= 2,
             qPrintable(QStringLiteral("off centre by %1,%2")
                            .arg(seen.centreOffset.x())
                            .arg(seen.centreOffset.y())));
    QCOMPARE(result, int(QDialog::Accepted));
    // Closed after the button, ready to be shown again.
    QVERIFY(!m_dialog.isVisible());
}

void TestErrorDialog::dialogIsReused()
{
    krb::ClientTable& table = m_module.cdsError;
    Seen seen;
    int result = -1;

    table.EmptyDataSet();
    krb::AddError(table, QStringLiteral("ORA-1"), QStringLiteral("接続が切れました"));
    QCOMPARE(showAndRecord(table, &seen, &result), QStringLiteral("3"));
    QVERIFY(seen.labelVisible && !seen.listVisible);

    table.EmptyDataSet();
    krb::AddError(table, QStringLiteral("E00001"), QStringLiteral("品名を入力してください。"));
    // Reset so values recorded in the label run cannot satisfy the list checks.
    seen = {};
    QCOMPARE(showAndRecord(table, &seen, &result), QStringLiteral("1"));
    QVERIFY(seen.listVisible && !seen.labelVisible);
    QCOMPARE(seen.rows, QStringList{QStringLiteral("E00001|品名を入力してください。")});

    table.EmptyDataSet();
    seen = {};
    QCOMPARE(showAndRecord(table, &seen, &result), QString());
    QVERIFY(seen.labelVisible && !seen.listVisible);
    QCOMPARE(seen.label, QStringLiteral("エラーメッセージ内容がセットされていない。"));
    krb::test::verifyMessages(m_messages);
}

void TestErrorDialog::clickingARowMovesTheTable()
{
    krb::ClientTable& table = m_module.cdsError;
    table.EmptyDataSet();
    for (const char* code : {"E00001", "E00002", "E00003"})
        krb::AddError(table, QString::fromLatin1(code), QStringLiteral("項目"));

    int recNoAfterClick = 0;
    m_messages.reset();
    m_messages.onDialog([&](QDialog& dialog) {
        auto* list = dialog.findChild<QTableView*>(QStringLiteral("dgrError"));
        // Model row 2 is the third error, which is table row 3.
        const QModelIndex third = list->model()->index(2, 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(third).center());
        recNoAfterClick = table.RecNo();
        // Rejecting still returns class 1 from ShowErrors, the same class as an accepted list.
        dialog.reject();
        return dialog.result();
    });
    QCOMPARE(m_reporter.ShowErrors(table), QStringLiteral("1"));
    krb::test::verifyMessages(m_messages);
    QCOMPARE(recNoAfterClick, 3);
}

void TestErrorDialog::tabLeavesTheList()
{
    krb::ClientTable& table = m_module.cdsError;
    table.EmptyDataSet();
    for (const char* code : {"E00001", "E00002"})
        krb::AddError(table, QString::fromLatin1(code), QStringLiteral("項目"));

    QWidget* afterTab = nullptr;
    QWidget* afterBacktab = nullptr;
    m_messages.reset();
    m_messages.onDialog([&](QDialog& dialog) {
        auto* list = dialog.findChild<QTableView*>(QStringLiteral("dgrError"));
        // Key focus moves only within the active window, so activation is awaited; if it fails the
        // callback rejects and the checks below fail.
        dialog.activateWindow();
        if (!QTest::qWaitForWindowActive(&dialog)) return int(QDialog::Rejected);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Tab);
        afterTab = QApplication::focusWidget();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Backtab);
        afterBacktab = QApplication::focusWidget();
        dialog.reject();
        return dialog.result();
    });
    m_reporter.ShowErrors(table);
    krb::test::verifyMessages(m_messages);
    // Tab goes from the list to the button, and Backtab also leaves the list instead of moving
    // inside it.
    QCOMPARE(afterTab, m_dialog.findChild<QPushButton*>(QStringLiteral("btnOK")));
    QVERIFY(afterBacktab != m_dialog.findChild<QTableView*>(QStringLiteral("dgrError")));
}

void TestErrorDialog::listFollowsTheTable()
{
    krb::ClientTable& table = m_module.cdsError;
    table.EmptyDataSet();
    krb::AddError(table, QStringLiteral("E00001"), QStringLiteral("一"));
    // showList is called directly, with no ShowErrors and no callback, so the list can be checked
    // while the table changes.
    m_dialog.showList(table);
    auto* list = m_dialog.findChild<QTableView*>(QStringLiteral("dgrError"));
    QCOMPARE(listRows(*list->model()), QStringList{QStringLiteral("E00001|一")});

    // An appended row appears in the list, and the selection follows to the new current row.
    krb::AddError(table, QStringLiteral("E00002"), QStringLiteral("二"));
    QCOMPARE(listRows(*list->model()),
             (QStringList{QStringLiteral("E00001|一"), QStringLiteral("E00002|二")}));
    QCOMPARE(list->selectionModel()->selectedRows().value(0).row(), 1);

    table.First();
    QCOMPARE(list->selectionModel()->selectedRows().value(0).row(), 0);

    // Emptying the table empties the list.
    table.EmptyDataSet();
    QCOMPARE(list->model()->rowCount(), 0);
}

QTEST_MAIN(TestErrorDialog)
#include "tst_error_dialog.moc"
