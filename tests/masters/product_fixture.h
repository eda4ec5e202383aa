#pragma once

#include "data/data_service.h"
#include "data/local_data_service.h"
#include "data/main_tables.h"
#include "scripted_messages.h"
#include "app_core/app_state.h"
#include "shell/error_dialog.h"
#include "shell/error_reporter.h"
#include "app_core/error_table.h"
#include "app_core/screen_context.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class QTableView;
class QWidget;

namespace krb::test {

// The local data service, except that fetches and commits can be made to fail.
class ProductService : public DataService
{
public:
    explicit ProductService(MainTables& tables) : local(tables) {}

    int call(const QString& programId, const QString& code, const DataPacket& input,
             QList<DataPacket>& results, DataPacket& errors) override;

    LocalDataService local;
    int failFetchesWith = 0;   // 0: fetches go through
    int failCommitsWith = 0;   // 0: commits go through
    int commits = 0;
    QStringList requests;      // "programId/code"
};

// What the product screens work with, without a main window: products, members' slots,
// the scripted message layer, the error dialog, and a stand-in for the member lookup whose
// answers the tests script.
struct ProductFixture
{
    ProductFixture();
    ~ProductFixture();

    ScreenContext context();
    // Expects the member lookup and answers it by filling the member slots; an empty
    // code leaves the slots as the handler found them.
    void expectMemberLookup(const QString& code, const QString& name, const QString& abbr);
    // Expects the error dialog and records its rows as "code|message".
    void expectErrorDialog(QStringList* rows);
    bool verify(QString* failures);

    AppState app;
    MainTables tables;
    std::unique_ptr<ProductService> service;
    ScriptedMessages messages;
    TdmlComERR errorModule;
    std::unique_ptr<TfrmComERR> errorDialog;
    std::unique_ptr<ErrorReporter> reporter;
    QDialog memberLookup;
};

// A product table row: code, name, reading, price, in, out, seller code, name, abbreviation,
// then the audit columns.
QStringList productRow(const QString& code, const QString& name, const QString& reading,
                       const QString& price, const QString& seller = {},
                       const QString& sellerName = {}, const QString& sellerAbbr = {});

// The four products most tests start from: two of no seller, one of 山田, one of 鈴木.
QList<QStringList> sampleProducts();

// Types text as key presses carrying each character.
void typeText(QWidget* w, const QString& text);
// Replaces the text of the focused field w by keys.
void retype(QWidget* w, const QString& text);
QWidget* focused();

}  // namespace krb::test
