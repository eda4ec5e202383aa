#pragma once

#include <QDialog>

namespace krb {

class MemberRegistrationScreen;
struct ScreenContext;

// GTN1111 member registration: a modal dialog kept for the whole run, opened from the
// member lookup so a member can be added without leaving the slip. It loads the member
// list on every show and hides again on F12 or Esc.
class TfrmGTN1111 : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmGTN1111(const ScreenContext& context, QWidget* parent = nullptr);

    MemberRegistrationScreen* screen() const { return m_screen; }

    // The close box leaves as F12 does, with its question about unsaved edits.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    MemberRegistrationScreen* m_screen = nullptr;
    bool m_sized = false;
};

}  // namespace krb
