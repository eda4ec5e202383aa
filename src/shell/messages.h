/*
 * Declares QtMessageLayer, the MessageLayer whose calls open modal QMessageBoxes over m_parent and
 * run dialogs with exec(); the parent can be set after construction with setParentWidget.
 */
#pragma once

#include "app_core/message_layer.h"

#include <QPointer>
#include <QWidget>

namespace krb {

// Shows real QMessageBoxes with Japanese button captions, and dialogs with exec().
class QtMessageLayer : public MessageLayer
{
public:
    explicit QtMessageLayer(QWidget* parent = nullptr) : m_parent(parent) {}

    void setParentWidget(QWidget* parent) { m_parent = parent; }

    void info(const QString& text, const QString& title = {}) override;
    void error(const QString& text, const QString& title = {}) override;
    void confirm(const QString& text, const QString& title = {}) override;
    void notice(const QString& text, const QString& title = {}) override;
    bool askYesNo(const QString& text, const QString& title = {},
                  bool defaultYes = true) override;
    Answer askYesNoCancel(const QString& text, const QString& title = {}) override;
    int execDialog(QDialog& dialog) override;

    static QString defaultTitle();

private:
    // A QPointer reads null once its widget is destroyed; the boxes then open without a parent and
    // size their text to the primary screen.
    QPointer<QWidget> m_parent;
};

}  // namespace krb
