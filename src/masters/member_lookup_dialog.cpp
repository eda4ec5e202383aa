/*
 * Configures the shared lookup dialog for members: the fetch request, list fields, grid columns,
 * the F1 registration caption and the choose caption. A run empties the three member slots in
 * AppState and shows the dialog modally. It then reports whether takeRow() left a code in
 * SelKaiinCD. The overridden fetched() decides which state and button the dialog opens on.
 */
#include "masters/member_lookup_dialog.h"

#include "app_core/app_state.h"
#include "data/data_service.h"
#include "data/schema.h"
#include "data/table_layouts.h"
#include "shell/main_form.h"
#include "shell/messages.h"

#include <QPushButton>

namespace krb {

namespace kaiin = schema::kaiin;

QString TfrmGTN1110::caption()
{
    return QStringLiteral("会員名照会");
}

TfrmGTN1110::TfrmGTN1110(const ScreenContext& context, QWidget* parent)
    : LookupDialog(context,
                   {QStringLiteral("GTN1110"),
                    caption(),
                    QStringLiteral("PID：GTN1110 会員名照会"),
                    requests::GetKaiinMaster,
                    {FieldDef::text(kaiin::KaiinCD, 8), FieldDef::text(kaiin::KaiinNM, 50),
                     FieldDef::text(kaiin::KaiinRyakusyo, 10)},
                    layouts::kaiin().fields,
                    {{kaiin::KaiinCD, kaiin::KaiinCD, Qt::AlignCenter, Qt::AlignCenter},
                     {kaiin::KaiinRyakusyo, kaiin::KaiinRyakusyo},
                     {kaiin::KaiinNM, QStringLiteral("会      員       名")}},
                    QStringLiteral("KaiinToroku"),
                    QStringLiteral("会員登録"),
                    QStringLiteral("F09 　：　 決　定"),
                    true,
                    true},
                   {}, parent)
{
    setObjectName(QStringLiteral("frmGTN1110Dialog"));
    // Only a title bar is requested, so there is no close box. With reject() empty, the dialog
    // ends only through its keys.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

bool TfrmGTN1110::execLookup()
{
    clearSlots();
    context().messages.execDialog(*this);
    return hasChoice();
}

bool TfrmGTN1110::chooseMember(TMainForm& mainForm)
{
    // qobject_cast yields null both when the main window has no GTN1110 dialog and when it holds
    // another type; either case returns false without opening anything.
    auto* lookup = qobject_cast<TfrmGTN1110*>(mainForm.longLivedDialog(QStringLiteral("GTN1110")));
    return lookup && lookup->execLookup();
}

void TfrmGTN1110::fetched(int result)
{
    // A positive count or the no-data code goes to the base handling. A negative result locks the
    // dialog and puts focus on the back button.
    if (result > 0 || result == service::kNoData) {
        LookupDialog::fetched(result);
    } else if (result < 0) {
        setState(State::Locked);
        backButton()->setFocus(Qt::OtherFocusReason);
    } else {
        // No members at all: the search state, where registering one is the way on.
        registerButton()->setFocus(Qt::OtherFocusReason);
    }
}

void TfrmGTN1110::takeRow()
{
    AppState& app = context().app;
    const bool any = !cdsDTL.IsEmpty();
    // With an empty list all three slots are emptied, so hasChoice() then reports false.
    app.SelKaiinCD = any ? cdsDTL.FieldByName(kaiin::KaiinCD).AsString() : QString();
    app.SelKaiinNM = any ? cdsDTL.FieldByName(kaiin::KaiinNM).AsString() : QString();
    app.SelKaiinRyakusyo = any ? cdsDTL.FieldByName(kaiin::KaiinRyakusyo).AsString() : QString();
}

bool TfrmGTN1110::hasChoice() const
{
    return !context().app.SelKaiinCD.isEmpty();
}

void TfrmGTN1110::clearSlots()
{
    AppState& app = context().app;
    app.SelKaiinCD.clear();
    app.SelKaiinNM.clear();
    app.SelKaiinRyakusyo.clear();
}

}  // namespace krb
