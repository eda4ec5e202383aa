#pragma once

#include <QString>

// Column names of the slip entry's working tables, as the statement table spells them.
namespace krb::slipcol {

inline const QString kOrganizer = QStringLiteral("主催名");
inline const QString kDate = QStringLiteral("伝票日付");
inline const QString kSlipNo = QStringLiteral("伝票番号");
inline const QString kLineKind = QStringLiteral("明細区分");
inline const QString kLineNo = QStringLiteral("明細行番");
inline const QString kSellerCode = QStringLiteral("会員コード");
inline const QString kSellerName = QStringLiteral("会員名");
inline const QString kSeller = QStringLiteral("会員名略称");
inline const QString kBuyerCode = QStringLiteral("売買先コード");
inline const QString kBuyerName = QStringLiteral("売買先名");
inline const QString kBuyer = QStringLiteral("売買先略称");
inline const QString kProductCode = QStringLiteral("商品コード");
inline const QString kProductName = QStringLiteral("商品名");
inline const QString kQuantity = QStringLiteral("数量");
inline const QString kPrice = QStringLiteral("単価");
inline const QString kAmount = QStringLiteral("金額");
inline const QString kCommission = QStringLiteral("消費税額");
inline const QString kStaffCode = QStringLiteral("担当者コード");
inline const QString kStaffName = QStringLiteral("担当者名");
inline const QString kStaffAbbr = QStringLiteral("担当者名略称");
inline const QString kCreatedBy = QStringLiteral("登録担当者コード");
inline const QString kCreatedOn = QStringLiteral("登録コンピュータ名");
inline const QString kUpdatedBy = QStringLiteral("更新担当者コード");
inline const QString kUpdatedOn = QStringLiteral("更新コンピュータ名");
inline const QString kRowNo = QStringLiteral("_GYONO");
inline const QString kDeleted = QStringLiteral("_DELETEKB");
inline const QString kInserted = QStringLiteral("_INSERTKB");
inline const QString kUpdated = QStringLiteral("_UPDATEKB");

// The totals record.
inline const QString kPageCommission = QStringLiteral("売上歩金");
inline const QString kPageAmount = QStringLiteral("買上合計");
inline const QString kSlipCommission = QStringLiteral("買上総歩金");
inline const QString kSlipAmount = QStringLiteral("買上総合計");

inline const QString kNewSlip = QStringLiteral("新規");
inline const QString kSalesLine = QStringLiteral("K");
inline const QString kFlagSet = QStringLiteral("1");

}  // namespace krb::slipcol
