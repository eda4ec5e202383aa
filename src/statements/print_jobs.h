#pragma once

#include <QString>
#include <QStringList>

namespace krb {

class ClientTable;

// The four report runs the print conditions screen starts. Each creates its report,
// prints or previews by the print settings and gives true on success; on false the
// reasons are in the program's error table and the caller shows them.
class PrintJobs
{
public:
    virtual ~PrintJobs() = default;

    // The slips named by the rows (主催名, 伝票日付, 伝票番号, 略称), in one run.
    virtual bool printSlips(ClientTable& rows) = 0;
    // The statements of the members (主催名, 略称) over the period of the condition row
    // (開始日付, 終了日付), in one run.
    virtual bool printStatements(const ClientTable& condition, ClientTable& members) = 0;
    // The daily summary of a print request.
    virtual bool printDailySummary(const QString& request) = 0;
    // The period summary of a print request.
    virtual bool printPeriodSummary(const QString& request) = 0;

    // The PDF files the runs since the last call wrote, in order; they are handed over
    // once.
    virtual QStringList takeWrittenFiles() { return {}; }
};

}  // namespace krb
