/*
 * Builds the setting a screen test runs in and scripts the member lookup. The constructor fixes
 * the user and PC values, creates the main tables and makes that user the service's operator.
 * context() bundles the parts a screen needs. The expect methods queue answers on the one shared
 * ScriptedMessages.
 */
#include "screen_test_env.h"

#include "data/local_data_service.h"

namespace krb::test {

ScreenTestEnv::ScreenTestEnv()
{
    app.UserCD = QStringLiteral("USER01");
    app.PcName = QStringLiteral("PC01");
    tables.createAll();
    service.local().setOperator({app.UserCD, app.PcName});
    // This title is what expectMemberLookup's onDialog matches, so a queued lookup answer fits
    // only this dialog.
    m_memberLookup.setWindowTitle(QStringLiteral("会員名照会"));
}

ScreenContext ScreenTestEnv::context()
{
    return {app, service, messages, reporter, errorModule.cdsError};
}

void ScreenTestEnv::expectErrorDialog(QStringList* rows)
{
    krb::test::expectErrorDialog(messages, rows);
}

void ScreenTestEnv::expectMemberLookup(const Member& member)
{
    messages.onDialog(
        [this, member](QDialog&) {
            // An empty code rejects the dialog before any chosen-member value is written, so
            // earlier choices stay.
            if (member.code.isEmpty()) return int(QDialog::Rejected);
            app.SelKaiinCD = member.code;
            app.SelKaiinNM = member.name;
            app.SelKaiinRyakusyo = member.abbr;
            return int(QDialog::Accepted);
        },
        QStringLiteral("会員名照会"));
}

}  // namespace krb::test
