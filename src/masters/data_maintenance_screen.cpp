/*
 * Builds the GTN1900 screen, which empties a whole server table at the press of that table's
 * button. The constructor lays out two groups from fixed operation lists. For the administrator,
 * each button's action captures its operation's request and completion text and calls run(). run()
 * sends the request with an empty packet and puts either the completion text or the failure on the
 * message line. Other users get the same groups with descriptions only. cdsSearch is created here
 * and posted before each request.
 */
#include "masters/data_maintenance_screen.h"

#include "data/data_service.h"
#include "data/schema.h"
#include "app_core/app_state.h"
#include "shell/busy_cursor.h"
#include "shell/disabled_while_busy.h"
#include "shell/function_key_bar.h"
#include "shell/program_id_label.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace krb {

TfrmGTN1900::TfrmGTN1900(const ScreenContext& context, QWidget* parent)
    : Screen(context, QStringLiteral("GTN1900"), QStringLiteral("データメンテナンス"), parent)
{
    cdsSearch.SetName(QStringLiteral("cdsSearch"));
    cdsSearch.SetDeclaredFields({FieldDef::text(schema::syohin::SyohinCD, 3),
                                 FieldDef::text(schema::syohin::SyohinNM, 30),
                                 FieldDef::text(schema::kaiin::KaiinRyakusyo, 10),
                                 FieldDef::text(schema::tanto::TantoCD, 4),
                                 FieldDef::text(schema::tanto::TantoNM, 50)});
    cdsSearch.CreateDataSet();

    // Administrator means the logged-in user code equals AdminUserCD exactly. The flag decides
    // only whether buildGroup adds buttons; every user sees the descriptions.
    const bool admin = context.app.UserCD == context.app.AdminUserCD;
    auto* root = new QVBoxLayout(this);
    root->addWidget(makeProgramIdLabel(QStringLiteral("PID：GTN1900 データメンテナンス処理"), this));
    root->addWidget(buildGroup(QStringLiteral("マスタテーブル関連"), masterOperations(), admin));
    root->addWidget(buildGroup(QStringLiteral("データテーブル関連"), dataOperations(), admin));

    m_pnlMES = new QLabel(openingMessage(), this);
    m_pnlMES->setObjectName(QStringLiteral("pnlMES"));
    m_pnlMES->setFrameShape(QFrame::StyledPanel);
    m_pnlMES->setFrameShadow(QFrame::Sunken);
    // The minimum height is taken from the opening text's hint at this moment, plus eight pixels,
    // so the line keeps its height when run() empties it.
    m_pnlMES->setMinimumHeight(m_pnlMES->sizeHint().height() + 8);
    root->addWidget(m_pnlMES);

    auto* actModoru = addScreenAction(QStringLiteral("actModoru"), QStringLiteral("戻る"),
                                      [this] { closeScreen(); });
    FunctionKeyBar keys(*this, 140);
    QPushButton* modoru = keys.addBackKey(actModoru);
    root->addLayout(keys.layout());

    // Escape, F8, F10 and F11 are swallowed so they do nothing here; the back key added above
    // keeps its own key.
    for (int key : {Qt::Key_Escape, Qt::Key_F8, Qt::Key_F10, Qt::Key_F11}) swallowKey(key);
    sizeToPanels(sizeHint());
    // The screen opens on its harmless button: an Enter meant for something else empties
    // nothing, and the screen's keys have a control of its own to arrive at.
    modoru->setFocus(Qt::OtherFocusReason);
}

QString TfrmGTN1900::openingMessage()
{
    return QStringLiteral("　削除項目を選択して下さい。");
}

// The completion messages begin with one half-width space.
QList<TfrmGTN1900::Operation> TfrmGTN1900::masterOperations()
{
    return {{"actDeleteKaiin", "btnDeleteKaiin",
             QStringLiteral("会員マスタのデータを全て削除します。"),
             QStringLiteral("会員マスタ削除"), requests::ClearKaiin, QStringLiteral(" 会員マスタ削除完了。")},
            {"actDeleteTantosya", "btnDeleteTantosya",
             QStringLiteral("担当者マスタのデータを全て削除します。"),
             QStringLiteral("担当者マスタ削除"), requests::ClearTanto,
             QStringLiteral(" 担当者マスタ初期化完了。")},
            {"actDeleteSyohin", "btnDeleteSyohin",
             QStringLiteral("商品マスタのデータを全て削除します。"),
             QStringLiteral("商品マスタ削除"), requests::ClearSyohin, QStringLiteral(" 商品マスタ削除完了。")},
            {"actDeleteSyohizei", "btnDeleteSyohizei",
             QStringLiteral("消費税マスタのデータを全て削除します。"),
             QStringLiteral("消費税マスタ削除"), requests::ClearZeiritsu,
             QStringLiteral(" 消費税マスタ初期化完了。")}};
}

QList<TfrmGTN1900::Operation> TfrmGTN1900::dataOperations()
{
    return {{"actDeleteKeisansyo", "btnDeleteKeisansyo",
             QStringLiteral("計算書マスタのデータを全て削除します。"),
             QStringLiteral("計算書データ削除"), requests::ClearKeisansyo,
             QStringLiteral(" 計算書全データ削除完了。")},
            {"actDeleteSaiban", "btnDeleteSaiban",
             QStringLiteral("採番マスタのデータを全て削除します。"),
             QStringLiteral("採番データ削除"), requests::ClearSaiban,
             QStringLiteral(" 採番マスタ初期化完了。")}};
}

QWidget* TfrmGTN1900::buildGroup(const QString& title, const QList<Operation>& operations,
                                 bool admin)
{
    auto* group = new QGroupBox(title, this);
    auto* grid = new QGridLayout(group);
    // Column 1 holds nothing and takes all spare width. This pushes the buttons in column 2 to the
    // group's right edge while the descriptions stay on the left.
    grid->setColumnStretch(1, 1);
    int row = 0;
    for (const Operation& op : operations) {
        grid->addWidget(new QLabel(op.description, group), row, 0);
        if (admin) {
            // The request and completion text are copied out because op refers into the list
            // passed in. That list is a temporary from masterOperations() or dataOperations() and
            // is gone before any button is pressed.
            const Request request = op.request;
            const QString done = op.done;
            QAction* action = addScreenAction(QLatin1String(op.action), op.caption,
                                              [this, request, done] { run(request, done); });
            QPushButton* button = addActionButton(action, QLatin1String(op.button), op.caption,
                                                  group);
            button->setMinimumWidth(160);
            grid->addWidget(button, row, 2);
        }
        ++row;
    }
    return group;
}

void TfrmGTN1900::run(const Request& request, const QString& done)
{
    if (cdsSearch.IsEditing()) cdsSearch.Post();
    // The message line is emptied before the call, so an earlier completion text cannot be read as
    // this request's outcome.
    m_pnlMES->clear();
    BusyCursor busy;
    // The focus stays on the button just pressed, so the next Tab or Enter is not taken
    // by another table's button.
    const DisabledWhileBusy disabled(this);
    QList<DataPacket> results;
    DataPacket errors;
    // The request carries an empty packet; only the request itself selects what is emptied.
    const int result = callService(request, DataPacket(), results, errors);
    // Only a negative result counts as failure, reported under E00003. Zero and any positive
    // result both show the completion text.
    if (result < 0)
        reportFailure(result, errors, QStringLiteral("E00003"),
                      QStringLiteral("更新処理に失敗しました。"));
    else
        m_pnlMES->setText(done);
}

}  // namespace krb
