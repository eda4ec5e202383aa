#pragma once

#include <QWidget>

namespace krb {

// INFO: the program's name and version, as a child window of the main window.
class TfrmINFO : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmINFO(QWidget* parent = nullptr);

    static QString caption() { return QStringLiteral("バージョン情報"); }
};

}  // namespace krb
