#pragma once

#include "masters/member_master_screen.h"

namespace krb {

// The contents of the member registration dialog (GTN1111): the member master working
// in delivery order, with a 50-byte name, loading on every show and its own focus
// moves. Leaving it asks the dialog to hide instead of closing anything.
class MemberRegistrationScreen : public TfrmGTN1100
{
    Q_OBJECT

public:
    explicit MemberRegistrationScreen(const ScreenContext& context, QWidget* parent = nullptr);

    static QString caption();

signals:
    // F12 or Esc was answered so that the dialog should go.
    void leaveRequested();

protected:
    int pendingFromField() const override;
    void applyState(State state) override;
    bool reloadAfterCommit(int result) const override;
    void keepAfterCommit(int result) override;
    void focusAfterSet(SetOutcome outcome, QWidget* failedField) override;
    void focusAfterEmptied() override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The list fetched anew, without moving the focus into the edit area.
    void reloadQuietly();

    bool m_shownBefore = false;
};

}  // namespace krb
