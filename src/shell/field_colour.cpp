#include "shell/field_colour.h"

#include <QComboBox>
#include <QLineEdit>
#include <QVariant>
#include <QWidget>

namespace krb {

namespace {

constexpr char kProperty[] = "krbFieldColour";

}  // namespace

QColor fieldColourValue(FieldColour colour)
{
    switch (colour) {
    case FieldColour::Key: return QColor(255, 255, 0);
    case FieldColour::Input: return QColor(255, 255, 255);
    case FieldColour::Fixed: return QColor(166, 202, 240);
    case FieldColour::Error: return QColor(255, 0, 0);
    }
    return {};
}

void setFieldColour(QWidget* field, FieldColour colour)
{
    Q_ASSERT(field);
    // Screens repaint whole panels after every check; a field already so is left alone.
    const QVariant current = field->property(kProperty);
    if (current.isValid() && current.toInt() == int(colour)) return;
    QPalette palette = field->palette();
    const QColor value = fieldColourValue(colour);
    palette.setColor(QPalette::Base, value);
    // Widgets without an edit area (check boxes, panels) show the colour as their own
    // background.
    if (!qobject_cast<QLineEdit*>(field)) {
        palette.setColor(QPalette::Window, value);
        field->setAutoFillBackground(true);
    }
    // A drop-down that cannot be typed into is drawn as a button.
    if (qobject_cast<QComboBox*>(field)) palette.setColor(QPalette::Button, value);
    field->setPalette(palette);
    field->setProperty(kProperty, int(colour));
}

FieldColour fieldColour(const QWidget* field)
{
    const QVariant v = field->property(kProperty);
    return v.isValid() ? FieldColour(v.toInt()) : FieldColour::Input;
}

void keepTextColourWhenDisabled(QWidget* label)
{
    QPalette palette = label->palette();
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text})
        palette.setColor(QPalette::Disabled, role, palette.color(QPalette::Active, role));
    label->setPalette(palette);
}

}  // namespace krb
