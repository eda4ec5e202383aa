#pragma once

#include "data/client_table.h"
#include "app_core/screen_context.h"
#include "slips/slip_page_transfer.h"

#include <QString>

#include <functional>
#include <optional>

class QDialog;

namespace krb {

// A member as the slip takes it over: code, full name and short name.
struct SlipMember
{
    QString code;
    QString name;
    QString abbr;
};

// The slip's member and product lookups: a short name resolved by the data service, which
// registers a member it does not know; the member lookup (GTN1110) and the product search
// (GTN1310), which hand their choice back through the selection slots.
class SlipMemberResolver
{
public:
    // Gives the long-lived dialog when it is needed; may give nullptr.
    using DialogProvider = std::function<QDialog*()>;

    struct Resolution
    {
        int result = 0;     // of the request; 0 when nothing was asked
        DataPacket errors;  // the service's error rows when result is negative
        SlipMember member;  // all empty when the name was empty or the request failed
    };

    SlipMemberResolver(const ScreenContext& context, DialogProvider memberLookup,
                       DialogProvider productSearch);

    // The short name as resolution takes it: trimmed, every full-width space removed.
    static QString normalised(const QString& shortName);

    // Resolves a short name (or a full name) to its member, registering a new member for
    // a name nobody has; an empty name resolves to no member without asking.
    Resolution resolve(const QString& shortName);

    // Runs the member lookup; the chosen member, or none.
    std::optional<SlipMember> lookUpMember();
    // Runs the product search on the products of seller and those of no seller; the
    // chosen product, or none.
    std::optional<SlipProduct> lookUpProduct(const QString& seller);

    ClientTable cdsKaiin;  // the members a resolution found

private:
    ScreenContext m_context;
    DialogProvider m_memberLookup;
    DialogProvider m_productSearch;
};

}  // namespace krb
