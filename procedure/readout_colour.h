#pragma once
// The text colour of the main window's readouts: set through the label's
// palette, where it can also be read back.

#include <QColor>

class QLabel;

namespace orvane {

void setTextColour(QLabel* label, const QColor& colour);
QColor textColour(const QLabel* label);

}  // namespace orvane
