#pragma once

#include <QDialog>

#include <functional>

namespace krb {

class MemberLookupScreen;
class TMainForm;
struct ScreenContext;

// GTN1110 member lookup: a modal dialog kept for the whole run that returns the chosen
// member through the selection slots SelKaiinCD, SelKaiinNM and SelKaiinRyakusyo. It has
// no close box; F9 or Enter chooses, F12 chooses nothing.
//
// Other screens call execLookup() on the main window's instance, or chooseMember(), and
// copy the slots into their own row when it returns true.
class TfrmGTN1110 : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmGTN1110(const ScreenContext& context, QWidget* parent = nullptr);

    MemberLookupScreen* screen() const { return m_screen; }
    // Where F1 finds the member registration dialog (GTN1111).
    void setRegistrationDialog(std::function<QDialog*()> provider);

    // Empties the three slots and runs the lookup modally; true when a member was
    // chosen, the slots then holding its code, name and abbreviation.
    bool execLookup();
    // execLookup() on the main window's lookup; false when it has none.
    static bool chooseMember(TMainForm& mainForm);

    // Only F9, Enter and F12 leave the lookup.
    void reject() override {}

protected:
    void showEvent(QShowEvent* event) override;

private:
    MemberLookupScreen* m_screen = nullptr;
    bool m_sized = false;
};

}  // namespace krb
