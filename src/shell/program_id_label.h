#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace krb {

// The identification line every screen shows at its top ("PID：GTN1100 ..."), named
// lblPID. Most screens show it bold; a few show it in the plain face of their header.
enum class ProgramIdWeight { Bold, Plain };

QLabel* makeProgramIdLabel(const QString& text, QWidget* parent,
                           ProgramIdWeight weight = ProgramIdWeight::Bold);

}  // namespace krb
