#pragma once

#include "data/client_table.h"
#include "shell/screen.h"

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableView;

namespace krb {

class ClientTableModel;
class DbEdit;
class DbLookupCombo;
class PrintJobs;
class PrintSettingControls;

// GTN1500 print conditions: searches the slips or the members of one organizer and slip
// period, then prints the selected list row (F09) or everything (F08) as slips, member
// statements or the daily and period summaries. It only reads.
class TfrmGTN1500 : public Screen
{
    Q_OBJECT

public:
    // What F08 and F09 print: set by the search button that last had the focus.
    enum PrintKind { NoKind = 0, Slips = 1, Statements = 2, StatementList = 3 };

    static QString caption();  // "印刷条件入力"

    // With this machine's printers and the real reports.
    explicit TfrmGTN1500(const ScreenContext& context, QWidget* parent = nullptr);
    // printerListText: the printer list, one name per line each ended by CR LF. jobs must
    // outlive the screen.
    TfrmGTN1500(const ScreenContext& context, PrintJobs& jobs, const QString& printerListText,
                QWidget* parent = nullptr);
    ~TfrmGTN1500() override;

    PrintKind printKind() const { return m_printKind; }

    static QString unreadableDateMessage();
    static QString noDataMessage();

    QRadioButton* rbnPreview() const;
    QRadioButton* rbnPrinter() const;
    QComboBox* cmbPrinter() const;
    DbLookupCombo* dcbShusaiIchiran() const { return m_dcbShusaiIchiran; }
    DbEdit* dedKaishiHizuke() const { return m_dedKaishiHizuke; }
    DbEdit* dedSyuryoHizuke() const { return m_dedSyuryoHizuke; }
    QPushButton* btnKaiDemphyo() const { return m_btnKaiDemphyo; }
    QPushButton* btnKeisanSyo() const { return m_btnKeisanSyo; }
    QPushButton* btnKeisanSyoIchiran() const { return m_btnKeisanSyoIchiran; }
    QTableView* dgrDTL() const { return m_dgrDTL; }
    QLabel* lblInsatsu() const { return m_lblInsatsu; }
    QPushButton* btnAllPrint() const { return m_btnAllPrint; }
    QPushButton* btnPrint() const { return m_btnPrint; }
    QPushButton* btnModoru() const { return m_btnModoru; }

    ClientTable cdsSearch;         // the condition row
    ClientTable cdsShusaiIchiran;  // the organizers with their first and last slip dates
    ClientTable cdsDTL;            // the search result
    ClientTable cdsDTL1;           // the row or rows handed to a report

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool previewKey(QWidget* receiver, QKeyEvent* event) override;

private:
    class PrintingFrame;

    TfrmGTN1500(const ScreenContext& context, PrintJobs* jobs, std::unique_ptr<PrintJobs> ownJobs,
                const QString& printerListText, QWidget* parent);

    void createTables();
    void buildControls(const QString& printerListText);
    QWidget* buildConditionPanel(const QString& printerListText);
    QWidget* buildListPanel();
    void buildKeys();

    void open();
    void loadOrganizers();
    void organizerChosen();
    QString selectedOrganizer();
    void setCondition(const QString& field, const QString& value);

    // 1: F08 and F09 off; 2: both on; 3: F08 only.
    void setState(int state);
    void disablePrinting();

    bool datesReadable() const;

    void search(PrintKind kind);

    void printSelected();
    void printSelectedKind();
    void printAll();
    void tellWrittenFiles();
    void printAllSlips(bool printer);
    void printAllStatements(bool printer);
    // Runs one report; shows the error table when it failed.
    bool runReport(const std::function<bool()>& run);
    // Prints each row of cdsDTL at the given positions on its own, under the question.
    void printEachRow(const QList<int>& recNos, const std::function<bool()>& print);
    void takeSelectedRow();
    QString row(const QString& field);
    QString periodLabel();
    QString dailyRequest();
    QString periodRequest();

    std::unique_ptr<PrintJobs> m_ownJobs;
    PrintJobs* m_jobs = nullptr;
    PrintKind m_printKind = NoKind;
    bool m_opened = false;

    PrintSettingControls* m_settings = nullptr;
    QWidget* m_pnlJoken = nullptr;
    QWidget* m_pnlList = nullptr;
    DbLookupCombo* m_dcbShusaiIchiran = nullptr;
    DbEdit* m_dedKaishiHizuke = nullptr;
    DbEdit* m_dedSyuryoHizuke = nullptr;
    QTableView* m_dgrDTL = nullptr;
    ClientTableModel* m_model = nullptr;
    QGroupBox* m_grpInsatsu = nullptr;
    QLabel* m_lblInsatsu = nullptr;

    QAction* m_actKaiDemphyo = nullptr;
    QAction* m_actKeisanSyo = nullptr;
    QAction* m_actKeisanSyoIchiran = nullptr;
    QAction* m_actAllPrint = nullptr;
    QAction* m_actPrint = nullptr;
    QAction* m_actModoru = nullptr;
    QPushButton* m_btnKaiDemphyo = nullptr;
    QPushButton* m_btnKeisanSyo = nullptr;
    QPushButton* m_btnKeisanSyoIchiran = nullptr;
    QPushButton* m_btnAllPrint = nullptr;
    QPushButton* m_btnPrint = nullptr;
    QPushButton* m_btnModoru = nullptr;
};

}  // namespace krb
