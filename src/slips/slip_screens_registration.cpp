/*
 * Registers the slip screens by their identifiers, each with a factory the registry calls with the
 * screen context and the main form.
 */
#include "slips/slip_screens_registration.h"

#include "shell/main_form.h"
#include "shell/screen_registry.h"
#include "slips/organizer_selection_screen.h"
#include "slips/slip_entry_screen.h"

namespace krb {

void registerSlipScreens(ScreenRegistry& registry)
{
    Q_UNUSED(registry);
    registry.addScreen(QStringLiteral("GTN1010"), [](const ScreenContext& context, TMainForm&) {
        return new TfrmGTN1010(context);
    });
    registry.addScreen(QStringLiteral("GTN1000"),
                       [](const ScreenContext& context, TMainForm& mainForm) {
                           // The slip entry screen gets a tax-rate lookup by date and the
                           // long-lived member lookup and product search dialogs. All three
                           // capture the main form by reference, so it must outlive the screen.
                           return new TfrmGTN1000(
                               context,
                               [&mainForm](const QString& date) {
                                   return mainForm.GetZeiritsu(date);
                               },
                               [&mainForm] {
                                   return mainForm.longLivedDialog(QStringLiteral("GTN1110"));
                               },
                               [&mainForm] {
                                   return mainForm.longLivedDialog(QStringLiteral("GTN1310"));
                               });
                       });
}

}  // namespace krb
