#pragma once

#include "shell/lookup_dialog.h"

namespace krb {

class TMainForm;

// GTN1110 member lookup: every member in delivery order, returned through the selection
// slots SelKaiinCD, SelKaiinNM and SelKaiinRyakusyo. It has no close box; F9, Enter or a
// double click in the list chooses, F12 chooses nothing, F1 registers a member through
// the registration dialog (GTN1111).
//
// Other screens call execLookup() on the main window's instance, or chooseMember(), and
// copy the slots into their own row when it returns true.
class TfrmGTN1110 : public LookupDialog
{
    Q_OBJECT

public:
    explicit TfrmGTN1110(const ScreenContext& context, QWidget* parent = nullptr);

    static QString caption();

    // Empties the three slots and runs the lookup modally; true when a member was
    // chosen, the slots then holding its code, name and abbreviation.
    bool execLookup();
    // execLookup() on the main window's lookup; false when it has none.
    static bool chooseMember(TMainForm& mainForm);

    // Only F9, Enter and F12 leave the lookup.
    void reject() override {}

protected:
    void fetched(int result) override;
    void takeRow() override;
    bool hasChoice() const override;
    void clearSlots() override;
};

}  // namespace krb
