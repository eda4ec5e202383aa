#pragma once

#include "data/schema.h"

#include <QString>

// Column names of the slip entry's working tables, as the statement table spells them.
namespace krb::slipcol {

inline const QString kOrganizer = schema::keisan::ShusaiNM;
inline const QString kDate = schema::keisan::DempyoBi;
inline const QString kSlipNo = schema::keisan::DempyoNo;
inline const QString kLineKind = schema::keisan::MeisaiKubun;
inline const QString kLineNo = schema::keisan::MeisaiGyoban;
inline const QString kSellerCode = schema::keisan::KaiinCD;
inline const QString kSellerName = schema::keisan::KaiinNM;
inline const QString kSeller = schema::keisan::KaiinRyakusyo;
inline const QString kBuyerCode = schema::keisan::BaibaiCD;
inline const QString kBuyerName = schema::keisan::BaibaiNM;
inline const QString kBuyer = schema::keisan::BaibaiRyakusyo;
inline const QString kProductCode = schema::keisan::SyohinCD;
inline const QString kProductName = schema::keisan::SyohinNM;
inline const QString kQuantity = schema::keisan::Suryo;
inline const QString kPrice = schema::keisan::Tanka;
inline const QString kAmount = schema::keisan::Kingaku;
inline const QString kCommission = schema::keisan::ZeiGaku;
inline const QString kStaffCode = schema::keisan::TantoCD;
inline const QString kStaffName = schema::keisan::TantoNM;
inline const QString kStaffAbbr = schema::keisan::TantoRyakusyo;
inline const QString kCreatedBy = schema::audit::TorokuTantoCD;
inline const QString kCreatedOn = schema::audit::TorokuPcNM;
inline const QString kUpdatedBy = schema::audit::KoshinTantoCD;
inline const QString kUpdatedOn = schema::audit::KoshinPcNM;
inline const QString kRowNo = schema::work::GyoNo;
inline const QString kDeleted = schema::work::DeleteKB;
inline const QString kInserted = schema::work::InsertKB;
inline const QString kUpdated = schema::work::UpdateKB;

// The totals record.
inline const QString kPageCommission = schema::keisan::UriageBukin;
inline const QString kPageAmount = schema::keisan::KaiageGokei;
inline const QString kSlipCommission = schema::slipTotals::KaiageSoBukin;
inline const QString kSlipAmount = schema::slipTotals::KaiageSoGokei;

inline const QString kNewSlip = QStringLiteral("新規");
inline const QString kSalesLine = QStringLiteral("K");
inline const QString kFlagSet = QStringLiteral("1");

}  // namespace krb::slipcol
