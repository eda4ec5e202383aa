/*
 * Defines the main menu as one static table of MenuEntry values, built by helpers that fill the
 * struct's fields by position, and looks entries up by item. The menu code reads the table's
 * order: drop-down entries follow their group entry, the menu bar shows groups and top-level
 * entries in this order, and a repeated shortcut belongs to the earlier entry.
 */
#include "shell/main_menu_table.h"

namespace krb {

namespace {

using C = MenuCommand;

QKeySequence alt(Qt::Key key)
{
    return QKeySequence(Qt::ALT | key);
}

QKeySequence ctrl(Qt::Key key)
{
    return QKeySequence(Qt::CTRL | key);
}

// Screen entries always get an Alt shortcut and no hint; the braces fill MenuEntry's fields by
// position, so they must keep the struct's field order.
MenuEntry screen(const char* item, const QString& caption, Qt::Key key, const char* parent,
                 int group, const char* programId, const QString& screenCaption,
                 const QStringList& refusedWhileOpen = {}, const QString& refusal = {})
{
    return {QString::fromLatin1(item), caption, alt(key), {}, QString::fromLatin1(parent), group,
            C::Screen, QString::fromLatin1(programId), screenCaption, refusedWhileOpen, refusal};
}

// A screen opened straight from the menu bar, which also makes it a blocking group.
MenuEntry barScreen(const char* item, const QString& caption, Qt::Key key, int group,
                    const char* programId, const QString& screenCaption, const QString& hint)
{
    // The empty parent puts the entry on the menu bar, where refreshEnabled blocks it by its own
    // group: 5 for GTN9000, and 6 for GTN1900, which applyBlockCode never blocks.
    MenuEntry e = screen(item, caption, key, "", group, programId, screenCaption);
    e.hint = hint;
    return e;
}

MenuEntry group(const char* item, const QString& caption, const QString& hint, int group)
{
    return {QString::fromLatin1(item), caption, {}, hint, {}, group, C::Group, {}, {}, {}, {}};
}

MenuEntry command(const char* item, const QString& caption, const QKeySequence& key,
                  const char* parent, MenuCommand cmd)
{
    // Group 0 means a command is never blocked itself; one under a blocked drop-down is cut off
    // with it.
    return {QString::fromLatin1(item), caption, key, {}, QString::fromLatin1(parent), 0, cmd,
            {}, {}, {}, {}};
}

QList<MenuEntry> buildEntries()
{
    // Captions shared between entries: GTN1000 and GTN1120 are refused while the GTN1010 screen
    // (主催名入力) is open, and GTN1010 while either of theirs is, with refusal texts naming the
    // screens to close.
    const QString slipScreen = QStringLiteral("売上明細入力処理");
    const QString statementList = QStringLiteral("計算書一覧");
    const QString organizer = QStringLiteral("主催名入力");
    const QString closeOrganizer = QStringLiteral("『主催名入力』 画面を閉じてください。");

    // Alt+H is given to both GTN1500IF and INFO; GTN1500IF comes first and owns the key, so the
    // version entry has no key of its own. Action5 has no caption and is reached only by Ctrl+N.
    return {
        group("GTN100IF", QStringLiteral("売上伝票入力処理(&U) "),
              QStringLiteral("主催名と売上伝票の処理"), 1),
        screen("GTN1010IF", QStringLiteral("PID：GTN1010　主催名入力条件(&S)"), Qt::Key_S,
               "GTN100IF", 1, "GTN1010", organizer, {slipScreen, statementList},
               QStringLiteral("『売上明細入力処理・計算書一覧』 画面を閉じてください。")),
        screen("GTN1000IF", QStringLiteral("PID：GTN1000　売上伝票入力(&I)"), Qt::Key_I,
               "GTN100IF", 1, "GTN1000", slipScreen, {organizer}, closeOrganizer),
        group("GTN200IF", QStringLiteral("計算書一覧処理(&K)"), QStringLiteral("計算書各種一覧表"), 2),
        screen("GTN2000IF", QStringLiteral("PID：GTN1120　計算書一覧(&F)"), Qt::Key_F,
               "GTN200IF", 2, "GTN1120", statementList, {organizer}, closeOrganizer),
        group("GTN300IF", QStringLiteral("印刷（&N)"), {}, 3),
        screen("GTN1500IF", QStringLiteral("PID：GTN1500　印刷条件入力(&H)"), Qt::Key_H,
               "GTN300IF", 3, "GTN1500", QStringLiteral("印刷条件入力")),
        group("GTN400IF", QStringLiteral("マスタ保守(&M)"), QStringLiteral("マスタ保守関連の機能"), 4),
        screen("GTN1100IF", QStringLiteral("PID：GTN1100　会　員マスタメンテナンス(&C)"), Qt::Key_C,
               "GTN400IF", 4, "GTN1100", QStringLiteral("会員名マスタメンテナンス")),
        screen("GTN1200IF", QStringLiteral("PID：GTN1200　担当者マスタメンテナンス(&D)"), Qt::Key_D,
               "GTN400IF", 4, "GTN1200", QStringLiteral("担当者マスタメンテナンス")),
        screen("GTN1300IF", QStringLiteral("PID：GTN1300　商　品マスタメンテナンス(&E)"), Qt::Key_E,
               "GTN400IF", 4, "GTN1300", QStringLiteral("商品マスタメンテナンス")),
        command("N1", {}, {}, "GTN400IF", C::Separator),
        screen("SyohizeiMaster", QStringLiteral("PID：GTN1400　消費税率マスタメンテナンス(&A)"),
               Qt::Key_A, "GTN400IF", 4, "GTN1400", QStringLiteral("消費税率マスタメンテナンス")),
        barScreen("GTN500IF", QStringLiteral("プリンター選択(&L)"), Qt::Key_L, 5, "GTN9000",
                  QStringLiteral("プリンター選択"), QStringLiteral("プリンター設定")),
        barScreen("GTN1900IF", QStringLiteral("データ管理(&G)"), Qt::Key_G, 6, "GTN1900",
                  QStringLiteral("データメンテナンス"), QStringLiteral("データテーブルの削除")),
        group("Edit", QStringLiteral("編集(&E)"), {}, 0),
        command("EditCut", QStringLiteral("切り取り(&T)"), ctrl(Qt::Key_X), "Edit", C::Cut),
        command("EditCopy", QStringLiteral("コピー(&C)"), ctrl(Qt::Key_C), "Edit", C::Copy),
        command("EditPaste", QStringLiteral("貼り付け(&P)"), ctrl(Qt::Key_V), "Edit", C::Paste),
        group("Window", QStringLiteral("ウィンドウ(&W)"), {}, 0),
        command("WindowCascade", QStringLiteral("重ねて表示(&C)"), {}, "Window", C::Cascade),
        command("WindowTileHorizontal", QStringLiteral("水平に並べて表示(&H)"), {}, "Window",
                C::TileHorizontal),
        command("WindowTileVertical", QStringLiteral("垂直に並べて表示(&V)"), {}, "Window",
                C::TileVertical),
        command("WindowMinimizeAll", QStringLiteral("すべてを最小化(&M)"), {}, "Window",
                C::MinimizeAll),
        command("WindowArrange", QStringLiteral("アイコンの整列(&A)"), {}, "Window",
                C::ArrangeIcons),
        {QStringLiteral("INFO"), QStringLiteral("バージョン情報(&H)"), alt(Qt::Key_H), {}, {}, 0,
         C::VersionInfo, {}, QStringLiteral("バージョン情報"), {}, {}},
        command("Z1", QStringLiteral("システム終了(&Z)"), ctrl(Qt::Key_Z), "", C::Exit),
        command("Action5", {}, ctrl(Qt::Key_N), "", C::UsageLog),
    };
}

}  // namespace

const QList<MenuEntry>& mainMenuEntries()
{
    // Built once, on the first call; the entries then live for the rest of the run, so pointers
    // and references handed out by menuEntry and the menu code stay valid.
    static const QList<MenuEntry> entries = buildEntries();
    return entries;
}

const MenuEntry* menuEntry(const QString& item)
{
    // Linear search in menu order; an item given twice would return the first.
    for (const MenuEntry& e : mainMenuEntries())
        if (e.item == item) return &e;
    return nullptr;
}

}  // namespace krb
