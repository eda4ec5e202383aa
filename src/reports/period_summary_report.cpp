/*
 * Builds the period summary from one fetched table that holds a row per member. Each row becomes a
 * line as it stands. The header sums the three amounts and passes four date columns of every row
 * to includeDate. Field accessors are bound once before the loop and read whichever row the table
 * is on. Any std::exception becomes an output failure and a false result.
 */
#include "reports/period_summary_report.h"

#include "data/client_table.h"
#include "data/schema.h"
#include "data/table_layouts.h"
#include "report_model/report_run.h"
#include "report_model/summary_report_layout.h"
#include "app_core/screen_context.h"

#include <exception>

namespace krb {

TfrmGTN1540PR1::TfrmGTN1540PR1(const ScreenContext& context) : SummaryReportForm(context) {}

bool TfrmGTN1540PR1::PrintExecute(const QString& text)
{
    const SummaryRequest request = SummaryRequest::parse(text);
    try {
        const DataPacket conditions =
            reportConditions({{schema::keisan::ShusaiNM, request.organizer},
                              {schema::queryConditions::KaishiHizuke, request.first},
                              {schema::queryConditions::SyuryoHizuke, request.second}});
        QList<DataPacket> results{DataPacket(ColumnStore(layouts::periodMemberTotals().fields))};
        // A zero from fetch, or no result packet at all, ends the run without output.
        if (fetch(requests::GetKikanSyukei, conditions, results) == 0 || results.isEmpty())
            return false;
        ClientTable totals;
        totals.SetData(results.first());
        if (totals.IsEmpty()) return false;

        namespace t = schema::periodTotals;
        const auto field = [&totals](const QString& name) { return totals.FieldByName(name); };
        const Field code = field(t::KaiinCD), shortName = field(t::KaiinRyakusyo),
                    sold = field(t::SoGokei), commission = field(t::SoZeiGaku),
                    bought = field(t::BaibaiSoGokei);
        // All four date columns of every row go through includeDate, so the header's dates cover
        // each of them.
        const Field dates[] = {field(t::SaisyoHizuke), field(t::SaidaiHizuke),
                               field(t::BaibaiSaisyoHizuke), field(t::BaibaiSaidaiHizuke)};

        SummaryReportLayout::Header header;
        totals.First();
        // An organizer that is blank after trimming means every organizer. The header then reads
        // 全主催対象 instead of the first row's ShusaiNM.
        header.organizer = request.organizer.trimmed().isEmpty()
                               ? QStringLiteral("全主催対象")
                               : field(t::ShusaiNM).AsString();
        header.staffCode = field(t::TantoCD).AsString();
        header.staffName = field(t::TantoNM).AsString();

        // The period lines key the short name under KaiinRyakusyo, where the daily summary uses
        // KaiinNM.
        SummaryReportLayout layout(schema::keisan::KaiinRyakusyo);
        for (; !totals.Eof(); totals.Next()) {
            const SummaryReportLayout::Line line{code.AsString(), shortName.AsString(),
                                                 sold.AsCurrency(), bought.AsCurrency(),
                                                 commission.AsCurrency()};
            header.sales = inRange(header.sales.checkedAdd(line.sales));
            header.commission = inRange(header.commission.checkedAdd(line.commission));
            header.purchases = inRange(header.purchases.checkedAdd(line.purchases));
            for (const Field& date : dates) header.includeDate(date.AsString());
            layout.addLine(line);
        }
        // The header is set only after the loop, once its totals and dates take in every row.
        layout.setHeader(header);
        return deliverSummary(layout.paginate(creationDateText()), request);
    } catch (const std::exception& error) {
        addOutputFailure(m_context.cdsError, failureReason(error));
        return false;
    }
}

}  // namespace krb
