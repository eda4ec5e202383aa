/*
 * Gives the slip entry's working-table columns short names, each bound to the schema constant it
 * stands for. Every name lives under krb::slipcol, which the screen imports with a using
 * directive. The screen, the calculation and the page transfer therefore all spell a column the
 * same way. Most names come from the statement table. The rest come from the audit and work tables
 * and from the slip totals, plus three fixed text values compared with or written into those
 * columns.
 */
#pragma once

#include "data/schema.h"

#include <QString>

// Column names of the slip entry's working tables, as the statement table spells them.
namespace krb::slipcol {

// Statement columns of a line: organizer, slip date and number, line kind and number, seller,
// buyer, product, quantity, price, amount, commission and staff.
inline constexpr FieldName kOrganizer = schema::keisan::ShusaiNM;
inline constexpr FieldName kDate = schema::keisan::DempyoBi;
inline constexpr FieldName kSlipNo = schema::keisan::DempyoNo;
inline constexpr FieldName kLineKind = schema::keisan::MeisaiKubun;
inline constexpr FieldName kLineNo = schema::keisan::MeisaiGyoban;
inline constexpr FieldName kSellerCode = schema::keisan::KaiinCD;
inline constexpr FieldName kSellerName = schema::keisan::KaiinNM;
inline constexpr FieldName kSeller = schema::keisan::KaiinRyakusyo;
inline constexpr FieldName kBuyerCode = schema::keisan::BaibaiCD;
inline constexpr FieldName kBuyerName = schema::keisan::BaibaiNM;
inline constexpr FieldName kBuyer = schema::keisan::BaibaiRyakusyo;
inline constexpr FieldName kProductCode = schema::keisan::SyohinCD;
inline constexpr FieldName kProductName = schema::keisan::SyohinNM;
inline constexpr FieldName kQuantity = schema::keisan::Suryo;
inline constexpr FieldName kPrice = schema::keisan::Tanka;
inline constexpr FieldName kAmount = schema::keisan::Kingaku;
inline constexpr FieldName kCommission = schema::keisan::ZeiGaku;
inline constexpr FieldName kStaffCode = schema::keisan::TantoCD;
inline constexpr FieldName kStaffName = schema::keisan::TantoNM;
inline constexpr FieldName kStaffAbbr = schema::keisan::TantoRyakusyo;
// Audit columns: who created or last updated a row, and from which PC.
inline constexpr FieldName kCreatedBy = schema::audit::TorokuTantoCD;
inline constexpr FieldName kCreatedOn = schema::audit::TorokuPcNM;
inline constexpr FieldName kUpdatedBy = schema::audit::KoshinTantoCD;
inline constexpr FieldName kUpdatedOn = schema::audit::KoshinPcNM;
// Work-table bookkeeping: the row number and the deleted, inserted and updated marks.
inline constexpr FieldName kRowNo = schema::work::GyoNo;
inline constexpr FieldName kDeleted = schema::work::DeleteKB;
inline constexpr FieldName kInserted = schema::work::InsertKB;
inline constexpr FieldName kUpdated = schema::work::UpdateKB;

// The totals record.
inline constexpr FieldName kPageCommission = schema::keisan::UriageBukin;
inline constexpr FieldName kPageAmount = schema::keisan::KaiageGokei;
inline constexpr FieldName kSlipCommission = schema::slipTotals::KaiageSoBukin;
inline constexpr FieldName kSlipAmount = schema::slipTotals::KaiageSoGokei;

// The slip number that opens a new slip, compared with the header's slip number when a slip is
// opened.
inline const QString kNewSlip = QStringLiteral("新規");
inline const QString kSalesLine = QStringLiteral("K");
// The value of a set mark, such as the deleted mark "1" that leaves a line out of the slip totals.
inline const QString kFlagSet = QStringLiteral("1");

}  // namespace krb::slipcol
