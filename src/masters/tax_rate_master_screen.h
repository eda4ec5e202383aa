#pragma once

#include "shell/master_screen.h"

#include <functional>

class QCheckBox;

namespace krb {

class DbEdit;

// GTN1400 consumption-tax rate master maintenance: numbered rate rows "01" to "99", each
// a rate valid from a start date to an end date and flagged in use. Periods of two rows
// may not intersect.
class TfrmGTN1400 : public MasterScreen
{
    Q_OBJECT

public:
    // refillRatesInForce runs when the screen is left with F12, so the main window
    // applies the rows in use from then on.
    TfrmGTN1400(const ScreenContext& context, std::function<void()> refillRatesInForce,
                QWidget* parent = nullptr);

    DbEdit* dedGyoNo() const { return m_dedGyoNo; }
    QCheckBox* ckbUseFlg() const { return m_ckbUseFlg; }
    DbEdit* dedSTdate() const { return m_dedSTdate; }
    DbEdit* dedEDdate() const { return m_dedEDdate; }
    DbEdit* dedZeiRitsu() const { return m_dedZeiRitsu; }

    static QString unreadableDateMessage();

protected:
    void numberKey() override;
    void checkInput() override;
    void initEditRow() override;
    bool reloadAfterCommit(int result) const override;
    void keepAfterCommit(int result) override;
    void reportLoadResult(int result, const DataPacket& errors) override;
    void leaving() override;
    void focusAfterEmptied() override;

private:
    static Definition definition();
    void showUseFlag();
    // Whether the edit row's period s..e meets the period of another listed row.
    bool overlapsAnotherRow(const QString& s, const QString& e);

    std::function<void()> m_refillRatesInForce;
    DbEdit* m_dedGyoNo = nullptr;
    QCheckBox* m_ckbUseFlg = nullptr;
    DbEdit* m_dedSTdate = nullptr;
    DbEdit* m_dedEDdate = nullptr;
    DbEdit* m_dedZeiRitsu = nullptr;
};

}  // namespace krb
