#pragma once

#include "data/commission_rate.h"

#include <QString>
#include <QStringList>

namespace krb {

// The main window's values that screens read and set: who works where, the current
// organizer and staff, remembered choices, size allowances and the selection slots the
// lookup dialogs fill. Screens get it by reference, so a test can build a screen with
// an AppState of its own and no main window.
struct AppState
{
    // Start values, before the configuration is read.
    QString PcName = QStringLiteral("000000");
    QString UserCD = QStringLiteral("000000");
    QString BlockCode = QStringLiteral("111111111111");
    QString PrnMode = QStringLiteral("0");  // "1": print directly, otherwise preview
    QString PrnName = QStringLiteral(" ");
    QString CurShusaiNM = QStringLiteral(" ");
    QString CurTantoCD = QStringLiteral(" ");
    QString CurTantoNM = QStringLiteral(" ");
    QString CurTantoRyakusyo = QStringLiteral(" ");
    CommissionRate CurZeiritsu;  // the rate in force for the slip being entered
    QStringList HyojiSettei = {QStringLiteral("00"), QStringLiteral("01"), QStringLiteral("02"),
                               QStringLiteral("03"), QStringLiteral("04"), QStringLiteral("05"),
                               QStringLiteral("06"), QStringLiteral("07"), QStringLiteral("08"),
                               QStringLiteral("09"), QStringLiteral("10")};
    int WidthAllowance = 0;
    int HeightAllowance = 0;
    int ScreenTop = 5;
    bool ServerMode = false;
    bool NoSaveOnExit = false;
    int LoadedTableCount = 0;

    // From KRB.INI.
    QString IniPath;
    QString ParamFilePath;  // DIR/PRMDIR
    QString TableFolder;    // DIR/BUPDIR
    QString BinFolder;      // DIR/BINDIR, where PDF files go
    QString AdminUserCD = QStringLiteral("ZENKEN");  // who may use data maintenance

    // Selection slots filled by the member lookup and registration dialogs.
    QString SelKaiinCD;
    QString SelKaiinNM;
    QString SelKaiinRyakusyo;
    // Selection slots filled by the product lookup dialog.
    QString SelSyohinCD;
    QString SelSyohinNM;
    QString SelSyohinTanka;
    QString SelSyohinKaiinCD;
    QString SelSyohinKaiinNM;
    QString SelSyohinKaiinRyakusyo;
};

}  // namespace krb
