/*
 * Fills the screen registry with factories for the master screens and for the long-lived lookup
 * and registration dialogs. Each factory receives the screen context and the main window. Where a
 * screen or dialog opens another dialog, it gets a callback that asks the main window for that
 * dialog by id when the callback is called, not when the factory runs. The chains are GTN1310 to
 * GTN1320 to GTN1110 to GTN1111, and GTN1300 to GTN1110.
 */
#include "masters/master_screens_registration.h"

#include "masters/data_maintenance_screen.h"
#include "masters/member_lookup_dialog.h"
#include "masters/member_master_screen.h"
#include "masters/member_registration_dialog.h"
#include "masters/product_lookup_dialog.h"
#include "masters/product_master_screen.h"
#include "masters/product_registration_dialog.h"
#include "masters/staff_master_screen.h"
#include "masters/tax_rate_master_screen.h"
#include "shell/main_form.h"
#include "shell/screen_registry.h"

namespace krb {

void registerMasterScreens(ScreenRegistry& registry)
{
    Q_UNUSED(registry);
    registry.addScreen(QStringLiteral("GTN1200"), [](const ScreenContext& context, TMainForm&) {
        return new TfrmGTN1200(context);
    });
    registry.addScreen(QStringLiteral("GTN1400"),
                       [](const ScreenContext& context, TMainForm& mainForm) {
                           // GTN1400 is handed a callback into the main window's
                           // ZeiritsuAccessExecute rather than the window itself. mainForm is
                           // captured by reference, so the callback relies on the main window
                           // outliving the screen.
                           const auto refill = [&mainForm] { mainForm.ZeiritsuAccessExecute(); };
                           return new TfrmGTN1400(context, refill);
                       });
    registry.addScreen(QStringLiteral("GTN1900"), [](const ScreenContext& context, TMainForm&) {
        return new TfrmGTN1900(context);
    });
    registry.addScreen(QStringLiteral("GTN1100"), [](const ScreenContext& context, TMainForm&) {
        return new TfrmGTN1100(context);
    });
    registry.addLongLivedDialog(
        QStringLiteral("GTN1110"),
        [](const ScreenContext& context, TMainForm& mainForm, QWidget* parent) -> QDialog* {
            auto* lookup = new TfrmGTN1110(context, parent);
            // F1 in the lookup reaches the registration dialog through this provider, which asks
            // the main window for GTN1111 each time it is called.
            lookup->setRegistrationDialog(
                [&mainForm] { return mainForm.longLivedDialog(QStringLiteral("GTN1111")); });
            return lookup;
        });
    registry.addLongLivedDialog(
        QStringLiteral("GTN1111"),
        [](const ScreenContext& context, TMainForm&, QWidget* parent) -> QDialog* {
            return new TfrmGTN1111(context, parent);
        });
    registry.addScreen(QStringLiteral("GTN1300"),
                       [](const ScreenContext& context, TMainForm& mainForm) {
                           // GTN1300 opens the member lookup through the main window's single
                           // GTN1110 instance, the same one chooseMember() uses.
                           return new TfrmGTN1300(context, [&mainForm] {
                               return mainForm.longLivedDialog(QStringLiteral("GTN1110"));
                           });
                       });
    registry.addLongLivedDialog(
        QStringLiteral("GTN1310"),
        [](const ScreenContext& context, TMainForm& mainForm, QWidget* parent) -> QDialog* {
            return new TfrmGTN1310(
                context,
                [&mainForm] { return mainForm.longLivedDialog(QStringLiteral("GTN1320")); },
                parent);
        });
    registry.addLongLivedDialog(
        QStringLiteral("GTN1320"),
        [](const ScreenContext& context, TMainForm& mainForm, QWidget* parent) -> QDialog* {
            // GTN1320's provider leads back to the member lookup rather than to a dialog of its
            // own.
            return new TfrmGTN1320(
                context,
                [&mainForm] { return mainForm.longLivedDialog(QStringLiteral("GTN1110")); },
                parent);
        });
}

}  // namespace krb
