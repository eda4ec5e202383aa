#pragma once

#include "data/client_table.h"
#include "report_model/report_definition.h"
#include "report_model/report_document.h"

namespace krb {

// The pages the daily and the period summary share, "交換会計算書" with one line per
// member, and the two tables they print: cdsDTLE00, the header row, and cdsMain, the
// numbered lines (_GYONO, 会員コード, 会員名, 会員名略称, 売上合計, 買上合計, 売上歩金).
class SummaryReportLayout
{
public:
    static constexpr int kLinesPerPage = 30;

    struct Header
    {
        QString organizer;  // 主催名
        QString staffCode;  // 担当者コード
        QString staffName;  // 担当者名
        Currency sales;       // 売上合計
        Currency commission;  // 売上歩金
        Currency purchases;   // 買上合計
        QString from;  // 開始日付: the earliest slip date included
        QString to;    // 終了日付: the latest

        // Widens from and to to take in date ("yyyy/mm/dd"); an empty date is left out.
        void includeDate(const QString& date);
    };

    struct Line
    {
        QString code;       // 会員コード
        QString shortName;  // the member's 会員名略称
        Currency sales;       // 売上合計
        Currency purchases;   // 買上合計
        Currency commission;  // 売上歩金
    };

    // shortNameColumn: the line column that keeps, and the detail prints, the short name
    // ("会員名" in the daily summary, "会員名略称" in the period summary).
    explicit SummaryReportLayout(const QString& shortNameColumn);
    SummaryReportLayout(const SummaryReportLayout&) = delete;
    SummaryReportLayout& operator=(const SummaryReportLayout&) = delete;

    ClientTable& header() { return m_header; }  // cdsDTLE00
    ClientTable& lines() { return m_lines; }    // cdsMain

    // Replaces the header row; throws CurrencyOverflow when a net amount does not fit.
    void setHeader(const Header& header);
    // Appends a line numbered after the last one.
    void addLine(const Line& line);

    // Pads the lines with empty numbered ones to whole pages and lays the pages out with
    // creationDate ("作成日：…") in every header.
    ReportDocument paginate(const QString& creationDate);

private:
    void build();
    void appendNumbered();

    QString m_shortNameColumn;
    ClientTable m_header;
    ClientTable m_lines;
    ReportDefinition m_definition;
};

}  // namespace krb
