#include "reports/period_summary_report.h"

#include "data/client_table.h"
#include "data/table_layouts.h"
#include "reports/report_run.h"
#include "reports/summary_report_layout.h"
#include "shell/screen_context.h"

#include <exception>

namespace krb {

TfrmGTN1540PR1::TfrmGTN1540PR1(const ScreenContext& context) : SummaryReportForm(context) {}

bool TfrmGTN1540PR1::PrintExecute(const QString& text)
{
    const SummaryRequest request = SummaryRequest::parse(text);
    try {
        const DataPacket conditions =
            reportConditions({{QStringLiteral("主催名"), request.organizer},
                              {QStringLiteral("開始日付"), request.first},
                              {QStringLiteral("終了日付"), request.second}});
        QList<DataPacket> results{DataPacket(ColumnStore(layouts::periodMemberTotals().fields))};
        if (fetch(requests::GetKikanSyukei, conditions, results) == 0 || results.isEmpty())
            return false;
        ClientTable totals;
        totals.SetData(results.first());
        if (totals.IsEmpty()) return false;

        const auto field = [&totals](const char* name) {
            return totals.FieldByName(QString::fromUtf8(name));
        };
        const Field code = field("会員コード"), shortName = field("会員名略称"),
                    sold = field("総合計"), commission = field("総税額"),
                    bought = field("売買総合計");
        const Field dates[] = {field("最小日付"), field("最大日付"), field("売買最小日付"),
                               field("売買最大日付")};

        SummaryReportLayout::Header header;
        totals.First();
        header.organizer = request.organizer.trimmed().isEmpty()
                               ? QStringLiteral("全主催対象")
                               : field("主催名").AsString();
        header.staffCode = field("担当者コード").AsString();
        header.staffName = field("担当者名").AsString();

        SummaryReportLayout layout(QStringLiteral("会員名略称"));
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
        layout.setHeader(header);
        return deliverSummary(layout.paginate(creationDateText()), request);
    } catch (const std::exception& error) {
        addOutputFailure(m_context.cdsError, failureReason(error));
        return false;
    }
}

}  // namespace krb
