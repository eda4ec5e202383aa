#pragma once

#include <QColor>

class QWidget;

namespace krb {

// The four background colours of entry fields.
enum class FieldColour {
    Key,    // a key field waiting for input: yellow
    Input,  // an ordinary input: white
    Fixed,  // a key that can no longer change, and header fields: sky blue
    Error,  // a field that failed a check: red
};

QColor fieldColourValue(FieldColour colour);

// Paints the field's background and remembers the colour on the widget.
void setFieldColour(QWidget* field, FieldColour colour);
// The colour last set with setFieldColour; Input for a field never painted.
FieldColour fieldColour(const QWidget* field);

// Keeps a label's text in its normal colour while its panel is disabled (the "様" after a
// member's name is part of what is shown, not a control that is off).
void keepTextColourWhenDisabled(QWidget* label);

}  // namespace krb
