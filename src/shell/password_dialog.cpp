/*
 * Builds the start-up password dialog: a label, a masked field that takes no input method, OK
 * accepting and Cancel rejecting, at a fixed 360 by 110 pixels and centred on the primary screen.
 * Callers read password() once exec() returns and call clear() before showing it again.
 */
#include "shell/password_dialog.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace krb {

TfrmGTN0000::TfrmGTN0000(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGTN0000"));
    setWindowTitle(QStringLiteral("パスワードダイアログ"));
    // Drops the title bar's help button, which a dialog would otherwise show.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* label = new QLabel(QStringLiteral("パスワードの入力 :"), this);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("Password"));
    m_password->setEchoMode(QLineEdit::Password);
    // The style sheet sets the character the field echoes in place of each typed one.
    m_password->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    // No input method: the password is typed in plain ASCII.
    m_password->setAttribute(Qt::WA_InputMethodEnabled, false);
    // The hints ask virtual keyboards to hide the text and offer no predictions.
    m_password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData
                                    | Qt::ImhNoPredictiveText | Qt::ImhPreferLatin);
    label->setBuddy(m_password);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    // As default, OK is pressed by Enter typed in the field.
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* field = new QHBoxLayout;
    field->addWidget(label);
    field->addWidget(m_password, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(field);
    layout->addLayout(buttons);
    // The size is fixed before centring, so rect() already has its final size.
    setFixedSize(360, 110);

    // rect().center() is half the dialog's size, so the top-left lands half a dialog up and left
    // of the screen's centre; without a primary screen the dialog stays where it was.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QString TfrmGTN0000::password() const
{
    return m_password->text();
}

void TfrmGTN0000::clear()
{
    m_password->clear();
    // Focus returns to the field so the next attempt can be typed straight away.
    m_password->setFocus();
}

}  // namespace krb
