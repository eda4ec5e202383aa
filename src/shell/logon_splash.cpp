/*
 * Builds a fixed-size, frameless splash that stays on top, centred on the primary screen. It shows
 * a large bold italic title above a smaller line, both in white. paintEvent fills the whole widget
 * navy and then an inset rectangle teal, so a navy border kFrame pixels wide surrounds the labels.
 */
#include "shell/logon_splash.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace krb {

namespace {

constexpr int kSplashWidth = 385;
constexpr int kSplashHeight = 104;
constexpr int kFrame = 2;
const QColor kTeal(0, 128, 128);
const QColor kNavy(0, 0, 128);

QLabel* whiteLabel(const QString& text, int pointSize, bool boldItalic, QWidget* parent)
{
    // The same boldItalic flag sets both bold and italic; the palette's WindowText is made white
    // so the text shows on the teal fill.
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setBold(boldItalic);
    font.setItalic(boldItalic);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

}  // namespace

TfrmLogon::TfrmLogon(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmLogon"));
    setFixedSize(kSplashWidth, kSplashHeight);
    auto* title = whiteLabel(QStringLiteral("カルネダ起動中．．．"), 20, true, this);
    title->setObjectName(QStringLiteral("lblTitle"));
    auto* version = whiteLabel(QStringLiteral("Version 03.01.01"), 10, false, this);
    version->setObjectName(QStringLiteral("lblVersion"));
    auto* layout = new QVBoxLayout(this);
    // Margins of kFrame plus 6 keep the labels clear of the navy border that paintEvent draws.
    layout->setContentsMargins(kFrame + 6, kFrame + 6, kFrame + 6, kFrame + 6);
    // Stretch 1 gives the title all the spare height, which pushes the version line to the bottom.
    layout->addWidget(title, 1);
    layout->addWidget(version);

    // Moving by the difference of the two centres puts the splash's centre on the screen's centre;
    // without a primary screen it stays where it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TfrmLogon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kNavy);
    // The inset of kFrame on every side leaves a navy band of that width around the teal area.
    painter.fillRect(rect().adjusted(kFrame, kFrame, -kFrame, -kFrame), kTeal);
}

}  // namespace krb
