#pragma once

#include <QString>
#include <QStringView>

// The field names of every table the program keeps or exchanges with the data service.
// The names are Japanese and stored verbatim in the table files; the constants give
// them a C++ name, so a misspelt field fails to compile instead of failing at run time.
//
// A FieldName is a compile-time view of a UTF-16 literal: constant-initialised (safe
// in static initialisers of other files) and turned into a QString without copying.

namespace krb {

class FieldName
{
public:
    template <qsizetype N>
    consteval FieldName(const char16_t (&text)[N]) : m_text(text), m_size(N - 1)
    {
    }

    operator QString() const { return toString(); }
    QString toString() const
    {
        return QString::fromRawData(reinterpret_cast<const QChar*>(m_text), m_size);
    }
    QStringView view() const { return QStringView(m_text, m_size); }

    friend bool operator==(FieldName a, FieldName b) { return a.view() == b.view(); }
    friend bool operator==(const QString& a, FieldName b) { return QStringView(a) == b.view(); }
    friend bool operator==(FieldName a, const QString& b) { return a.view() == QStringView(b); }

private:
    const char16_t* m_text;
    qsizetype m_size;
};

namespace schema {

// Every master and statement row ends with the audit block...
namespace audit {
inline constexpr FieldName SakujoFlag{u"レコード削除フラグ"};
inline constexpr FieldName TorokuNichiji{u"登録日時"};
inline constexpr FieldName TorokuTantoCD{u"登録担当者コード"};
inline constexpr FieldName TorokuPcNM{u"登録コンピュータ名"};
inline constexpr FieldName KoshinNichiji{u"更新日時"};
inline constexpr FieldName KoshinTantoCD{u"更新担当者コード"};
inline constexpr FieldName KoshinPcNM{u"更新コンピュータ名"};
}  // namespace audit

// ...and the edit-row block: the row's place in a working list and its marks.
namespace work {
inline constexpr FieldName GyoNo{u"_GYONO"};
inline constexpr FieldName DeleteKB{u"_DELETEKB"};
inline constexpr FieldName InsertKB{u"_INSERTKB"};
inline constexpr FieldName UpdateKB{u"_UPDATEKB"};
}  // namespace work

// 会員マスタ
namespace kaiin {
inline constexpr FieldName KaiinCD{u"会員コード"};
inline constexpr FieldName KaiinNM{u"会員名"};
inline constexpr FieldName KaiinRyakusyo{u"会員名略称"};
}  // namespace kaiin

// 担当者マスタ
namespace tanto {
inline constexpr FieldName TantoCD{u"担当者コード"};
inline constexpr FieldName TantoNM{u"担当者名"};
inline constexpr FieldName TantoRyakusyo{u"担当者名略称"};
}  // namespace tanto

// 商品マスタ; the member columns name the product's consignor.
namespace syohin {
inline constexpr FieldName SyohinCD{u"商品コード"};
inline constexpr FieldName SyohinNM{u"商品名"};
inline constexpr FieldName SyohinKana{u"商品名カタカナ"};
inline constexpr FieldName Tanka{u"単価"};
inline constexpr FieldName NyukoSu{u"入庫数"};
inline constexpr FieldName SyukoSu{u"出庫数"};
using kaiin::KaiinCD;
using kaiin::KaiinNM;
using kaiin::KaiinRyakusyo;
}  // namespace syohin

// 消費税マスタ (the commission rates); the rates in force (cdsSZEI) have the same fields.
namespace zeiritsu {
inline constexpr FieldName GyoBango{u"行番号"};
inline constexpr FieldName ShiyoFlag{u"使用フラグ"};
inline constexpr FieldName Zeiritsu{u"消費税率"};
inline constexpr FieldName KaishiBi{u"開始日"};
inline constexpr FieldName SyuryoBi{u"終了日"};
}  // namespace zeiritsu

// 採番データ
namespace saiban {
inline constexpr FieldName Kubun{u"区分"};
inline constexpr FieldName Hizuke{u"日付"};
inline constexpr FieldName Bango{u"番号"};
inline constexpr FieldName KoshinBango{u"更新番号"};
}  // namespace saiban

// 計算書データ: one row per slip line. The member columns name the seller, the
// trading-partner (売買先) columns the buyer.
namespace keisan {
inline constexpr FieldName ZeiGaku{u"消費税額"};
inline constexpr FieldName DempyoBi{u"伝票日付"};
using kaiin::KaiinCD;
inline constexpr FieldName DempyoNo{u"伝票番号"};
inline constexpr FieldName MeisaiKubun{u"明細区分"};
inline constexpr FieldName MeisaiGyoban{u"明細行番"};
using kaiin::KaiinNM;
using syohin::SyohinCD;
using kaiin::KaiinRyakusyo;
using syohin::SyohinNM;
inline constexpr FieldName Suryo{u"数量"};
using syohin::Tanka;
inline constexpr FieldName Kingaku{u"金額"};
inline constexpr FieldName BaibaiCD{u"売買先コード"};
inline constexpr FieldName BaibaiNM{u"売買先名"};
inline constexpr FieldName BaibaiRyakusyo{u"売買先略称"};
inline constexpr FieldName UriageGokei{u"売上合計"};
inline constexpr FieldName UriageBukin{u"売上歩金"};
inline constexpr FieldName KaiageGokei{u"買上合計"};
inline constexpr FieldName SashihikiShiharai{u"差引支払額"};
inline constexpr FieldName ShusaiNM{u"主催名"};
using tanto::TantoCD;
using tanto::TantoNM;
using tanto::TantoRyakusyo;
}  // namespace keisan

// cdsKRB, the usage log (never saved).
namespace usageLog {
inline constexpr FieldName ShiyoBango{u"使用番号"};
inline constexpr FieldName ShiyoYoto{u"使用用途"};
inline constexpr FieldName ShiyosyaNM{u"使用者名"};
inline constexpr FieldName ShiyoSochiNM{u"使用装置名"};
using audit::TorokuNichiji;
}  // namespace usageLog

// cdsError, the error table.
namespace errors {
inline constexpr FieldName ErrorCD{u"ERRORCD"};
inline constexpr FieldName ErrorMsg{u"ERRORMSG"};
}  // namespace errors

// The organizer list: each organizer with its first and last slip date.
namespace organizerList {
using keisan::ShusaiNM;
inline constexpr FieldName SaisyoDempyoBi{u"最小伝票日付"};
inline constexpr FieldName SaidaiDempyoBi{u"最大伝票日付"};
}  // namespace organizerList

// The condition row of the statement queries (cdsSearch).
namespace queryConditions {
using keisan::ShusaiNM;
inline constexpr FieldName KaishiHizuke{u"開始日付"};
inline constexpr FieldName SyuryoHizuke{u"終了日付"};
using keisan::DempyoBi;
using keisan::DempyoNo;
using keisan::KaiinRyakusyo;
inline constexpr FieldName Ryakusyo{u"略称"};
}  // namespace queryConditions

// The slip list and member list results: one slip, or one member, per row.
namespace slipMemberList {
using keisan::ShusaiNM;
using keisan::DempyoBi;
using keisan::DempyoNo;
using queryConditions::Ryakusyo;
inline constexpr FieldName Code{u"コード"};
inline constexpr FieldName Meisyo{u"名称"};
}  // namespace slipMemberList

// The daily totals per seller (member columns) and per buyer (trading-partner columns).
namespace dailyTotals {
using keisan::ShusaiNM;
using keisan::DempyoBi;
using keisan::TantoCD;
using keisan::TantoNM;
using keisan::KaiinCD;
using keisan::KaiinNM;
using keisan::KaiinRyakusyo;
using keisan::BaibaiCD;
using keisan::BaibaiNM;
using keisan::BaibaiRyakusyo;
inline constexpr FieldName SoGokei{u"総合計"};
inline constexpr FieldName SoZeiGaku{u"総税額"};
}  // namespace dailyTotals

// The totals per member over a period: sales, then purchases (売買) of the same member.
namespace periodTotals {
using keisan::ShusaiNM;
using keisan::TantoCD;
using keisan::TantoNM;
using keisan::KaiinRyakusyo;
using keisan::KaiinCD;
using keisan::KaiinNM;
inline constexpr FieldName SaisyoHizuke{u"最小日付"};
inline constexpr FieldName SaidaiHizuke{u"最大日付"};
using dailyTotals::SoGokei;
using dailyTotals::SoZeiGaku;
inline constexpr FieldName BaibaiSaisyoHizuke{u"売買最小日付"};
inline constexpr FieldName BaibaiSaidaiHizuke{u"売買最大日付"};
inline constexpr FieldName BaibaiSoGokei{u"売買総合計"};
inline constexpr FieldName BaibaiSoZeiGaku{u"売買総税額"};
}  // namespace periodTotals

// A statement's totals as the statement list and the statement and slip reports carry
// them beside the statement's columns: the net sales is theirs alone.
namespace statementTotals {
using keisan::UriageGokei;
using keisan::UriageBukin;
using keisan::KaiageGokei;
using keisan::SashihikiShiharai;
inline constexpr FieldName SashihikiUriage{u"差引売上額"};
}  // namespace statementTotals

// The slip entry's totals record: the page's totals and the whole slip's.
namespace slipTotals {
using keisan::UriageBukin;
using keisan::KaiageGokei;
inline constexpr FieldName KaiageSoBukin{u"買上総歩金"};
inline constexpr FieldName KaiageSoGokei{u"買上総合計"};
}  // namespace slipTotals

}  // namespace schema

}  // namespace krb
