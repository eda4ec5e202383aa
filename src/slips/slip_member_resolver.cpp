/*
 * Turns a seller short name into a member by sending it, in the one-row table cdsKaiin, to the
 * data service's find-or-add request. It also opens the member lookup and product search dialogs
 * and reads their choices back from the shared AppState fields. Both dialogs come from providers
 * given at construction; a missing provider or dialog means no choice.
 */
#include "slips/slip_member_resolver.h"

#include "data/data_service.h"
#include "data/table_layouts.h"
#include "data/work_rows.h"
#include "masters/product_lookup_dialog.h"
#include "platform/text_trim.h"
#include "app_core/app_state.h"
#include "shell/busy_cursor.h"
#include "app_core/common_routines.h"
#include "shell/messages.h"
#include "slips/slip_columns.h"

#include <QDialog>

namespace krb {

SlipMemberResolver::SlipMemberResolver(const ScreenContext& context,
                                       DialogProvider memberLookup,
                                       DialogProvider productSearch)
    : m_context(context),
      m_memberLookup(std::move(memberLookup)),
      m_productSearch(std::move(productSearch))
{
    cdsKaiin.SetName(QStringLiteral("cdsKaiin"));
    cdsKaiin.SetDeclaredFields(layouts::kaiin().fields);
    // The table is created once here and emptied at the start of every resolve.
    cdsKaiin.CreateDataSet();
}

QString SlipMemberResolver::normalised(const QString& shortName)
{
    return RemoveZenkakuSpace(trimBlanks(shortName));
}

// A blank name returns the default Resolution without calling the service. A negative result
// empties the table and leaves the member as it was. Otherwise the first packet's rows are loaded
// only when the result is positive; with a result of zero, the member is read from the row that
// was just posted.
SlipMemberResolver::Resolution SlipMemberResolver::resolve(const QString& shortName)
{
    Resolution resolution;
    cdsKaiin.EmptyDataSet();
    const QString abbr = trimBlanks(shortName);
    if (abbr.isEmpty()) return resolution;

    cdsKaiin.Append();
    cdsKaiin.FieldByName(slipcol::kSeller).SetAsString(abbr);
    cdsKaiin.Post();
    // The result list starts with one packet shaped like cdsKaiin's columns for the call to fill.
    QList<DataPacket> results{DataPacket(ColumnStore(cdsKaiin.ActiveFields()))};
    {
        BusyCursor busy;
        resolution.result = m_context.data.call(requests::FindOrAddKaiin,
                                                cdsKaiin.GetData(), results, resolution.errors);
    }
    if (resolution.result < 0) {
        cdsKaiin.EmptyDataSet();
        return resolution;
    }
    if (resolution.result > 0 && !results.isEmpty()) LoadWorkRows(results.first(), cdsKaiin, 1);
    cdsKaiin.First();
    resolution.member = {cdsKaiin.FieldByName(slipcol::kSellerCode).AsString(),
                         cdsKaiin.FieldByName(slipcol::kSellerName).AsString(),
                         cdsKaiin.FieldByName(slipcol::kSeller).AsString()};
    return resolution;
}

std::optional<SlipMember> SlipMemberResolver::lookUpMember()
{
    QDialog* lookup = m_memberLookup ? m_memberLookup() : nullptr;
    if (!lookup) return std::nullopt;
    AppState& app = m_context.app;
    // The selection fields are cleared before the dialog, so a stale earlier choice is never read
    // back as this one.
    app.SelKaiinCD.clear();
    app.SelKaiinNM.clear();
    app.SelKaiinRyakusyo.clear();
    m_context.messages.execDialog(*lookup);
    if (app.SelKaiinCD.isEmpty()) return std::nullopt;
    return SlipMember{app.SelKaiinCD, app.SelKaiinNM, app.SelKaiinRyakusyo};
}

std::optional<SlipProduct> SlipMemberResolver::lookUpProduct(const QString& seller)
{
    // A provider's dialog of any other class counts as no search, and a failed lookUp also yields
    // nothing.
    auto* search = qobject_cast<TfrmGTN1310*>(m_productSearch ? m_productSearch() : nullptr);
    if (!search || !search->lookUp(seller)) return std::nullopt;
    const AppState& app = m_context.app;
    return SlipProduct{app.SelSyohinCD, app.SelSyohinNM, app.SelSyohinTanka};
}

}  // namespace krb
