/*
 * Sets and reads a QLabel's WindowText palette colour. Setting skips a null label and skips an
 * unchanged colour; reading a null label gives an invalid QColor.
 */
#include "procedure/readout_colour.h"

#include <QLabel>
#include <QPalette>

namespace orvane {

void setTextColour(QLabel* label, const QColor& colour) {
  if (!label) return;
  QPalette palette = label->palette();
  if (palette.color(QPalette::WindowText) == colour) return;
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
}

QColor textColour(const QLabel* label) {
  return label ? label->palette().color(QPalette::WindowText) : QColor();
}

}  // namespace orvane
