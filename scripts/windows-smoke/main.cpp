// Shows a small window with Japanese text and reports what the Qt it runs on offers:
//   windows_smoke REPORT PDF
// writes REPORT once the window is on screen (the caller takes a screenshot then), prints a
// page to PDF and quits when a file named "quit" appears beside REPORT, or after a minute.
// The exit status is 1 when the platform, the style, TLS or the PDF printer is missing, or
// when QStringEncoder unexpectedly knows CP932.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QSslSocket>
#include <QStringEncoder>
#include <QStyle>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

bool printPdf(const QString& path, const QString& text)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    painter.drawText(QPointF(200, 400), text);
    painter.end();
    return QFileInfo(path).size() > 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        QTextStream(stderr) << "usage: windows_smoke REPORT PDF\n";
        return 2;
    }
    const QString reportPath = args.at(1);
    const QString quitPath = QFileInfo(reportPath).dir().filePath(QStringLiteral("quit"));
    const QString sample = QStringLiteral("カルネダ 交換会 ①～㈱ 髙橋");

    QWidget window;
    window.setWindowTitle(QStringLiteral("カルネダ Windows"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(sample));
    auto* edit = new QLineEdit(QStringLiteral("出品者 12345"));
    layout->addWidget(edit);
    layout->addWidget(new QPushButton(QStringLiteral("終了 (Esc)")));
    window.resize(420, 160);
    window.move(40, 40);
    window.show();
    edit->setFocus();

    const bool cp932 = QStringEncoder("CP932").isValid();
    const QStringList backends = QSslSocket::availableBackends();
    const QString style = app.style()->name();
    const bool pdf = printPdf(args.at(2), sample);
    const bool ok = QGuiApplication::platformName() == QLatin1String("windows")
                    && style == QLatin1String("windowsvista") && !cp932
                    && backends.contains(QLatin1String("schannel")) && QSslSocket::supportsSsl()
                    && pdf;

    QTimer::singleShot(1000, &window, [&] {
        QFile file(reportPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return;
        QTextStream out(&file);
        out << "qt " << qVersion() << '\n'
            << "platform " << QGuiApplication::platformName() << '\n'
            << "style " << style << '\n'
            << "font " << window.font().family() << '\n'
            << "cp932 encoder " << (cp932 ? "yes" : "no") << '\n'
            << "tls backends " << backends.join(QLatin1Char(',')) << '\n'
            << "tls " << (QSslSocket::supportsSsl() ? "yes" : "no") << '\n'
            << "pdf " << (pdf ? "yes" : "no") << '\n'
            << (ok ? "ok" : "FAILED") << '\n';
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (QFile::exists(quitPath)) app.quit();
    });
    poll.start(200);
    QTimer::singleShot(60000, &app, &QApplication::quit);
    app.exec();
    return ok ? 0 : 1;
}
