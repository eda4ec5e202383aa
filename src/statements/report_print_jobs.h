#pragma once

#include "app_core/screen_context.h"
#include "statements/print_jobs.h"

namespace krb {

class ReportForm;
class SummaryReportForm;

// The print jobs of the report forms: each run creates its form, points it at the
// printer PrnName names in the printer list, runs it and discards it.
class ReportPrintJobs : public PrintJobs
{
public:
    explicit ReportPrintJobs(const ScreenContext& context) : m_context(context) {}

    bool printSlips(ClientTable& rows) override;
    bool printStatements(const ClientTable& condition, ClientTable& members) override;
    bool printDailySummary(const QString& request) override;
    bool printPeriodSummary(const QString& request) override;
    QStringList takeWrittenFiles() override;

private:
    void choosePrinter(ReportForm& form) const;
    bool kept(const ReportForm& form, bool printed);
    bool kept(const SummaryReportForm& form, bool printed);

    const ScreenContext m_context;
    QStringList m_written;
};

}  // namespace krb
