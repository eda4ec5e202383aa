/*
 * Builds the about window: three centred labels above an OK button, in a fixed-size widget that is
 * deleted when closed.
 */
#include "shell/version_info.h"

#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace krb {

TfrmINFO::TfrmINFO(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmINFO"));
    // The caption doubles as the window title, which is what the screen is found by.
    setWindowTitle(caption());
    // The widget is freed once closed, so no pointer to it may be kept after OK.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* name = new QLabel(QStringLiteral("カルネダ"), this);
    name->setObjectName(QStringLiteral("lblProductName"));
    QFont big = name->font();
    // The product name is drawn six points above the default size, in bold.
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    name->setFont(big);
    auto* version = new QLabel(QStringLiteral("Version 2.51（02.05.01.005）"), this);
    version->setObjectName(QStringLiteral("lblVersion"));
    auto* about = new QLabel(QStringLiteral("交換会の売上伝票・計算書・各種マスタの管理"), this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    // OK closes the enclosing sub-window when there is one, so the frame does not stay behind
    // empty.
    connect(ok, &QPushButton::clicked, this, [this] {
        // Inside the main window the frame around this widget is what closes.
        if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) frame->close();
        else close();
    });

    auto* layout = new QVBoxLayout(this);
    for (QLabel* label : {name, version, about}) {
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
    layout->addWidget(ok, 0, Qt::AlignCenter);
    setFixedSize(320, 170);
}

}  // namespace krb
