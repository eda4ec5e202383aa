/*
 * Provides what product screen tests work with, without a main window: empty main tables, a
 * ProductService over the local service, scripted messages, the error dialog and reporter, and a
 * bare QDialog titled like the member lookup. ProductService logs each request as
 * "programId/code", counts commits (code "0200"), and can answer commits or all other codes with a
 * fixed failure before the local service sees them. expectMemberLookup and expectErrorDialog queue
 * scripted answers for dialogs by their titles, and verify reports whether the script was used up.
 * The row helpers build product rows and the key helpers type into widgets through QTest.
 */
#include "product_fixture.h"

#include <QApplication>
#include <QTableView>
#include <QTest>

namespace krb::test {

int ProductService::call(const QString& programId, const QString& code, const DataPacket& input,
                         QList<DataPacket>& results, DataPacket& errors)
{
    requests << programId + QLatin1Char('/') + code;
    // Code "0200" counts as a commit and every other code as a fetch; with failCommitsWith = -9 a
    // commit is counted and returns -9 without reaching the tables, while fetches still go through
    // unless failFetchesWith is set.
    if (code == QLatin1String("0200")) {
        ++commits;
        if (failCommitsWith != 0) return failCommitsWith;
    } else if (failFetchesWith != 0) {
        return failFetchesWith;
    }
    return local.call(programId, code, input, results, errors);
}

ProductFixture::ProductFixture()
{
    app.UserCD = QStringLiteral("USER01");
    app.PcName = QStringLiteral("PC01");
    // The tables are a direct member, so they are created here with no rows added.
    tables.createAll();
    service = std::make_unique<ProductService>(tables);
    service->local.setOperator({app.UserCD, app.PcName});
    errorDialog = std::make_unique<TfrmComERR>();
    reporter = std::make_unique<ErrorReporter>(messages, *errorDialog);
    // The title is the same one expectMemberLookup registers its answer under.
    memberLookup.setWindowTitle(QStringLiteral("会員名照会"));
}

// The destructor is defined here rather than inline in the header.
ProductFixture::~ProductFixture() = default;

ScreenContext ProductFixture::context()
{
    // The error table comes from the errorModule member, which, unlike in the member fixture, is
    // held directly.
    return {app, *service, messages, *reporter, errorModule.cdsError};
}

void ProductFixture::expectMemberLookup(const QString& code, const QString& name,
                                        const QString& abbr)
{
    messages.onDialog(
        [this, code, name, abbr](QDialog&) {
            // An empty code rejects the lookup and leaves the three SelKaiin fields untouched;
            // otherwise all three are set and the lookup is accepted. The answer captures this, so
            // the fixture must outlive it.
            if (code.isEmpty()) return int(QDialog::Rejected);
            app.SelKaiinCD = code;
            app.SelKaiinNM = name;
            app.SelKaiinRyakusyo = abbr;
            return int(QDialog::Accepted);
        },
        QStringLiteral("会員名照会"));
}

void ProductFixture::expectErrorDialog(QStringList* rows)
{
    messages.onDialog(
        [rows](QDialog& dialog) {
            // Each row becomes column 0, "|", column 1, and the dialog is accepted.
            auto* list = dialog.findChild<QTableView*>(QStringLiteral("dgrError"));
            for (int r = 0; r < list->model()->rowCount(); ++r)
                *rows << list->model()->index(r, 0).data().toString() + QLatin1Char('|')
                        + list->model()->index(r, 1).data().toString();
            return int(QDialog::Accepted);
        },
        QStringLiteral("メッセージウインドウ"));
}

bool ProductFixture::verify(QString* failures)
{
    *failures = messages.failureText();
    // failures is always filled, whatever verifyDone returns.
    return messages.verifyDone();
}

QStringList productRow(const QString& code, const QString& name, const QString& reading,
                       const QString& price, const QString& seller, const QString& sellerName,
                       const QString& sellerAbbr)
{
    // Sixteen columns: code, name, reading, price, "10", "2", the three seller fields (empty by
    // default), a "0", then the stamp, user and PC twice.
    const QString stamp = QStringLiteral("2024/01/05 09:00:00");
    return {code,       name,  reading, price, QStringLiteral("10"), QStringLiteral("2"),
            seller,     sellerName,     sellerAbbr,
            QStringLiteral("0"), stamp, QStringLiteral("USER01"), QStringLiteral("PC01"),
            stamp,      QStringLiteral("USER01"), QStringLiteral("PC01")};
}

QList<QStringList> sampleProducts()
{
    // Products 000002 and 000003 carry seller codes 00000001 and 00000002 with abbreviations 山田
    // and 鈴木; 000001 and 000004 leave the seller fields empty.
    return {productRow(QStringLiteral("000001"), QStringLiteral("りんご"),
                       QStringLiteral("ﾘﾝｺﾞ"), QStringLiteral("100")),
            productRow(QStringLiteral("000002"), QStringLiteral("みかん"),
                       QStringLiteral("ﾐｶﾝ"), QStringLiteral("80"), QStringLiteral("00000001"),
                       QStringLiteral("山田商店"), QStringLiteral("山田")),
            productRow(QStringLiteral("000003"), QStringLiteral("バナナ"),
                       QStringLiteral("ﾊﾞﾅﾅ"), QStringLiteral("120"), QStringLiteral("00000002"),
                       QStringLiteral("鈴木青果"), QStringLiteral("鈴木")),
            productRow(QStringLiteral("000004"), QStringLiteral("ぶどう"),
                       QStringLiteral("ﾌﾞﾄﾞｳ"), QStringLiteral("300"))};
}

void typeText(QWidget* w, const QString& text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

void retype(QWidget* w, const QString& text)
{
    // Ctrl+A selects the whole text and Delete clears it; focus is not checked here, so w must
    // accept those keys itself.
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_Delete);
    typeText(w, text);
}

QWidget* focused()
{
    return QApplication::focusWidget();
}

}  // namespace krb::test
