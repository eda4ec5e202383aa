/*
 * Records how each table file loaded in m_status and uses that map to decide at exit which files
 * may be written. loadAll sets Loaded, Missing or Unreadable per file; saveAll, loadedTables,
 * createdTables, anyUnreadable and loadedCount only read it, and status gives NotTried for a file
 * never attempted, so before loadAll nothing counts as loaded or is saved.
 */
#include "app_core/main_table_files.h"

#include "data/main_tables.h"
#include "data/table_error.h"
#include "data/table_layouts.h"
#include "platform/durable_storage.h"

#include <QDir>

namespace krb {

namespace {

const QString kProductFile = QStringLiteral("商品マスタ.CDS");

}  // namespace

QString MainTableFiles::failureText(const QString& fileName)
{
    static const QHash<QString, QString> texts = {
        {QStringLiteral("会員マスタ.CDS"), QStringLiteral("会員ＣＤＳ がありません")},
        {QStringLiteral("担当者マスタ.CDS"), QStringLiteral("担当者ＣＤＳがありません。")},
        {kProductFile, QStringLiteral("旧商品マスタ、または商品ＣＤＳがありません。")},
        {QStringLiteral("消費税マスタ.CDS"), QStringLiteral("税率ＣＤＳがありません。")},
        {QStringLiteral("採番データ.CDS"), QStringLiteral("採番ＣＤＳ がありません。")},
        {QStringLiteral("計算書データ.CDS"), QStringLiteral("計算書ＣＤＳがありません。")},
    };
    // Only the six names listed have a text; in a build without assertions any other name gives an
    // empty message.
    Q_ASSERT(texts.contains(fileName));
    return texts.value(fileName);
}

bool MainTableFiles::closedWhenUnreadable(const QString& fileName)
{
    return fileName == kProductFile;
}

QList<MainTableFiles::LoadFailure> MainTableFiles::loadAll(const QString& folder)
{
    QList<LoadFailure> failures;
    const QDir dir(folder);
    for (const TableLayout& layout : layouts::tableFiles()) {
        ClientTable& table = *m_tables.tableForFile(layout.fileName);
        const QString path = dir.filePath(layout.fileName);
        try {
            table.LoadFromFile(path);
            table.SetIndexFieldNames(layout.indexNames);
            // On success continue skips the failure handling below, so only a thrown TableError
            // reaches it.
            m_status[layout.fileName] = Status::Loaded;
            continue;
        } catch (const TableError&) {
            // Checking whether the file exists after a failed load separates a damaged file, which
            // must not be overwritten, from an absent one the exit may create.
            m_status[layout.fileName] =
                durableStorage().exists(path) ? Status::Unreadable : Status::Missing;
        }
        if (m_status[layout.fileName] == Status::Unreadable
            && closedWhenUnreadable(layout.fileName)) {
            // The product table stays closed rather than empty; its status stays Unreadable, so
            // saveAll and createdTables both pass it by.
            table.Close();
        } else {
            // Other failed files get an empty table with its index so screens can still use it; an
            // Unreadable one is still never saved.
            table.CreateDataSet();
            table.SetIndexFieldNames(layout.indexNames);
        }
        failures.append({layout.fileName, failureText(layout.fileName)});
    }
    return failures;
}

QStringList MainTableFiles::saveAll(const QString& folder, const TableGeneration& generation)
{
    QStringList errors;
    const QDir dir(folder);
    for (const TableLayout& layout : layouts::tableFilesInSaveOrder()) {
        ClientTable& table = *m_tables.tableForFile(layout.fileName);
        const Status s = status(layout.fileName);
        // Example: a Missing file whose table was later closed is skipped, as are every Unreadable
        // and NotTried file.
        const bool save = s == Status::Loaded || (s == Status::Missing && table.Active());
        if (!save) continue;
        try {
            table.SaveToFile(dir.filePath(layout.fileName), generation);
        } catch (const TableError& e) {
            errors << QStringLiteral("%1: %2").arg(layout.fileName, e.message());
        }
    }
    return errors;
}

QList<ClientTable*> MainTableFiles::loadedTables() const
{
    QList<ClientTable*> tables;
    for (const TableLayout& layout : layouts::tableFiles())
        if (status(layout.fileName) == Status::Loaded)
            tables << m_tables.tableForFile(layout.fileName);
    return tables;
}

QList<ClientTable*> MainTableFiles::createdTables() const
{
    QList<ClientTable*> tables;
    for (const TableLayout& layout : layouts::tableFiles()) {
        ClientTable* table = m_tables.tableForFile(layout.fileName);
        if (status(layout.fileName) == Status::Missing && table->Active()) tables << table;
    }
    return tables;
}

bool MainTableFiles::anyUnreadable() const
{
    for (Status s : m_status)
        if (s == Status::Unreadable) return true;
    return false;
}

MainTableFiles::Status MainTableFiles::status(const QString& fileName) const
{
    return m_status.value(fileName, Status::NotTried);
}

int MainTableFiles::loadedCount() const
{
    int n = 0;
    // Missing files whose table was created empty are not counted.
    for (Status s : m_status) n += s == Status::Loaded ? 1 : 0;
    return n;
}

}  // namespace krb
