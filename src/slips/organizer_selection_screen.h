#pragma once

#include "data/client_table.h"
#include "shell/screen.h"

class QAction;
class QLabel;
class QPushButton;

namespace krb {

class DbEdit;
class DbLookupCombo;

// GTN1010 organizer selection: chooses the organizer the slips are written under and the
// staff member who enters them, and hands both to the program's current values.
class TfrmGTN1010 : public Screen
{
    Q_OBJECT

public:
    explicit TfrmGTN1010(const ScreenContext& context, QWidget* parent = nullptr);

    // Where the choice check found its first failure.
    enum CheckResult { Passed = 0, OrganizerFailed = 2, StaffFailed = 3 };

    DbLookupCombo* dcbShusaiIchiran() const { return m_dcbShusaiIchiran; }
    DbEdit* dedShusai() const { return m_dedShusai; }
    DbEdit* dedShusaiMei() const { return m_dedShusaiMei; }
    DbEdit* dedHizukeMin() const { return m_dedHizukeMin; }
    DbEdit* dedHizukeMaxn() const { return m_dedHizukeMaxn; }
    DbLookupCombo* dcbTantosyaMaster() const { return m_dcbTantosyaMaster; }
    DbEdit* dedTantosya() const { return m_dedTantosya; }
    QPushButton* btnKettei() const { return m_btnKettei; }
    QPushButton* btnModoru() const { return m_btnModoru; }

    static QString continueQuestion();

    ClientTable cdsSearch;
    ClientTable cdsShusaiIchiran;
    ClientTable cdsTantosyaMaster;

protected:
    void showEvent(QShowEvent* event) override;
    bool previewKey(QWidget* receiver, QKeyEvent* event) override;

private:
    void buildControls();
    void open();
    // Fills list from a list request; a positive count or -1 ends with one blank row.
    void loadList(ClientTable& list, const Request& request, bool reportNoData);
    void standOnCurrentChoice();
    void organizerChosen();
    void staffChosen();
    void setInputsWhite();
    int checkChoice();
    void fail(const QString& code, const QString& message, QWidget* control);
    QWidget* controlFor(int result) const;
    void kettei();
    void modoru();

    QWidget* m_pnlInput = nullptr;
    DbLookupCombo* m_dcbShusaiIchiran = nullptr;
    DbEdit* m_dedShusai = nullptr;
    DbEdit* m_dedShusaiMei = nullptr;
    DbEdit* m_dedHizukeMin = nullptr;
    DbEdit* m_dedHizukeMaxn = nullptr;
    DbLookupCombo* m_dcbTantosyaMaster = nullptr;
    DbEdit* m_dedTantosya = nullptr;
    QAction* m_actKettei = nullptr;
    QAction* m_actModoru = nullptr;
    QPushButton* m_btnKettei = nullptr;
    QPushButton* m_btnModoru = nullptr;
    bool m_opened = false;
};

}  // namespace krb
