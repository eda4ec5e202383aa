/*
 * Sets up what member screen tests run in: an app state with a fixed operator, main tables whose
 * member table starts with three rows, a data service around the local one, and the error module,
 * dialog and reporter that context() hands to a screen. SwitchableService counts every request and
 * records its program id, then either passes it to the local service or, for codes listed in
 * forced, answers from errorRows with the forced result. expectErrorDialog queues an answer for
 * the error dialog, and the free helpers drive widgets through QTest, mostly acting on whichever
 * widget has focus.
 */
#include "member_fixture.h"

#include "data/table_layouts.h"
#include "test_support.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace krb::test {

int SwitchableService::call(const QString& programId, const QString& code,
                            const DataPacket& input, QList<DataPacket>& results,
                            DataPacket& errors)
{
    // Counting comes before the forced check, so forced requests are counted too.
    ++calls[code];
    programIds << programId;
    // Only codes in forced are intercepted; with forced["X"] = -9, a request for X returns -9
    // without touching the tables, while every other code runs through the local service.
    if (!forced.contains(code)) return local.call(programId, code, input, results, errors);
    // The error table has two text fields of width 6 and 200, and errors is replaced by it even
    // when errorRows is empty; results is left as the caller passed it.
    ClientTable table;
    table.SetDeclaredFields({FieldDef::text(QStringLiteral("ERRORCD"), 6),
                             FieldDef::text(QStringLiteral("ERRORMSG"), 200)});
    fillTable(table, errorRows);
    errors = table.GetData();
    return forced.value(code);
}

// Ten columns: code, name and abbreviation, a "0", then the stamp, user and PC twice; the user and
// PC match the operator the constructor sets.
QStringList memberRow(const QString& code, const QString& name, const QString& abbr)
{
    const QString stamp = QStringLiteral("2024/01/05 09:00:00");
    return {code,  name,  abbr, QStringLiteral("0"), stamp, QStringLiteral("USER01"),
            QStringLiteral("PC01"), stamp, QStringLiteral("USER01"), QStringLiteral("PC01")};
}

MemberFixture::MemberFixture()
{
    app.UserCD = QStringLiteral("USER01");
    app.PcName = QStringLiteral("PC01");
    // The tables are created and filled before the service is built from them; members are
    // destroyed in reverse order, so the service goes before the tables.
    tables = std::make_unique<MainTables>();
    tables->createAll();
    fillTable(tables->cdsMainKaiin,
              {memberRow(QStringLiteral("00000001"), QStringLiteral("山田太郎"),
                         QStringLiteral("山田")),
               memberRow(QStringLiteral("00000002"), QStringLiteral("鈴木花子"),
                         QStringLiteral("鈴木")),
               memberRow(QStringLiteral("00000003"), QStringLiteral("佐藤一郎"),
                         QStringLiteral("佐藤"))});
    service = std::make_unique<SwitchableService>(*tables);
    service->local.setOperator({app.UserCD, app.PcName});
    errorModule = std::make_unique<TdmlComERR>();
    errorDialog = std::make_unique<TfrmComERR>();
    // The reporter is built from messages and the error dialog, so the dialog must be made on the
    // line before.
    reporter = std::make_unique<ErrorReporter>(messages, *errorDialog);
}

ScreenContext MemberFixture::context()
{
    // The context holds references into the fixture, so the fixture must outlive any screen built
    // from it.
    return {app, *service, messages, *reporter, errorModule->cdsError};
}

void MemberFixture::expectErrorDialog(QStringList* rows)
{
    messages.onDialog(
        [rows](QDialog& dialog) {
            // Each row becomes column 0, "|", column 1, such as "E00003|…"; the dialog is then
            // accepted.
            auto* list = dialog.findChild<QTableView*>(QStringLiteral("dgrError"));
            for (int r = 0; r < list->model()->rowCount(); ++r)
                *rows << list->model()->index(r, 0).data().toString() + QLatin1Char('|')
                        + list->model()->index(r, 1).data().toString();
            return int(QDialog::Accepted);
        },
        QStringLiteral("メッセージウインドウ"));
}

void MemberFixture::setMemberCodes(const QStringList& codes)
{
    // The three seeded rows are removed first; codes {"A","B"} give rows named 会員A and 会員B with
    // abbreviations 略1 and 略2, numbered from one.
    tables->cdsMainKaiin.EmptyDataSet();
    QList<QStringList> rows;
    for (qsizetype i = 0; i < codes.size(); ++i)
        rows << memberRow(codes[i], QStringLiteral("会員") + codes[i],
                          QStringLiteral("略%1").arg(i + 1));
    fillTable(tables->cdsMainKaiin, rows);
}

void typeText(QWidget* w, const QString& text)
{
    // Each character goes as Key_unknown carrying its text, so the widget receives typed text
    // rather than key codes.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

void retype(QWidget* edit, const QString& text)
{
    // The field must already have focus; if not, QCOMPARE fails the test and returns before any
    // key is sent.
    QCOMPARE(focused(), edit);
    static_cast<QLineEdit*>(edit)->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    typeText(edit, text);
}

QWidget* focused()
{
    return QApplication::focusWidget();
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // Keys go to whatever widget has focus at the moment of the call.
    QTest::keyClick(focused(), key, modifiers);
}

}  // namespace krb::test
